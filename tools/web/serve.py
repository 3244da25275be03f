#!/usr/bin/env python3
"""serve.py FOLDER [PORT]: serves the browser game on 127.0.0.1 as a static host should: the right types, brotli
copies to browsers that take them, a build's own folder (v/BUILD/, whose files never change) kept for a year, and
the page, the service worker and the other top-level files revalidated every time."""
import functools
import http.server
import os
import sys

TYPES = {'.wasm': 'application/wasm', '.js': 'text/javascript', '.webp': 'image/webp', '.avif': 'image/avif',
         '.pack': 'application/octet-stream', '.opus': 'audio/ogg', '.m4a': 'audio/mp4',
         '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.json': 'application/json',
         '.data': 'application/octet-stream', '.ttf': 'font/ttf', '.html': 'text/html; charset=utf-8',
         '.play': 'text/plain; charset=utf-8', '.png': 'image/png', '.wav': 'audio/wav'}


class Handler(http.server.SimpleHTTPRequestHandler):
    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], 'application/octet-stream')

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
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
        if self.path.startswith('/v/'):
            self.send_header('Cache-Control', 'public, max-age=31536000, immutable')
        else:
            self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, *args):
        pass


folder = sys.argv[1]
port = int(sys.argv[2]) if len(sys.argv) > 2 else 8016
server = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Handler, directory=folder))
print(f'serving {folder} at http://127.0.0.1:{server.server_port}/', flush=True)
server.serve_forever()
