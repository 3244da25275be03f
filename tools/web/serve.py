#!/usr/bin/env python3
"""serve.py FOLDER [PORT]: serves the browser game on 127.0.0.1 as a static host should: the right types, brotli
copies to browsers that take them, a build's own folder (v/BUILD/, whose files never change) kept for a year when
the answer is the file itself, errors kept nowhere, the page, the service worker and the other top-level files
revalidated every time; the headers of FOLDER/_headers (the build's Content-Security-Policy and the rest) on every
answer, and no folder listings."""
import functools
import http.server
import os
import sys

TYPES = {'.wasm': 'application/wasm', '.js': 'text/javascript', '.webp': 'image/webp', '.avif': 'image/avif',
         '.pack': 'application/octet-stream', '.opus': 'audio/ogg', '.m4a': 'audio/mp4',
         '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.json': 'application/json',
         '.data': 'application/octet-stream', '.ttf': 'font/ttf', '.html': 'text/html; charset=utf-8',
         '.play': 'text/plain; charset=utf-8', '.png': 'image/png', '.wav': 'audio/wav'}


def site_headers(folder):
    """The headers the build asks for on every path ("/*" in _headers: a name, a colon, a value, indented)."""
    headers, block = [], None
    try:
        lines = open(os.path.join(folder, '_headers')).read().splitlines()
    except OSError:
        return headers
    for line in lines:
        if line and not line[0].isspace():
            block = line.strip()
        elif block == '/*' and ':' in line:
            name, value = line.strip().split(':', 1)
            headers.append((name.strip(), value.strip()))
    return headers


class Handler(http.server.SimpleHTTPRequestHandler):
    status = 0

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], 'application/octet-stream')

    def send_response(self, code, message=None):
        self.status = code
        super().send_response(code, message)

    def list_directory(self, path):
        # A folder without its page is not shown: its list would be the build's whole content.
        self.send_error(404)
        return None

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        if os.path.basename(path) == '_headers':
            self.send_error(404)
            return None
        if 'br' in self.headers.get('Accept-Encoding', '') and os.path.isfile(path + '.br'):
            try:
                f = open(path + '.br', 'rb')
            except OSError:
                return super().send_head()
            self.send_response(200)
            self.send_header('Content-Type', self.guess_type(path))
            self.send_header('Content-Encoding', 'br')
            self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
            self.send_header('Vary', 'Accept-Encoding')
            self.end_headers()
            return f
        return super().send_head()

    def end_headers(self):
        # Only a build's file itself is kept for good: an error kept so would stay for the build's life.
        if self.status >= 400:
            self.send_header('Cache-Control', 'no-store')
        elif self.path.startswith('/v/') and self.status == 200:
            self.send_header('Cache-Control', 'public, max-age=31536000, immutable')
        else:
            self.send_header('Cache-Control', 'no-cache')
        # Read at each answer: a deploy replaces it with the new page's.
        for name, value in site_headers(self.directory):
            self.send_header(name, value)
        super().end_headers()

    def log_message(self, *args):
        pass


folder = sys.argv[1]
port = int(sys.argv[2]) if len(sys.argv) > 2 else 8016
server = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Handler, directory=folder))
print(f'serving {folder} at http://127.0.0.1:{server.server_port}/', flush=True)
server.serve_forever()
