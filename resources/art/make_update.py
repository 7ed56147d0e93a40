#!/usr/bin/env python3
"""Draws the pictures of the update pane and the download pane into update/ beside this script: the
download pane's list paper (list.png, nine-sliced), its scroll track (track.png, three-sliced along
its height) and the arrow the update pane shows beside news that offers a download (arrow.png). Run
it after changing the drawing; the build uses the PNGs.

    python3 resources/art/make_update.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngart import CREAM, INK, MIST, OCHRE, SLATE, Canvas, mix, rounded_box_coverage  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "update")


def paper():
    """A cream sheet with a soft rim; the face changes only in the outer thirds, so the tiled middle
    repeats without seams."""
    size = 24
    c = Canvas(size, size)
    outer = rounded_box_coverage(size, size, 6.0)
    c.fill(lambda x, y: mix(MIST, SLATE, 0.3) + (outer(x, y),))
    inner = rounded_box_coverage(size - 2, size - 2, 5.0)
    c.fill(lambda x, y: CREAM + (inner(x - 1, y - 1) if 0 < x < size - 1 and 0 < y < size - 1 else 0.0,))
    c.png(os.path.join(OUT, "list.png"))


def track():
    """A narrow groove with round ends: 10 wide, its middle third tiled along the list's height."""
    width, height = 10, 24
    c = Canvas(width, height)
    outer = rounded_box_coverage(width, height, 5.0)
    c.fill(lambda x, y: mix(SLATE, INK, 0.4) + (0.85 * outer(x, y),))
    inner = rounded_box_coverage(width - 4, height - 4, 3.0)
    c.fill(lambda x, y: mix(SLATE, MIST, 0.2) + (0.6 * inner(x - 2, y - 2) if 1 < x < width - 2 and 1 < y < height - 2 else 0.0,))
    c.png(os.path.join(OUT, "track.png"))


def arrow():
    """An ochre arrow pointing down onto a bar: the download offered."""
    size = 28
    c = Canvas(size, size)

    def shape(x, y):
        px, py = x + 0.5, y + 0.5
        shaft = max(abs(px - 14.0) - 3.0, 3.0 - py, py - 14.0)
        head = max(py - 21.0, abs(px - 14.0) - (21.0 - py) * 0.9, 12.0 - py)
        bar = max(abs(px - 14.0) - 10.0, abs(py - 24.5) - 1.5)
        d = min(shaft, head, bar)
        return OCHRE + (min(1.0, max(0.0, 0.5 - d)),)

    c.fill(shape)
    c.png(os.path.join(OUT, "arrow.png"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    paper()
    track()
    arrow()
