#!/usr/bin/env python3
"""The pacing proxy: bytes arrive whole, connections share one link, each request waits the latency. The time checks
are lower bounds (a paced link is never faster than its rate) with a wide upper bound, so a slow machine passes."""
import http.client
import http.server
import os
import subprocess
import sys
import threading
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
KBIT = 800
LATENCY_MS = 200
SIZE = 50_000  # 0.5 s at 800 kbit/s


class Upstream(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def do_GET(self):
        n = int(self.path.rsplit('/', 1)[1])
        body = bytes((i * 7 + n) % 251 for i in range(n))
        self.send_response(200)
        self.send_header('Content-Length', str(n))
        self.send_header('X-Path', self.path)
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def expected(n):
    return bytes((i * 7 + n) % 251 for i in range(n))


class PaceProxyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.upstream = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Upstream)
        threading.Thread(target=cls.upstream.serve_forever, daemon=True).start()
        cls.proxy = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, 'tools/web/pace_proxy.py'),
             f'http://127.0.0.1:{cls.upstream.server_port}/base', '--kbit', str(KBIT),
             '--latency-ms', str(LATENCY_MS), '--port', '0'], stdout=subprocess.PIPE, text=True)
        line = cls.proxy.stdout.readline()
        assert line.startswith('pacing at http://127.0.0.1:'), line
        cls.port = int(line.rsplit(':', 1)[1].strip('/\n'))

    @classmethod
    def tearDownClass(cls):
        cls.proxy.terminate()
        cls.proxy.wait()
        cls.upstream.shutdown()

    def get(self, conn, n):
        conn.request('GET', f'/{n}')
        r = conn.getresponse()
        return r, r.read()

    def test_keep_alive_requests_each_wait_the_latency_and_keep_the_path_prefix(self):
        conn = http.client.HTTPConnection('127.0.0.1', self.port, timeout=30)
        start = time.monotonic()
        for n in (1, 10, 100):
            r, body = self.get(conn, n)
            self.assertEqual(r.status, 200)
            self.assertEqual(r.getheader('X-Path'), f'/base/{n}')
            self.assertEqual(body, expected(n))
        elapsed = time.monotonic() - start
        conn.close()
        self.assertGreaterEqual(elapsed, 3 * LATENCY_MS / 1000 * 0.95)
        self.assertLess(elapsed, 3 * LATENCY_MS / 1000 + 5)

    def test_parallel_connections_share_one_link_in_turns(self):
        done = {}
        bodies = {}
        start = time.monotonic()

        def fetch(key, n):
            conn = http.client.HTTPConnection('127.0.0.1', self.port, timeout=60)
            _, bodies[key] = self.get(conn, n)
            done[key] = time.monotonic() - start
            conn.close()

        threads = [threading.Thread(target=fetch, args=(k, SIZE + k)) for k in range(3)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for k in range(3):
            self.assertEqual(bodies[k], expected(SIZE + k))
        one = SIZE * 8 / (KBIT * 1000)
        total = max(done.values())
        # Three transfers on one link take three times one's time: a bucket per connection would take one's.
        self.assertGreaterEqual(total, 3 * one * 0.9)
        self.assertLess(total, 3 * one + LATENCY_MS / 1000 + 10)
        # In turns: none finishes while the others are far behind (one after another, the first would end at a third).
        self.assertGreater(min(done.values()), 0.75 * total)


if __name__ == '__main__':
    unittest.main()
