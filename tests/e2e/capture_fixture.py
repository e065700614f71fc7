#!/usr/bin/env python3
"""Writes the IR capture fixture of the end-to-end test: a Vantor dump (.syx) of a device IR
named "E2E Fixture" in the float format, whose samples are a decaying 1 kHz sine at 48 kHz.
The emulator's capture carries its words, and its raw capture the same samples.

    capture_fixture.py <file.syx>
"""
import math
import struct
import sys


def u7(value, count):
    """The value in count 7-bit groups, the lowest first."""
    return bytes((value >> (7 * i)) & 0x7F for i in range(count))


def frame(function, payload):
    body = bytes([0xF0, 0x00, 0x7D, 0x51, 0x03, function]) + payload
    check = 0
    for b in body:
        check ^= b
    return body + bytes([check & 0x7F, 0xF7])


def main(path):
    name = b"E2E Fixture".ljust(31) + bytes([0x80])
    words = [int.from_bytes(name[i:i + 4], "little") for i in range(0, 32, 4)]
    for n in range(2040):
        sample = 0.9 * math.exp(-n / 400.0) * math.sin(2.0 * math.pi * n / 48.0)
        words.append(struct.unpack("<I", struct.pack("<f", sample))[0])
    out = frame(0x7A, u7(0, 1) + u7(2048, 2))
    check = 0
    for k in range(64):
        payload = u7(32, 2)
        for w in words[k * 32:(k + 1) * 32]:
            check ^= w
            payload += u7(w, 5)
        out += frame(0x7B, payload)
    out += frame(0x7C, u7(check, 5))
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
