#!/usr/bin/python3
"""A real FTP server for the tests and the bench: anonymous login with write
permission on one folder.

    /usr/bin/python3 ftp_server.py --address 127.0.0.5 --port 1510 --root DIR

--port 0 takes a free port. Once it listens it prints "PORT <n>" on standard
output. Passive data ports are opened on the same address as the control
connection. It runs until it is killed or its parent ends.
"""
import argparse
import logging
import os
import sys
import threading
import time
import warnings

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def exit_with_parent():
    """Ends the server when the program that started it is gone (a test that
    crashed cannot kill it), so no stray server holds the address."""
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--port", type=int, default=1510)
    parser.add_argument("--root", required=True)
    args = parser.parse_args()

    warnings.filterwarnings("ignore", message="write permissions assigned to anonymous user")
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(args.root, perm="elradfmwMT")

    # Bigger receive chunks than the default 64 KiB, so that large uploads
    # measure the client rather than this server's read loop.
    DTPHandler.ac_in_buffer_size = 1024 * 1024
    DTPHandler.ac_out_buffer_size = 1024 * 1024

    handler = FTPHandler
    handler.authorizer = authorizer
    handler.dtp_handler = DTPHandler
    handler.banner = "Sondrel test FTP server ready."
    handler.timeout = 120
    handler.use_sendfile = True

    threading.Thread(target=exit_with_parent, daemon=True).start()
    server = FTPServer((args.address, args.port), handler)
    server.max_cons = 256
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
