#!/usr/bin/env python3
"""A loopback HTTPS server for the updater's tests.

Serves the files of --root on 127.0.0.1 (port 0: the system picks one, written to --port-file) with
the certificate given, and ends by itself after --lifetime seconds. Paths choose the behaviour:

  /files/NAME          the file, with Content-Length
  /chunked/NAME        the file, chunked, without Content-Length
  /status/CODE         an empty answer with that status
  /redirect/PATH       302 to https://127.0.0.1:PORT/PATH
  /redirect-http/PATH  302 to http://127.0.0.1:PORT/PATH
  /stall-head          never answers
  /stall-body/NAME     headers and half of the file, then nothing
"""
import argparse
import http.server
import os
import ssl
import sys
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--lifetime", type=float, default=30.0)
    args = parser.parse_args()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def read_file(self, name):
            path = os.path.join(args.root, os.path.basename(name))
            with open(path, "rb") as f:
                return f.read()

        def do_GET(self):
            parts = self.path.lstrip("/").split("/", 1)
            kind, rest = parts[0], parts[1] if len(parts) > 1 else ""
            try:
                if kind == "files":
                    body = self.read_file(rest)
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                elif kind == "chunked":
                    body = self.read_file(rest)
                    self.send_response(200)
                    self.send_header("Transfer-Encoding", "chunked")
                    self.end_headers()
                    for start in range(0, len(body), 4096):
                        piece = body[start:start + 4096]
                        self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                    self.wfile.write(b"0\r\n\r\n")
                elif kind == "status":
                    self.send_response(int(rest))
                    if int(rest) != 204:
                        self.send_header("Content-Length", "0")
                    self.end_headers()
                elif kind in ("redirect", "redirect-http"):
                    scheme = "https" if kind == "redirect" else "http"
                    port = self.server.server_address[1]
                    self.send_response(302)
                    self.send_header("Location", "%s://127.0.0.1:%d/%s" % (scheme, port, rest))
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                elif kind == "stall-head":
                    time.sleep(args.lifetime)
                elif kind == "stall-body":
                    body = self.read_file(rest)
                    self.send_response(200)
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body[: len(body) // 2])
                    self.wfile.flush()
                    time.sleep(args.lifetime)
                else:
                    self.send_response(404)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
            except (FileNotFoundError, IsADirectoryError):
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)

    # Ends by itself, whatever the test did.
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()

    temporary = args.port_file + ".part"
    with open(temporary, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(temporary, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
