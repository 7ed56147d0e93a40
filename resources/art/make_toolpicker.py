#!/usr/bin/env python3
"""Draws the tool picker's pictures into toolpicker/ beside this script: one button per slot (a
rounded tile with a short stroke in the manner of its tool; the four empty slots are bare tiles),
the preview's shape (its alpha masks the sample stroke), the two step buttons and the tab. Run it
after changing the drawing; the build uses the PNGs.

    python3 resources/art/make_toolpicker.py
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_controls import CREAM, INK, MIST, OCHRE, SLATE, STEEL  # noqa: E402
from pngart import Canvas, mix, rgb, rounded_box_coverage, seeded, swell  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "toolpicker")
TILE = 34

# Slot -> (file, colour, radius along the stroke, hardness); None: an empty slot.
SLOTS = [
    ("oil.png", rgb(0xC04828), swell(2.0, 5.0), 0.7),
    ("pencil.png", rgb(0x202020), swell(0.8, 1.3), 0.9),
    ("knife.png", rgb(0x3070B0), lambda t: 4.5, 0.95),
    None,
    # Chalk in a colour of its own: white chalk vanishes on the light tile.
    ("chalk.png", rgb(0x7A4FB0), swell(2.0, 3.5), 0.2),
    None,
    None,
    None,
    ("sampler.png", OCHRE, lambda t: 0.0, 0.5),
    ("pen.png", INK, swell(0.8, 2.2), 0.95),
    ("crayon.png", rgb(0x40A050), swell(1.8, 2.6), 0.4),
    ("eraser.png", rgb(0xE8A0B0), lambda t: 4.0, 0.9),
]


def tile():
    c = Canvas(TILE, TILE)
    outer = rounded_box_coverage(TILE, TILE, 6.0)
    c.fill(lambda x, y: mix(STEEL, SLATE, y / (TILE - 1.0)) + (outer(x, y),))
    inner = rounded_box_coverage(TILE - 4, TILE - 4, 4.0)
    c.fill(lambda x, y: mix(CREAM, MIST, y / (TILE - 1.0)) + (inner(x - 2, y - 2) if 1 < x < TILE - 2 and 1 < y < TILE - 2 else 0.0,))
    return c


def slot(index, entry):
    c = tile()
    if entry is None:
        c.png(os.path.join(OUT, "empty%d.png" % index))
        return
    name, colour, widths, hardness = entry
    if name == "sampler.png":
        # A drop of colour under a dropper's tip.
        c.dab(17, 21, 6.0, colour, 1.0, 0.8)
        c.stroke(((24, 6), (22, 9), (20, 12), (18, 15)), lambda t: 1.4, INK, 1.0, seeded(index), 0.0, 0.9)
    else:
        c.stroke(((7, 26), (12, 10), (22, 24), (27, 8)), widths, colour, 0.95, seeded(index), 0.05, hardness)
    c.png(os.path.join(OUT, name))


def preview():
    w, h = 90, 130
    c = Canvas(w, h)
    cover = rounded_box_coverage(w, h, 8.0)
    c.fill(lambda x, y: (1.0, 1.0, 1.0, cover(x, y)))
    c.png(os.path.join(OUT, "preview.png"))


def step(name, plus):
    w, h = 24, 20
    c = Canvas(w, h)
    cover = rounded_box_coverage(w, h, 5.0)
    c.fill(lambda x, y: mix(STEEL, SLATE, y / (h - 1.0)) + (cover(x, y),))
    for x in range(7, 17):
        c.blend(x, 9, CREAM, 1.0)
        c.blend(x, 10, CREAM, 1.0)
    if plus:
        for y in range(5, 15):
            c.blend(11, y, CREAM, 1.0)
            c.blend(12, y, CREAM, 1.0)
    c.png(os.path.join(OUT, name))


def tab():
    w = 22
    c = Canvas(w, w)
    cover = rounded_box_coverage(w, w, 6.0)
    c.fill(lambda x, y: mix(OCHRE, STEEL, y / (w - 1.0)) + (cover(x, y),))
    c.png(os.path.join(OUT, "tab.png"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for i, entry in enumerate(SLOTS):
        slot(i, entry)
    preview()
    step("larger.png", True)
    step("smaller.png", False)
    tab()
