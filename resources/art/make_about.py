#!/usr/bin/env python3
"""Draws the about pane's pictures into about/ beside this script: the product logo (logo.png, a
painted disc), and the two small pictures that now and then sit on the title box: a brush
(brush.png) and the drop of paint it lets fall (drop.png). Run it after changing the drawing; the
build uses the PNGs.

    python3 resources/art/make_about.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_art import CREAM, NIGHT, OCHRE, PLUM, SKY, TEAL, VERMILION  # noqa: E402
from pngart import Canvas, mix, rgb, seeded, swell  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "about")

WALNUT = rgb(0x6B4226)
BRASS = rgb(0xB8A070)


def disc_coverage(cx, cy, radius):
    def coverage(x, y):
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - radius
        return min(1.0, max(0.0, 0.5 - d))

    return coverage


def logo():
    size = 300
    c = Canvas(size, size)
    rng = seeded(1101)
    centre = size / 2.0
    radius = size / 2.0 - 6.0

    # A night-blue disc lit from the upper left, with broad strokes of paint swept across it.
    def ground(x, y):
        t = min(1.0, math.hypot(x - 90.0, y - 80.0) / (1.6 * radius))
        return mix(mix(SKY, NIGHT, 0.35), PLUM, t) + (1.0,)

    c.fill(ground)
    strokes = [
        (((20, 230), (90, 120), (190, 210), (285, 70)), swell(8, 34), OCHRE, 0.55),
        (((30, 260), (110, 170), (200, 250), (290, 130)), swell(6, 24), VERMILION, 0.45),
        (((10, 110), (80, 60), (170, 120), (280, 40)), swell(5, 20), TEAL, 0.45),
        (((60, 200), (120, 150), (190, 190), (250, 120)), swell(3, 12), CREAM, 0.35),
    ]
    for points, widths, colour, opacity in strokes:
        c.stroke(points, widths, colour, opacity, rng)
    for cx, cy, r, colour in [(228, 208, 20, TEAL), (92, 96, 11, OCHRE), (196, 74, 7, CREAM)]:
        c.dab(cx, cy, r, colour, 0.9, 0.65)
    c.dab(223, 203, 6, CREAM, 0.55, 0.2)
    c.clip(disc_coverage(centre, centre, radius))

    # A thin cream rim around it.
    def rim(x, y):
        d = abs(math.hypot(x + 0.5 - centre, y + 0.5 - centre) - radius)
        return CREAM + (0.8 * min(1.0, max(0.0, 1.5 - d)),)

    c.fill(rim)
    c.png(os.path.join(OUT, "logo.png"))


def brush():
    size = 64
    c = Canvas(size, size)
    rng = seeded(1102)

    # A brush leaning down to the right: the handle, the brass ferrule and the loaded tip.
    def along(t):
        return 6.0 + t * 46.0, 6.0 + t * 46.0

    t = 0.0
    while t <= 0.62:
        x, y = along(t)
        c.dab(x, y, 3.2 + 1.2 * t, mix(WALNUT, mix(WALNUT, CREAM, 0.3), 0.5 + 0.5 * math.sin(9 * t)), 1.0, 0.8)
        t += 0.01
    while t <= 0.78:
        x, y = along(t)
        c.dab(x, y, 4.4, BRASS, 1.0, 0.8)
        t += 0.01
    c.stroke((along(0.78), along(0.86), along(0.93), along(1.0)), lambda s: 4.2 * (1.0 - 0.8 * s), OCHRE, 1.0, rng,
             hardness=0.7)
    c.png(os.path.join(OUT, "brush.png"))


def drop():
    size = 28
    c = Canvas(size, size)

    # A drop: a round belly with a point on top.
    def shape(x, y):
        px, py = x + 0.5, y + 0.5
        belly = math.hypot(px - 14.0, py - 17.0) - 8.5
        if py < 17.0:
            half = 8.5 * (py - 3.0) / 14.0
            point = abs(px - 14.0) - max(half, 0.0)
            belly = min(belly, max(point, 3.0 - py))
        return mix(OCHRE, VERMILION, 0.15) + (min(1.0, max(0.0, 0.5 - belly)),)

    c.fill(shape)
    c.dab(11.0, 18.0, 2.5, CREAM, 0.7, 0.3)
    c.png(os.path.join(OUT, "drop.png"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    logo()
    brush()
    drop()
