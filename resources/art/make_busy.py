#!/usr/bin/env python3
"""Draws the busy pane's spinner into busy/ beside this script: twelve dabs round a ring, fading
towards the tail so a turn reads as motion. Run it after changing the drawing; the build uses the PNG.

    python3 resources/art/make_busy.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_controls import CREAM, OCHRE  # noqa: E402
from pngart import Canvas, mix  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "busy")

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    size = 24
    c = Canvas(size, size)
    centre = (size - 1) / 2.0
    for i in range(12):
        a = 2.0 * math.pi * i / 12.0
        t = i / 11.0
        c.dab(centre + 8.0 * math.sin(a), centre - 8.0 * math.cos(a), 2.2, mix(CREAM, OCHRE, t), 0.25 + 0.75 * t, 0.8)
    c.png(os.path.join(OUT, "spinner.png"))
