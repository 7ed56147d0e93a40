#!/usr/bin/env python3
"""Draws the plain pictures of the controls into controls/ beside this script: the free button's two
looks (button.png, button-lit.png; drawn three-sliced across the button), the check box's empty and
ticked marks (check-off.png, check-on.png), the text field's frame (field.png, three-sliced), the
panel frame (frame.png, nine-sliced) and the small down-pointing mark of a label that opens a menu
(menu-mark.png). The slices' middles are tiled, so the pictures change only
across them, never along them, and the button looks are as high as the free buttons (22). Run it
after changing the drawing; the build uses the PNGs.

    python3 resources/art/make_controls.py
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngart import CREAM, INK, MIST, OCHRE, SLATE, STEEL, Canvas, mix, rgb, rounded_box_coverage  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "controls")


def box(width, height, radius, top, bottom, edge, name):
    """A rounded box shaded from top to bottom inside a one-pixel edge."""
    c = Canvas(width, height)
    outer = rounded_box_coverage(width, height, radius)
    c.fill(lambda x, y: edge + (outer(x, y),))
    inner = rounded_box_coverage(width - 2, height - 2, max(radius - 1.0, 0.5))
    c.fill(lambda x, y: mix(top, bottom, y / (height - 1.0)) + (inner(x - 1, y - 1) if 0 < x < width - 1 and 0 < y < height - 1 else 0.0,))
    c.png(os.path.join(OUT, name))
    return c


def frame(size, radius, top, body, bottom, edge, name):
    """The panel frame, drawn nine-sliced with tiled edges and centre: the face changes only in the
    outer thirds, so the tiled middle third repeats without seams however tall the panel is."""
    third = size // 3

    def face(y):
        if y < third:
            return mix(top, body, y / (third - 1.0))
        if y < size - third:
            return body
        return mix(body, bottom, (y - (size - third)) / (third - 1.0))

    c = Canvas(size, size)
    outer = rounded_box_coverage(size, size, radius)
    c.fill(lambda x, y: edge + (outer(x, y),))
    inner = rounded_box_coverage(size - 2, size - 2, max(radius - 1.0, 0.5))
    c.fill(lambda x, y: face(y) + (inner(x - 1, y - 1) if 0 < x < size - 1 and 0 < y < size - 1 else 0.0,))
    c.png(os.path.join(OUT, name))


def tick(name, ticked):
    c = Canvas(16, 16)
    outer = rounded_box_coverage(16, 16, 3.0)
    inner = rounded_box_coverage(14, 14, 2.0)
    c.fill(lambda x, y: STEEL + (outer(x, y),))
    c.fill(lambda x, y: CREAM + (inner(x - 1, y - 1) if 0 < x < 15 and 0 < y < 15 else 0.0,))
    if ticked:
        # Two strokes of a check mark, as distance fields.
        def mark(x, y):
            px, py = x + 0.5, y + 0.5
            d = min(segment(px, py, 3.5, 8.0, 6.5, 11.5), segment(px, py, 6.5, 11.5, 12.5, 4.0))
            return INK + (min(1.0, max(0.0, 1.6 - d)),)

        c.fill(mark)
    c.png(os.path.join(OUT, name))


def menu_mark(name):
    """A small triangle pointing down, edges smoothed: the sign that a click opens a menu."""
    w, h = 9, 5

    def inside(x, y):
        # Coverage of the triangle (0, 0), (w, 0), (w / 2, h) sampled 4 x 4 per pixel.
        hits = 0
        for sy in range(4):
            for sx in range(4):
                px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                half = (w / 2.0) * (1.0 - py / h)
                hits += abs(px - w / 2.0) <= half
        return hits / 16.0

    c = Canvas(w, h)
    c.fill(lambda x, y: CREAM + (inside(x, y),))
    c.png(os.path.join(OUT, name))


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    box(36, 22, 8.0, STEEL, SLATE, INK, "button.png")
    box(36, 22, 8.0, OCHRE, mix(OCHRE, SLATE, 0.4), INK, "button-lit.png")
    tick("check-off.png", False)
    tick("check-on.png", True)
    box(36, 22, 3.0, (1.0, 1.0, 1.0), CREAM, STEEL, "field.png")
    menu_mark("menu-mark.png")
    frame(48, 10.0, mix(SLATE, MIST, 0.15), mix(SLATE, MIST, 0.06), SLATE, mix(SLATE, MIST, 0.5), "frame.png")
