#!/usr/bin/env python3
"""A scripted HTTP server for the client's tests, on loopback.

    http_server.py DIR    listens on a free port and serves until killed; writes to DIR the
                          bodies of the large responses (body1000, body3000000, big-chunked),
                          then a port nothing listens on (closed-port), then its port (port)

The path of each request picks what the server does; see SCENES below. Responses are written
in pieces with short pauses (and no Nagle delay) so that the client receives them cut exactly
there: inside chunk sizes, between a carriage return and its line feed, inside chunk data.
"""
import os
import socket
import socketserver
import sys
import threading
import time


def body(size):
    """Numbered lines, so that a lost, doubled or reordered piece shows."""
    out = bytearray()
    line = 0
    while len(out) < size:
        out += b"%07d abcdefghijklmnopqrstuvwxyz\n" % line
        line += 1
    return bytes(out[:size])


def chunked(pieces, trailer=b""):
    out = b""
    for piece in pieces:
        out += b"%x\r\n" % len(piece) + piece + b"\r\n"
    return out + b"0\r\n" + trailer + b"\r\n"


CHUNK_HEAD = b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
SMALL = [b"Hello", b", ", b"chunked", b" ", b"world", b"!\r\n", b"0123456789abcdef" * 2]
# The big chunked body: chunks of awkward sizes around the client's 32 KB blocks.
BIG_SIZES = [1, 32767, 32768, 32769, 5, 100000, 2, 65536, 3]


def big_pieces():
    data = body(sum(BIG_SIZES))
    pieces, at = [], 0
    for size in BIG_SIZES:
        pieces.append(data[at:at + size])
        at += size
    return pieces


class Handler(socketserver.BaseRequestHandler):
    def setup(self):
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def read_request(self):
        data = b""
        while b"\r\n\r\n" not in data:
            part = self.request.recv(4096)
            if not part:
                break
            data += part
        return data

    def send(self, *pieces, pause=0.01):
        for i, piece in enumerate(pieces):
            if i:
                time.sleep(pause)
            self.request.sendall(piece)

    def hold_open(self):
        """Keeps the connection open (keep-alive) until the client closes it."""
        self.request.settimeout(15)
        try:
            while self.request.recv(4096):
                pass
        except OSError:
            pass

    def handle(self):
        request = self.read_request()
        line = request.split(b"\r\n", 1)[0].decode("latin-1")
        parts = line.split(" ")
        path = parts[1] if len(parts) > 1 else ""
        method = parts[0]
        scene = SCENES.get(path.split("?")[0])
        if scene is None:
            self.send(b"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")
            self.hold_open()
            return
        scene(self, request, method)


def echo(h, request, method):
    # The request as it came, as the body; the connection stays open.
    h.send(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(request) + request)
    h.hold_open()


def chunked_one_block(h, request, method):
    h.send(CHUNK_HEAD + chunked(SMALL))
    h.hold_open()


def chunked_every_byte(h, request, method):
    wire = CHUNK_HEAD + chunked(SMALL, b"X-Checksum: none\r\n")
    h.send(*[wire[i:i + 1] for i in range(len(wire))], pause=0.002)
    h.hold_open()


def chunked_awkward(h, request, method):
    # The header's blank line cut, then cuts after every CR and LF, and inside sizes and data.
    wire = CHUNK_HEAD + chunked([b"x" * 17] + SMALL)
    cuts = sorted({len(CHUNK_HEAD) - 3, len(CHUNK_HEAD) - 1}
                  | {i + 1 for i, c in enumerate(wire) if i > len(CHUNK_HEAD) and c in b"\r\n"}
                  | {len(CHUNK_HEAD) + 1, len(CHUNK_HEAD) + 6})
    pieces, start = [], 0
    for cut in cuts:
        pieces.append(wire[start:cut])
        start = cut
    pieces.append(wire[start:])
    h.send(*pieces, pause=0.005)
    h.hold_open()


def chunked_big(h, request, method):
    wire = chunked(big_pieces())
    # Several chunks per block and chunks across blocks: pieces that fit no chunk boundary.
    h.send(CHUNK_HEAD + wire[:50000], wire[50000:50003], wire[50003:200000], wire[200000:], pause=0.02)
    h.hold_open()


def chunked_last_split(h, request, method):
    # The last chunk's five bytes arrive in two reads.
    h.send(CHUNK_HEAD + b"3\r\nabc\r\n0\r\n", b"\r\n")
    h.hold_open()


def chunked_truncated(h, request, method):
    h.send(CHUNK_HEAD + b"5\r\nHello\r\n10\r\nonly part")  # then the server goes away


def chunked_malformed(h, request, method):
    h.send(CHUNK_HEAD + b"5\r\nHello\r\nnot-a-size\r\nxx\r\n0\r\n\r\n")
    h.hold_open()


def length(h, request, method):
    data = body(1000)
    head = b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"
    h.send(head[:20], head[20:] + data[:300], data[300:301], data[301:])
    h.hold_open()


def length_big(h, request, method):
    data = body(3000000)
    h.send(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(data) + data)
    h.hold_open()


def length_oversized(h, request, method):
    # More bytes than declared: the rest belongs to no response.
    h.send(b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789EXTRA BYTES")
    h.hold_open()


def length_truncated(h, request, method):
    h.send(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly these")


def length_zero(h, request, method):
    h.send(b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
    h.hold_open()


def head_keep_alive(h, request, method):
    # A HEAD response declares the length of the body it does not send.
    h.send(b"HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n")
    if method != "HEAD":
        h.send(body(1234))
    h.hold_open()


def http10_close(h, request, method):
    h.send(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n", b"first part, ", b"second part")


def slow(h, request, method):
    head = b"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n"
    h.send(head, b"slow ", b"but ", b"steady ", b"body", pause=0.3)
    h.hold_open()


def stall(h, request, method):
    # Part of the body, then silence with the connection open.
    h.send(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome of it")
    h.hold_open()


def never(h, request, method):
    h.hold_open()


def garbage(h, request, method):
    h.send(b"this is not HTTP\nat all")


def nothing(h, request, method):
    pass


SCENES = {
    "/": echo,
    "/echo": echo,
    "/chunked/one-block": chunked_one_block,
    "/chunked/every-byte": chunked_every_byte,
    "/chunked/awkward": chunked_awkward,
    "/chunked/big": chunked_big,
    "/chunked/last-split": chunked_last_split,
    "/chunked/truncated": chunked_truncated,
    "/chunked/malformed": chunked_malformed,
    "/length": length,
    "/length/big": length_big,
    "/length/oversized": length_oversized,
    "/length/truncated": length_truncated,
    "/length/zero": length_zero,
    "/head": head_keep_alive,
    "/http10": http10_close,
    "/slow": slow,
    "/stall": stall,
    "/never": never,
    "/garbage": garbage,
    "/nothing": nothing,
}


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def write(path, data):
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.rename(path + ".part", path)


def main():
    out = sys.argv[1]
    for size in (1000, 3000000):
        write(os.path.join(out, "body%d" % size), body(size))
    write(os.path.join(out, "big-chunked"), b"".join(big_pieces()))
    server = Server(("127.0.0.1", 0), Handler)
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    write(os.path.join(out, "closed-port"), b"%d" % probe.getsockname()[1])
    probe.close()
    write(os.path.join(out, "port"), b"%d" % server.server_address[1])
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
