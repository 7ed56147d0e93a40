#!/usr/bin/env python3
"""Draws the footprint walk's pictures into footprints/ beside this script: the print (a bare foot,
toes up, white so that the walk can tint it) and five small paintings whose colours the prints take
as they cross the window. Run it after changing the drawing; the build uses the PNGs.

    python3 resources/art/make_footprints.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngart import Canvas, mix, rgb, seeded  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "footprints")
WHITE = (1.0, 1.0, 1.0)
W, H = 160, 120


def footprint():
    """A left foot 22 x 36, heel at the bottom: an oval sole and five toes of falling size."""
    c = Canvas(22, 36)
    for i in range(14):
        t = i / 13.0
        # The sole narrows from the ball of the foot to the heel.
        c.dab(11.0 + 1.5 * math.sin(t * math.pi), 13.0 + 18.0 * t, 7.0 - 2.0 * t, WHITE, 0.9, 0.6)
    toes = [(6.0, 4.5, 3.2), (10.5, 3.0, 2.6), (14.5, 3.6, 2.3), (17.6, 5.4, 2.0), (19.8, 8.0, 1.8)]
    for x, y, r in toes:
        c.dab(x, y, r, WHITE, 1.0, 0.7)
    return c


def gradient(c, top, bottom):
    c.fill(lambda x, y: mix(top, bottom, y / (H - 1)) + (1.0,))


def sunset():
    c = Canvas(W, H)
    gradient(c, rgb(0x2A1B5C), rgb(0xF08A3C))
    c.dab(80, 88, 26, rgb(0xFFD25A), 0.9, 0.3)
    rng = seeded(54302)
    for k in range(5):
        y = 92 + 6 * k
        c.stroke([(-10, y), (50, y - 4), (110, y + 4), (170, y)], lambda t: 3.0, rgb(0x3A2450), 0.7, rng)
    return c


def meadow():
    c = Canvas(W, H)
    gradient(c, rgb(0x8FC8F0), rgb(0x3E8A3A))
    rng = seeded(54303)
    for k in range(40):
        x = rng.uniform(0, W)
        colour = [rgb(0xF2E14C), rgb(0xE8546A), rgb(0xFFFFFF), rgb(0x9A5CD0)][k % 4]
        c.dab(x, rng.uniform(60, H), rng.uniform(2.0, 4.5), colour, 0.9, 0.5)
    return c


def sea():
    c = Canvas(W, H)
    gradient(c, rgb(0xCFE8F2), rgb(0x0E3C6E))
    rng = seeded(54304)
    for k in range(9):
        y = 30 + 10 * k
        c.stroke([(-10, y), (40, y - 6), (120, y + 6), (170, y)], lambda t: 1.6, rgb(0xE8F6FF), 0.45, rng)
    return c


def autumn():
    c = Canvas(W, H)
    gradient(c, rgb(0xF4D9A0), rgb(0x7A3416))
    rng = seeded(54305)
    leaves = [rgb(0xC8401E), rgb(0xE89A28), rgb(0x8A2A12), rgb(0xD8C040)]
    for k in range(60):
        c.dab(rng.uniform(0, W), rng.uniform(0, H), rng.uniform(3.0, 7.0), leaves[k % 4], 0.85, 0.55)
    return c


def rainbow():
    c = Canvas(W, H)
    gradient(c, rgb(0xF6F2EA), rgb(0xDCE4EC))
    bands = [0xD8342C, 0xEE8A26, 0xF2D230, 0x4CA844, 0x2E6CC8, 0x6A3CA8]
    rng = seeded(54306)
    for i, band in enumerate(bands):
        radius = 100 - 9 * i
        c.stroke([(80 - radius, 130), (80 - radius, 130 - 1.3 * radius), (80 + radius, 130 - 1.3 * radius),
                  (80 + radius, 130)], lambda t: 5.0, rgb(band), 0.95, rng)
    return c


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    footprint().png(os.path.join(OUT, "footprint.png"))
    for n, draw in enumerate([sunset, meadow, sea, autumn, rainbow], start=1):
        draw().png(os.path.join(OUT, "picture%d.png" % n))
