#!/usr/bin/env python3
"""Draws the menu bar's background pieces into menubar/ beside this script: the left end
(bar-left.png), the right end (bar-right.png) and the centre piece (bar-centre.png). The bar takes
the outer halves of the ends as they are and tiles their inner halves along the title areas. Also
the undo and redo buttons (undo.png, redo.png): curved arrows as large as the bar's other buttons.

    python3 resources/art/make_menubar.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngart import CREAM, INK, MIST, SLATE, STEEL, Canvas, mix, rgb, rounded_box_coverage  # noqa: E402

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


def history_arrow(name, mirrored):
    """A curved arrow over the top of a circle, its head at the left end pointing down (undo); the
    mirror image for redo. Drawn as coverage sampled 4 x 4 per pixel."""
    w, h = 18, 20
    cx, cy, r, half = 9.0, 11.0, 5.5, 1.15

    def on_arc(px, py):
        dx, dy = px - cx, cy - py
        angle = math.degrees(math.atan2(dy, dx))
        if not -40.0 <= angle <= 180.0:
            return False
        return abs(math.hypot(dx, dy) - r) <= half

    def on_head(px, py):
        # Tip below the arc's left end, base across it.
        tip_y, base_y, spread = cy + 5.0, cy - 0.5, 3.6
        if not base_y <= py <= tip_y:
            return False
        return abs(px - (cx - r)) <= spread * (tip_y - py) / (tip_y - base_y)

    def cover(x, y):
        hits = 0
        for sy in range(4):
            for sx in range(4):
                px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                if mirrored:
                    px = w - px
                hits += on_arc(px, py) or on_head(px, py)
        return hits / 16.0

    c = Canvas(w, h)
    c.fill(lambda x, y: CREAM + (cover(x, y),))
    c.png(os.path.join(OUT, name))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    end_piece("bar-left.png", 24, True)
    end_piece("bar-right.png", 24, False)
    # The toolbox hangs in the middle of the bar: the centre piece is wider than the toolbox with its
    # longest panel names, so no title or button of the bar lies under it.
    centre_piece("bar-centre.png", 300)
    history_arrow("undo.png", False)
    history_arrow("redo.png", True)
