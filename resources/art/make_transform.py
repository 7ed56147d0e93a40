#!/usr/bin/env python3
"""Draws the pictures of the layer transform panel into transform/ beside this script: its tab grip
(tab.png, a strip at the panel's left end by which it is dragged), the separator between its button
groups (separator.png) and the more button's icon (more.png, three dots). The panel's navigation
buttons use the toolbox's pictures and its background is the shared panel frame. Run it after
changing the drawing; the build uses the PNGs.

    python3 resources/art/make_transform.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngart import CREAM, INK, Canvas, rgb  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "transform")

# The panel frame is dark slate: light marks on it, with a dark groove beside them.
RIDGE = rgb(0xC8D0D8)
EDGE = INK


def save(c, name):
    c.png(os.path.join(OUT, name))


def disc(c, cx, cy, r, colour):
    c.fill(lambda x, y: colour + (max(0.0, min(1.0, r - math.hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5)),))


def main():
    os.makedirs(OUT, exist_ok=True)
    # The tab: three ridges down a strip 12 wide and as high as the panel (56).
    tab = Canvas(12, 56)
    for i in range(3):
        x = 3 + i * 3
        tab.fill(lambda px, py, x=x: RIDGE + (0.7 if px == x and 12 <= py < 44 else 0.0,))
    save(tab, "tab.png")
    # The separator: a dark line with a light one beside it, fading out at both ends.
    separator = Canvas(8, 56)

    def groove(x, y):
        fade = min(1.0, min(y - 8, 47 - y) / 6.0) if 8 <= y < 48 else 0.0
        if x == 3:
            return EDGE + (0.9 * fade,)
        if x == 4:
            return RIDGE + (0.5 * fade,)
        return EDGE + (0.0,)

    separator.fill(groove)
    save(separator, "separator.png")
    # The more button: three dots in a row.
    more = Canvas(28, 28)
    for i in range(3):
        disc(more, 6.0 + i * 8.0, 14.0, 2.6, CREAM)
    save(more, "more.png")


if __name__ == "__main__":
    main()
