#!/usr/bin/env python3
"""Writes packed-block fixtures with Python's zlib, independently of the project's code.

Each fixture NAME.msg holds the message bytes (code + payload) and NAME.block the block:
u32 LE magic 0x033E0F0D, u32 LE length, zlib stream at level 6, window 15, memLevel 8,
default strategy. Run from this folder: python3 make_blocks.py
"""
import os
import random
import struct
import zlib

MAGIC = 0x033E0F0D


def pack(message: bytes) -> bytes:
    header = struct.pack("<II", MAGIC, len(message))
    if not message:
        return header
    c = zlib.compressobj(6, zlib.DEFLATED, 15, 8, zlib.Z_DEFAULT_STRATEGY)
    return header + c.compress(message) + c.flush(zlib.Z_FINISH)


def fixtures():
    rng = random.Random(20116)
    yield "version", "版本".encode("gbk")
    yield "login", "登录".encode("gbk") + b"admin01\r\nkorvane1"
    yield "empty", b""
    text = "设名" + "".join(f"{i}[&0&]设备{i}[&0&]NO-{i:05d}[&0&]3[&0&]5[&0&][&0&]p{i}\r\n" for i in range(40))
    yield "index", text.encode("gbk")
    yield "bytes1000", "文传".encode("gbk") + bytes(rng.randrange(256) for _ in range(996))
    words = ["变更", "部件", "设备", "名称", "abc", "123", "\t", "\r\n", "[&0&]"]
    big = "".join(rng.choice(words) for _ in range(40000)).encode("gbk")[: 64 * 1024]
    yield "text64k", big


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "blocks")
    os.makedirs(out, exist_ok=True)
    for name, message in fixtures():
        with open(os.path.join(out, name + ".msg"), "wb") as f:
            f.write(message)
        with open(os.path.join(out, name + ".block"), "wb") as f:
            f.write(pack(message))


if __name__ == "__main__":
    main()
