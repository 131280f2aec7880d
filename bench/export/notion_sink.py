#!/usr/bin/env python3
"""A Notion stand-in for the upload bench: answers the page, file-upload and block-append
calls and throws every request body away as it arrives, so that the bench measures the
sender, not the server. Prints "PORT <n>" once it listens on 127.0.0.1.
"""
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def drain(self):
        left = int(self.headers.get("Content-Length") or 0)
        while left > 0:
            got = self.rfile.read(min(left, 1 << 20))
            if not got:
                break
            left -= len(got)

    def reply(self, value):
        data = json.dumps(value).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self):
        self.drain()
        path = self.path.split("?")[0]
        if path == "/v1/pages":
            self.reply({"id": "01234567-89ab-cdef-0123-456789abcdef"})
        elif path == "/v1/file_uploads":
            self.reply({"id": "u1", "status": "pending"})
        elif path.startswith("/v1/file_uploads/"):
            self.reply({"id": "u1", "status": "uploaded" if path.endswith("/complete") else "pending"})
        else:
            self.reply({})

    do_GET = do_POST = do_PATCH = handle_any


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
