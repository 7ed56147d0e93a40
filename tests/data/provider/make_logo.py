#!/usr/bin/env python3
"""Draws the test provider's logo (logo.png, 310 x 55: twice as wide as the splash screen's logo box
allows, so the start-up must scale it) into this folder with the painting kit of resources/art.

    python3 tests/data/provider/make_logo.py
"""

import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "resources", "art"))

from pngart import Canvas, rgb, rounded_box_coverage  # noqa: E402


def logo():
    width, height = 310, 55
    c = Canvas(width, height)
    c.fill(lambda x, y: rgb(0xF4F1EA) + (1.0,))
    # Three overlapping discs as the mark, then two bars standing for the provider's name.
    for cx, colour in [(28, 0x2A9D8F), (44, 0xE0A030), (60, 0xD2492A)]:
        c.dab(cx, 27.5, 16, rgb(colour), 0.85, 0.92)
    bar = rounded_box_coverage(200, 12, 6.0)
    c.fill(lambda x, y: rgb(0x1E2640) + (bar(x - 90, y - 14) if 90 <= x < 290 and 14 <= y < 26 else 0.0,))
    thin = rounded_box_coverage(140, 6, 3.0)
    c.fill(lambda x, y: rgb(0x3A6EA5) + (thin(x - 90, y - 33) if 90 <= x < 230 and 33 <= y < 39 else 0.0,))
    c.clip(rounded_box_coverage(width, height, 10.0))
    c.png(os.path.join(HERE, "logo.png"))


if __name__ == "__main__":
    logo()
