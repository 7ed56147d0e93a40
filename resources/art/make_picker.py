#!/usr/bin/env python3
"""Draws the stencil picker's pictures into picker/ beside this script: the folder list's scroll track
(three-sliced upright), a collection row and the selection mark behind a chosen one, the frame of a cell and the
thumbnail of the built-in ruler (its bar with tick marks). The item track and the thumbs use the
swatch floater's and the layer stack's pictures. Run it after changing the drawing; the build uses the
PNGs.

    python3 resources/art/make_picker.py
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngart import CREAM, INK, MIST, OCHRE, STEEL, Canvas, rounded_box_coverage  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "picker")


def box(width, height, radius, colour, opacity=1.0):
    c = Canvas(width, height)
    cover = rounded_box_coverage(width, height, radius)
    c.fill(lambda x, y: (colour[0], colour[1], colour[2], opacity * cover(x, y)))
    return c


def ruler(width, height):
    """A cream bar on its side with ink tick marks along its upper edge, every fourth one longer."""
    c = box(width, height, 3.0, CREAM)
    for i, x in enumerate(range(4, width - 3, 4)):
        length = height // 2 if i % 4 == 0 else height // 4
        for y in range(1, 1 + length):
            c.blend(x, y, INK, 0.9)
    return c


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    box(6, 30, 3.0, INK, 0.45).png(os.path.join(OUT, "foldertrack.png"))
    box(140, 28, 6.0, MIST, 0.9).png(os.path.join(OUT, "row.png"))
    box(140, 28, 6.0, OCHRE).png(os.path.join(OUT, "mark.png"))
    box(84, 88, 7.0, STEEL, 0.35).png(os.path.join(OUT, "cell.png"))
    ruler(72, 22).png(os.path.join(OUT, "ruler.png"))
