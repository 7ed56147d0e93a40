#!/usr/bin/env python3
"""Draws the swatch floater's pictures into swatches/ beside this script: the chip (white; its alpha
gives every chip its shape, the floater tints it), the scroll track and thumb (three-sliced upright),
the view, add, menu and close icons and the resize grip. Run it after changing the drawing; the build
uses the PNGs.

    python3 resources/art/make_swatches.py
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_controls import CREAM, MIST, OCHRE, STEEL  # noqa: E402
from pngart import Canvas, rgb, rounded_box_coverage  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "swatches")
WHITE = rgb(0xFFFFFF)


def box(width, height, radius, colour, opacity=1.0):
    c = Canvas(width, height)
    cover = rounded_box_coverage(width, height, radius)
    c.fill(lambda x, y: (colour[0], colour[1], colour[2], opacity * cover(x, y)))
    return c


def squares(c, x0, y0, size, gap, count, colour):
    """count x count small squares."""
    for row in range(count):
        for col in range(count):
            for y in range(size):
                for x in range(size):
                    c.blend(x0 + col * (size + gap) + x, y0 + row * (size + gap) + y, colour, 1.0)


def bar(c, x0, y0, w, h, colour, opacity=1.0):
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            c.blend(x, y, colour, opacity)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    box(30, 30, 6.0, WHITE).png(os.path.join(OUT, "chip.png"))
    box(10, 30, 5.0, STEEL, 0.6).png(os.path.join(OUT, "track.png"))
    box(10, 30, 5.0, MIST, 0.9).png(os.path.join(OUT, "thumb.png"))

    grid = Canvas(16, 16)
    squares(grid, 1, 1, 6, 2, 2, CREAM)
    grid.png(os.path.join(OUT, "grid.png"))

    lines = Canvas(16, 16)
    for i in range(3):
        bar(lines, 1, 2 + 5 * i, 3, 3, CREAM)
        bar(lines, 6, 3 + 5 * i, 9, 1, CREAM)
    lines.png(os.path.join(OUT, "list.png"))

    plus = Canvas(12, 12)
    bar(plus, 5, 1, 2, 10, OCHRE)
    bar(plus, 1, 5, 10, 2, OCHRE)
    plus.png(os.path.join(OUT, "add.png"))

    menu = Canvas(14, 14)
    for i in range(3):
        bar(menu, 2, 3 + 4 * i, 10, 2, CREAM)
    menu.png(os.path.join(OUT, "menu.png"))

    close = Canvas(12, 12)
    for i in range(10):
        close.dab(1.5 + i, 1.5 + i, 1.0, CREAM, 1.0, 0.8)
        close.dab(10.5 - i, 1.5 + i, 1.0, CREAM, 1.0, 0.8)
    close.png(os.path.join(OUT, "close.png"))

    grip = Canvas(14, 8)
    for i in range(3):
        bar(grip, 1 + 4 * i, 3, 2, 2, MIST)
    grip.png(os.path.join(OUT, "grip.png"))

