#!/usr/bin/env python3
"""Serves a folder over HTTPS on 127.0.0.1 for the update test.

    update_server.py FOLDER CERT.pem KEY.pem PORTFILE

Binds a free port, writes its number to PORTFILE once it listens, and logs
each request to stderr.
"""
import functools
import os
import http.server
import ssl
import sys

folder, cert, key, portfile = sys.argv[1:5]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(portfile + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
# Renamed into place, so the reader never sees a half-written number.
os.replace(portfile + ".tmp", portfile)
server.serve_forever()
