#!/usr/bin/python3
"""Loopback stand-in of the update server and the policy procedure for tests.

Serves files below --kok: GET /surumler/{v}/latest.json and /paket/{name};
POST /rest/v1/rpc/guncelleme_politikasi answers kok/politika.json (status
from kok/politika_durum, default 200). GET /yonlendir goes to plain http
elsewhere; GET /buyuk announces a huge body. A file with a companion
"{name}.damla" is sent at 2 bytes a second. Prints its port, ends after
--omur seconds."""
import argparse
import os
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--kok", required=True)
    a.add_argument("--omur", type=int, default=60)
    args = a.parse_args()
    kok = os.path.realpath(args.kok)

    class Isleyici(BaseHTTPRequestHandler):
        def log_message(self, *a):
            pass

        def cevap(self, durum, govde, tur="application/json"):
            self.send_response(durum)
            self.send_header("Content-Type", tur)
            self.send_header("Content-Length", str(len(govde)))
            self.end_headers()
            self.wfile.write(govde)

        def do_POST(self):
            n = int(self.headers.get("Content-Length", "0"))
            istek = self.rfile.read(n)
            with open(os.path.join(kok, "istekler.log"), "ab") as f:
                f.write(self.path.encode() + b" " + self.headers.get("apikey", "").encode() + b" " + istek + b"\n")
            if self.path != "/rest/v1/rpc/guncelleme_politikasi":
                return self.cevap(404, b"{}")
            durum = 200
            p = os.path.join(kok, "politika_durum")
            if os.path.exists(p):
                durum = int(open(p).read().strip())
            try:
                govde = open(os.path.join(kok, "politika.json"), "rb").read()
            except OSError:
                govde = b'{"guncelleme":false}'
            self.cevap(durum, govde)

        def do_GET(self):
            if self.path == "/yonlendir":
                self.send_response(302)
                self.send_header("Location", "http://example.invalid/paket")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if self.path == "/buyuk":
                self.send_response(200)
                self.send_header("Content-Length", str(400 << 20))
                self.end_headers()
                self.wfile.write(b"x" * 1024)
                return
            yol = os.path.realpath(os.path.join(kok, self.path.lstrip("/")))
            if not yol.startswith(kok + os.sep) or not os.path.isfile(yol):
                return self.cevap(404, b"{}")
            govde = open(yol, "rb").read()
            if os.path.exists(yol + ".damla"):
                self.send_response(200)
                self.send_header("Content-Length", str(len(govde)))
                self.end_headers()
                try:
                    for i in range(0, len(govde), 2):
                        self.wfile.write(govde[i:i + 2])
                        self.wfile.flush()
                        time.sleep(1)
                except OSError:
                    pass
                return
            self.cevap(200, govde, "application/octet-stream")

    s = ThreadingHTTPServer(("127.0.0.1", 0), Isleyici)
    print(s.server_address[1], flush=True)
    threading.Timer(args.omur, s.shutdown).start()
    s.serve_forever()


if __name__ == "__main__":
    main()
