#!/usr/bin/env python3
"""Writes golden .ir files from the file layout alone, independently of the C++ code.

Layout: 8365 little-endian 32-bit words. Words 0-15: the name, space-padded to 64
characters (an empty name leaves zeros); 16: 8192; 17-27: the 44-character banner;
28: flag; 44-8235: 8192 float32 samples enciphered with XTEA, block j (two words) with
each start-key word plus j; the rest zero.

Run from this folder: python3 make_golden_ir.py
"""
import struct

KEY_BYTES = bytes.fromhex("5a17e0c93fd2468b7e01a9c35d64f2b8")
START_KEY = list(struct.unpack("<4I", KEY_BYTES))
BANNER = b"Orvane Audio Systems Tonmira 3 IR enciphered"
M = 0xFFFFFFFF


def xtea_encipher(v0, v1, key):
    s, delta = 0, 0x9E3779B9
    for _ in range(32):
        v0 = (v0 + ((((v1 << 4) ^ (v1 >> 5)) + v1) ^ (s + key[s & 3]))) & M
        s = (s + delta) & M
        v1 = (v1 + ((((v0 << 4) ^ (v0 >> 5)) + v0) ^ (s + key[(s >> 11) & 3]))) & M
    return v0, v1


def golden_samples():
    # Exactly representable in single precision, different in every block.
    return [((i * 37) % 257 - 128) / 256.0 for i in range(8192)]


def ir_file(name, samples, flag=False):
    assert len(BANNER) == 44
    words = [0] * 8365
    padded = name.encode("ascii")
    if padded:
        padded = padded.ljust(64, b" ")[:64]
    padded = padded.ljust(64, b"\0")
    words[0:16] = struct.unpack("<16I", padded)
    words[16] = 8192
    words[17:28] = struct.unpack("<11I", BANNER)
    words[28] = 1 if flag else 0
    raw = list(struct.unpack("<8192I", struct.pack("<8192f", *samples)))
    for j in range(4096):
        key = [(k + j) & M for k in START_KEY]
        raw[2 * j], raw[2 * j + 1] = xtea_encipher(raw[2 * j], raw[2 * j + 1], key)
    words[44:44 + 8192] = raw
    return struct.pack("<8365I", *words)


if __name__ == "__main__":
    with open("golden_cab.ir", "wb") as f:
        f.write(ir_file("Golden Cab 4x12", golden_samples()))
