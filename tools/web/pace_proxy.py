#!/usr/bin/env python3
"""pace_proxy.py UPSTREAM_URL [--kbit 1600] [--latency-ms 150] [--port 0]: an HTTP proxy in front of UPSTREAM_URL
that sends every byte of every connection, both ways, through one paced link (one token bucket shared by all
connections) and holds each request back by the latency before it goes upstream, as a phone's network does.

Browser throttling does not slow a service worker's own fetches; this does, because it sits on the wire. It prints
"pacing at http://127.0.0.1:PORT/" once it listens. Connections are kept alive as the two ends keep them."""
import argparse
import asyncio
import sys
import time
import urllib.parse

CHUNK = 1460  # one TCP segment: connections sharing the link take turns at this grain
SLACK = 0.01


class Link:
    """One paced link: a chunk leaves when the link is free, then holds it for len*8/rate seconds. Waiters queue on
    one FIFO lock, so parallel connections share the rate in turns."""

    def __init__(self, kbit):
        self.bytes_per_s = kbit * 1000 / 8
        self.free_at = 0.0
        self.lock = asyncio.Lock()

    async def send(self, writer, data):
        for i in range(0, len(data), CHUNK):
            part = data[i:i + CHUNK]
            async with self.lock:
                now = time.monotonic()
                # A little slack, so that a sleep that ends late is made up by the next chunks rather than lost.
                self.free_at = max(self.free_at, now - SLACK) + len(part) / self.bytes_per_s
                if self.free_at > now:
                    await asyncio.sleep(self.free_at - now)
            writer.write(part)
            await writer.drain()


async def read_request(reader):
    """One request's bytes (head and body by Content-Length), or b'' at the end of the connection."""
    head = await reader.readuntil(b'\r\n\r\n')
    length = 0
    for line in head.split(b'\r\n')[1:]:
        name, _, value = line.partition(b':')
        if name.strip().lower() == b'content-length':
            length = int(value.strip())
    body = await reader.readexactly(length) if length else b''
    return head, body


def rewrite_head(head, host, prefix):
    lines = head.split(b'\r\n')
    method, target, version = lines[0].split(b' ', 2)
    if prefix and target.startswith(b'/'):
        target = prefix + target
    out = [b' '.join((method, target, version))]
    for line in lines[1:]:
        if line.lower().startswith(b'host:'):
            line = b'Host: ' + host
        out.append(line)
    return b'\r\n'.join(out)


async def pipe_requests(reader, up_writer, link, latency, host, prefix):
    try:
        while True:
            head, body = await read_request(reader)
            await asyncio.sleep(latency)
            await link.send(up_writer, rewrite_head(head, host, prefix) + body)
    except (asyncio.IncompleteReadError, ConnectionError, asyncio.LimitOverrunError):
        pass
    finally:
        if up_writer.can_write_eof():
            try:
                up_writer.write_eof()
            except OSError:
                pass


async def pipe_responses(up_reader, writer, link):
    try:
        while True:
            data = await up_reader.read(64 * 1024)
            if not data:
                break
            await link.send(writer, data)
    except ConnectionError:
        pass


async def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('upstream')
    ap.add_argument('--kbit', type=float, default=1600)
    ap.add_argument('--latency-ms', type=float, default=150)
    ap.add_argument('--port', type=int, default=0)
    args = ap.parse_args()
    url = urllib.parse.urlsplit(args.upstream)
    up_host, up_port = url.hostname, url.port or 80
    host_header = url.netloc.encode()
    prefix = url.path.rstrip('/').encode()
    link = Link(args.kbit)
    latency = args.latency_ms / 1000

    async def serve(reader, writer):
        try:
            up_reader, up_writer = await asyncio.open_connection(up_host, up_port)
        except OSError:
            writer.close()
            return
        up = asyncio.ensure_future(pipe_requests(reader, up_writer, link, latency, host_header, prefix))
        await pipe_responses(up_reader, writer, link)
        up.cancel()
        for w in (writer, up_writer):
            w.close()

    server = await asyncio.start_server(serve, '127.0.0.1', args.port, limit=1 << 20)
    port = server.sockets[0].getsockname()[1]
    print(f'pacing at http://127.0.0.1:{port}/', flush=True)
    async with server:
        await server.serve_forever()


if __name__ == '__main__':
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
