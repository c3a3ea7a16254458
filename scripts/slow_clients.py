#!/usr/bin/env python3
"""Holds COUNT slow connections open to 127.0.0.1:PORT for at most SECONDS, the way a client
that trickles its request does: each sends its request's start at once (an HTTP request line
and a header line, or a FastCGI request's beginning and one parameter) and then one more header
line or parameter every INTERVAL seconds, never the end of the request. Paced so, a connection
stays within the servers' deadlines for the request line (10 s) and the headers (20 s) for
about 18 s; one the server closes (or answers) anyway is opened again at once and counted.

Prints "ready" once all are open, and at the end (SECONDS passed, or SIGTERM/SIGINT) one line:
how many are open, how many the server closed and were opened again, the oldest one's age.
    usage: slow_clients.py PORT COUNT SECONDS [--fastcgi] [--interval SECONDS]
"""
import argparse
import select
import signal
import socket
import struct
import sys
import time

HOST = "127.0.0.1"  # never anything else: this is a load for a server on this machine
MAX_COUNT = 1000
MAX_SECONDS = 600
POLL_SECONDS = 0.25


def fastcgi_record(record_type, content):
    return struct.pack(">BBHHBx", 1, record_type, 1, len(content), 0) + content


def fastcgi_param(name, value):  # both shorter than 128 bytes: one length byte each
    return bytes([len(name), len(value)]) + name + value


class SlowClient:
    def __init__(self, port, fastcgi):
        self.fastcgi = fastcgi
        self.lines_sent = 0
        self.sock = socket.create_connection((HOST, port), timeout=5)
        self.sock.setblocking(False)
        self.opened = time.monotonic()
        if fastcgi:
            begin = struct.pack(">HB5x", 1, 0)  # responder, close the connection afterwards
            self.send(fastcgi_record(1, begin))
        else:
            self.send(b"GET /hello.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n")
        self.send_more()

    def send(self, data):
        self.sock.send(data)  # a few bytes into an empty send buffer: never partial

    def send_more(self):
        self.lines_sent += 1
        n = str(self.lines_sent).encode()
        if self.fastcgi:
            self.send(fastcgi_record(4, fastcgi_param(b"HTTP_X_SLOW_" + n, n)))
        else:
            self.send(b"X-Slow-" + n + b": " + n + b"\r\n")

    def close(self):
        self.sock.close()


def main():
    parser = argparse.ArgumentParser(description="Hold slow connections open to 127.0.0.1.")
    parser.add_argument("port", type=int)
    parser.add_argument("count", type=int)
    parser.add_argument("seconds", type=float)
    parser.add_argument("--fastcgi", action="store_true")
    parser.add_argument("--interval", type=float, default=2.0)
    args = parser.parse_args()
    if not 0 < args.port < 65536 or not 0 < args.count <= MAX_COUNT \
            or not 0 < args.seconds <= MAX_SECONDS or not 0.5 <= args.interval <= 60:
        parser.error(f"count 1..{MAX_COUNT}, seconds up to {MAX_SECONDS}, interval 0.5..60")

    stopping = []
    for signum in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signum, lambda *_: stopping.append(True))

    start = time.monotonic()
    clients = {}  # file descriptor -> SlowClient
    poller = select.poll()

    def open_one():
        client = SlowClient(args.port, args.fastcgi)
        clients[client.sock.fileno()] = client
        poller.register(client.sock, select.POLLIN)

    def reopen(fd):  # the new one first, so that it does not take the old one's number
        open_one()
        poller.unregister(fd)
        clients.pop(fd).close()

    for _ in range(args.count):
        open_one()
    print("ready", flush=True)

    reopened = 0
    oldest = 0.0
    next_line = time.monotonic() + args.interval
    while not stopping and time.monotonic() - start < args.seconds:
        readable = [fd for fd, _ in poller.poll(POLL_SECONDS * 1000)]
        now = time.monotonic()
        oldest = max([oldest] + [now - c.opened for c in clients.values()])
        for fd in readable:  # a slow client never gets an answer: only a refusal or a close
            reopen(fd)
            reopened += 1
        if now >= next_line:
            next_line += args.interval
            for fd, client in list(clients.items()):
                try:
                    client.send_more()
                except OSError:
                    reopen(fd)
                    reopened += 1
    for client in clients.values():
        client.close()
    print(f"slow clients: {len(clients)} open at the end, {reopened} closed by the server and"
          f" opened again, the oldest {oldest:.1f} s old", flush=True)


if __name__ == "__main__":
    sys.exit(main())
