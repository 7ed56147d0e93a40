#!/usr/bin/env python3
"""Writes the short interface sounds into sounds/ beside this script as 16-bit mono PCM WAV files:
click (a press), tick (spare), open (a prompt appears), close (a prompt goes) and rinse (the brush
is cleaned). Each is a few tens of milliseconds of a decaying tone, so the files stay tiny. Run it
after changing a sound; the build uses the WAV files.

    python3 resources/art/make_sounds.py
"""

import math
import os
import struct

RATE = 22050

# name, milliseconds, start and end pitch in Hz, noise share (0 pure tone .. 1 pure noise)
SOUNDS = [
    ("click", 25, 1800, 1200, 0.3),
    ("tick", 15, 2600, 2600, 0.0),
    ("open", 70, 520, 880, 0.0),
    ("close", 70, 880, 520, 0.0),
    ("rinse", 90, 300, 180, 0.6),
]


def samples(ms, f0, f1, noise):
    n = RATE * ms // 1000
    seed = 12345
    phase = 0.0
    out = bytearray()
    for i in range(n):
        t = i / max(n - 1, 1)
        phase += 2 * math.pi * (f0 + (f1 - f0) * t) / RATE
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        rnd = seed / 0x3FFFFFFF - 1.0
        # A quick attack and an exponential fade keep the edges free of clicks.
        envelope = min(1.0, i / 80.0) * math.exp(-4.0 * t) * (1.0 - t)
        v = ((1 - noise) * math.sin(phase) + noise * rnd) * envelope * 0.6
        out += struct.pack("<h", max(-32767, min(32767, round(32767 * v))))
    return bytes(out)


def wave(data):
    # PCM, mono, 2 bytes a frame.
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, ms, f0, f1, noise in SOUNDS:
        with open(os.path.join(folder, name + ".wav"), "wb") as f:
            f.write(wave(samples(ms, f0, f1, noise)))


if __name__ == "__main__":
    main()
