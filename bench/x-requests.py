#!/usr/bin/env python3
"""Counts the X requests a program sends: a proxy between a display of its own and a real one.

Usage: bench/x-requests.py REAL_DISPLAY_NUMBER PROXY_DISPLAY_NUMBER LOG

Listens on /tmp/.X11-unix/X<proxy> and passes everything through to /tmp/.X11-unix/X<real>.
Each request is written to LOG as "<seconds since the epoch> <request name> <first word>" (the
first word after the header, in most requests the window or drawable it acts on), so a caller
can count the requests of any span of time and the windows they touch. Extension requests are named "<extension>:<minor>"
from the QueryExtension replies the client reads. File descriptors passed with the bytes (MIT-SHM's
shared memory, DRI3) go through with them.
"""
import os
import socket
import struct
import sys
import threading
import time

CORE = {
    1: "CreateWindow", 2: "ChangeWindowAttributes", 3: "GetWindowAttributes", 4: "DestroyWindow",
    8: "MapWindow", 10: "UnmapWindow", 12: "ConfigureWindow", 14: "GetGeometry", 15: "QueryTree",
    16: "InternAtom", 17: "GetAtomName", 18: "ChangeProperty", 19: "DeleteProperty", 20: "GetProperty",
    22: "SetSelectionOwner", 23: "GetSelectionOwner", 24: "ConvertSelection", 25: "SendEvent",
    26: "GrabPointer", 27: "UngrabPointer", 31: "GrabKeyboard", 32: "UngrabKeyboard", 33: "GrabKey",
    34: "UngrabKey", 38: "QueryPointer", 40: "TranslateCoordinates", 42: "SetInputFocus",
    43: "GetInputFocus", 45: "OpenFont", 53: "CreatePixmap", 54: "FreePixmap", 55: "CreateGC",
    56: "ChangeGC", 59: "SetClipRectangles", 60: "FreeGC", 61: "ClearArea", 62: "CopyArea",
    66: "PolySegment", 70: "PolyFillRectangle", 72: "PutImage", 73: "GetImage", 78: "CreateColormap",
    93: "CreateCursor", 94: "CreateGlyphCursor", 95: "FreeCursor", 98: "QueryExtension",
    99: "ListExtensions", 101: "GetKeyboardMapping", 119: "GetModifierMapping", 127: "NoOperation",
}


def receive(source):
    """What is there to read, with the file descriptors that came with it."""
    chunk, fds, _, _ = socket.recv_fds(source, 65536, 16)
    return chunk, fds


def send(sink, chunk, fds):
    if fds:
        sent = sink.sendmsg([chunk], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack("%di" % len(fds), *fds))])
        for fd in fds:
            os.close(fd)
        if sent < len(chunk):
            sink.sendall(chunk[sent:])
    else:
        sink.sendall(chunk)


class Client:
    def __init__(self, log, lock):
        self.log = log
        self.lock = lock
        self.big = None  # byte order, once known
        self.sequence = 0
        self.asked = {}  # sequence -> extension name asked for
        self.extensions = {}  # major opcode -> extension name

    def name(self, major, minor):
        if major >= 128:
            return "%s:%d" % (self.extensions.get(major, "ext%d" % major), minor)
        return CORE.get(major, "core%d" % major)

    def requests(self, source, sink):
        """Client to server: the setup, then one request after another."""
        data = b""
        setup_done = False
        try:
            while True:
                chunk, fds = receive(source)
                if not chunk:
                    break
                data += chunk
                # Parsed before it goes on, so that a QueryExtension is noted before its reply.
                while True:
                    if not setup_done:
                        if len(data) < 12:
                            break
                        self.big = data[0:1] == b"B"
                        order = ">" if self.big else "<"
                        n, d = struct.unpack(order + "HH", data[6:10])
                        size = 12 + (n + 3) // 4 * 4 + (d + 3) // 4 * 4
                        if len(data) < size:
                            break
                        data = data[size:]
                        setup_done = True
                        continue
                    if len(data) < 4:
                        break
                    order = ">" if self.big else "<"
                    major, minor = data[0], data[1]
                    (length,) = struct.unpack(order + "H", data[2:4])
                    if length == 0:
                        if len(data) < 8:
                            break
                        (length,) = struct.unpack(order + "I", data[4:8])
                    size = length * 4
                    if len(data) < size:
                        break
                    self.sequence = (self.sequence + 1) & 0xFFFF
                    if major == 98:
                        (n,) = struct.unpack(order + "H", data[4:6])
                        self.asked[self.sequence] = data[8:8 + n].decode("latin-1")
                    # Most requests name their window or drawable first.
                    target = struct.unpack(order + "I", data[4:8])[0] if size >= 8 and data[2:4] != b"\0\0" else 0
                    with self.lock:
                        self.log.write("%.4f %s 0x%x\n" % (time.time(), self.name(major, minor), target))
                    data = data[size:]
                send(sink, chunk, fds)
        except OSError:
            pass
        finally:
            for s in (source, sink):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def replies(self, source, sink):
        """Server to client: only read for the QueryExtension replies that name opcodes."""
        data = b""
        setup_done = False
        try:
            while True:
                chunk, fds = receive(source)
                if not chunk:
                    break
                send(sink, chunk, fds)
                data += chunk
                while True:
                    order = ">" if self.big else "<"
                    if not setup_done:
                        if len(data) < 8:
                            break
                        (extra,) = struct.unpack(order + "H", data[6:8])
                        if len(data) < 8 + extra * 4:
                            break
                        data = data[8 + extra * 4:]
                        setup_done = True
                        continue
                    if len(data) < 32:
                        break
                    size = 32
                    if data[0] == 1 or (data[0] & 0x7F) == 35:
                        (extra,) = struct.unpack(order + "I", data[4:8])
                        size += extra * 4
                    if len(data) < size:
                        break
                    if data[0] == 1:
                        (sequence,) = struct.unpack(order + "H", data[2:4])
                        asked = self.asked.pop(sequence, None)
                        if asked is not None and data[8]:
                            self.extensions[data[9]] = asked
                    data = data[size:]
        except OSError:
            pass
        finally:
            for s in (source, sink):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass


def main():
    real, proxy, path = sys.argv[1], sys.argv[2], sys.argv[3]
    log = open(path, "w", buffering=1)
    lock = threading.Lock()
    address = "/tmp/.X11-unix/X%s" % proxy
    try:
        os.unlink(address)
    except FileNotFoundError:
        pass
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(address)
    server.listen(16)
    while True:
        accepted, _ = server.accept()
        upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        upstream.connect("/tmp/.X11-unix/X%s" % real)
        client = Client(log, lock)
        threading.Thread(target=client.requests, args=(accepted, upstream), daemon=True).start()
        threading.Thread(target=client.replies, args=(upstream, accepted), daemon=True).start()


if __name__ == "__main__":
    main()
