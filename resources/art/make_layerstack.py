#!/usr/bin/env python3
"""Draws the layer panel's pictures into layerstack/ beside this script: the panel's top and bottom,
the scroll track and thumb, the group rows, the drag ghost, the drop marker and the small icons of
an entry. Run it after changing the drawing; the build uses the PNGs.

    python3 resources/art/make_layerstack.py
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_controls import CREAM, MIST, OCHRE, SLATE, STEEL  # noqa: E402
from pngart import Canvas, mix, rounded_box_coverage  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layerstack")


def box(width, height, radius, top, bottom, opacity=1.0):
    """A rounded box shaded from top to bottom colour."""
    c = Canvas(width, height)
    cover = rounded_box_coverage(width, height, radius)

    def at(x, y):
        t = y / max(height - 1, 1)
        r, g, b = mix(top, bottom, t)
        return (r, g, b, cover(x, y) * opacity)

    c.fill(at)
    return c


def panel_part(height, first_row_lit):
    """The panel's top or bottom: a slate plate with a light rim on its outer edge."""
    width = 240
    c = Canvas(width, height)

    def at(x, y):
        edge = y if first_row_lit else height - 1 - y
        r, g, b = mix(STEEL, SLATE, min(edge / 6.0, 1.0))
        return (r, g, b, 0.94)

    c.fill(at)
    return c


def icon(size, draw):
    c = Canvas(size, size)
    draw(c, size)
    return c


def eye(c, size, open_eye):
    mid = (size - 1) / 2.0
    for i in range(9):
        t = i / 8.0
        x = 2 + t * (size - 5)
        y = mid - 4.0 * (1 - (2 * t - 1) ** 2)
        c.dab(x, y, 1.1, CREAM, 0.9, 0.8)
        if open_eye:
            c.dab(x, 2 * mid - y, 1.1, CREAM, 0.9, 0.8)
    if open_eye:
        c.dab(mid, mid, 2.4, OCHRE, 1.0, 0.8)


def info(c, size):
    mid = (size - 1) / 2.0
    c.dab(mid, mid, size / 2.0 - 1, STEEL, 0.9, 0.85)
    c.dab(mid, mid - 4, 1.2, CREAM, 1.0, 0.9)
    for k in range(5):
        c.dab(mid, mid - 1 + k * 1.3, 1.0, CREAM, 1.0, 0.9)


def blend_mark(c, size, kind):
    mid = (size - 1) / 2.0
    colours = [OCHRE, CREAM, MIST, STEEL]
    c.dab(mid - 2, mid, 4.0, colours[kind], 0.9, 0.7)
    c.dab(mid + 2, mid, 4.0, mix(colours[kind], SLATE, 0.5), 0.7, 0.7)


def arrow(c, size, expanded):
    mid = (size - 1) / 2.0
    for i in range(6):
        for j in range(-i, i + 1):
            if expanded:
                c.dab(mid + j * 0.7, mid + 2 - i * 0.8, 0.7, CREAM, 0.9, 0.9)
            else:
                c.dab(mid - 2 + i * 0.8, mid + j * 0.7, 0.7, CREAM, 0.9, 0.9)


def menu_button(c, size):
    for k in range(3):
        y = 4 + k * 4.5
        for x in range(4, size - 4):
            c.dab(x + 0.5, y, 1.0, CREAM, 0.9, 0.9)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    pictures = {
        "top.png": panel_part(40, True),
        "bottom.png": panel_part(24, False),
        "track.png": box(6, 30, 3, SLATE, STEEL, 0.8),
        "thumb.png": box(6, 30, 3, MIST, CREAM, 0.95),
        "group_header.png": box(40, 18, 4, STEEL, SLATE, 0.95),
        "group_end.png": box(40, 8, 3, SLATE, STEEL, 0.8),
        "ghost.png": box(40, 18, 4, OCHRE, STEEL, 0.85),
        "drop_marker.png": box(40, 4, 2, OCHRE, OCHRE, 1.0),
        "tab.png": box(12, 40, 5, STEEL, SLATE, 0.95),
        "visible.png": icon(18, lambda c, s: eye(c, s, True)),
        "hidden.png": icon(18, lambda c, s: eye(c, s, False)),
        "info.png": icon(16, info),
        "menu.png": icon(18, menu_button),
        "arrow_collapsed.png": icon(14, lambda c, s: arrow(c, s, False)),
        "arrow_expanded.png": icon(14, lambda c, s: arrow(c, s, True)),
    }
    for n in range(4):
        pictures["blend%d.png" % n] = icon(16, lambda c, s, n=n: blend_mark(c, s, n))
    for name, canvas in pictures.items():
        canvas.png(os.path.join(OUT, name))
