#!/usr/bin/env python3
"""Draws the menu bar's background pieces into menubar/ beside this script: the left end
(bar-left.png), the right end (bar-right.png) and the centre piece (bar-centre.png). The bar takes
the outer halves of the ends as they are and tiles their inner halves along the title areas.

    python3 resources/art/make_menubar.py
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngart import INK, MIST, SLATE, STEEL, Canvas, mix, rgb, rounded_box_coverage  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "menubar")


HEIGHT = 36


def shade(y):
    """The bar's face from top to bottom, a light line along the lower edge."""
    if y == HEIGHT - 2:
        return mix(STEEL, MIST, 0.45)
    return mix(STEEL, SLATE, y / (HEIGHT - 1.0))


def end_piece(name, width, rounded_left):
    """An end of the bar: rounded lower corner on its outer side, plain face on its inner side."""
    c = Canvas(width, HEIGHT)
    # Twice as wide so that only one side's lower corner is rounded; the top runs off the window.
    corner = rounded_box_coverage(width * 2, HEIGHT * 2, 8.0)

    def at(x, y):
        cx = x if rounded_left else x + width
        return shade(y) + (corner(cx, y + HEIGHT),)

    c.fill(at)
    c.png(os.path.join(OUT, name))


def centre_piece(name, width):
    """The middle: the face with a darker well where the bar's halves meet."""
    c = Canvas(width, HEIGHT)
    well = rounded_box_coverage(width - 8, HEIGHT - 8, 6.0)

    def at(x, y):
        inside = well(x - 4, y - 2) if 4 <= x < width - 4 and 2 <= y < HEIGHT - 6 else 0.0
        return mix(shade(y), INK, 0.35 * inside) + (1.0,)

    c.fill(at)
    c.png(os.path.join(OUT, name))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    end_piece("bar-left.png", 24, True)
    end_piece("bar-right.png", 24, False)
    # The toolbox hangs in the middle of the bar: the centre piece is wider than the toolbox with its
    # longest panel names, so no title or button of the bar lies under it.
    centre_piece("bar-centre.png", 300)
