#!/usr/bin/env python3
"""Draws the colour picker's pictures into colourpicker/ beside this script: the panel, the arc's
canvas and the shape whose alpha cuts the quarter disc, the slider's rounded groove, the two
markers and the mode button. Run it after changing the drawing; the build uses the PNGs.

    python3 resources/art/make_colourpicker.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_controls import CREAM, INK, MIST, SLATE, STEEL  # noqa: E402
from pngart import Canvas, mix, rounded_box_coverage  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "colourpicker")

PANEL = 160
ARC = 112
SLIDER_W = 14


def panel():
    """The panel: a slate sheet whose bottom-right corner is rounded, for it hangs in the window's
    top-left corner."""
    c = Canvas(PANEL, PANEL)
    cover = rounded_box_coverage(PANEL, PANEL, 18)
    c.fill(lambda x, y: (*mix(SLATE, STEEL, y / PANEL), cover(x, y)))
    return c


def arc_shape():
    """The quarter disc around the bottom-right pixel, its rim smoothed over one pixel."""
    c = Canvas(ARC, ARC)

    def at(x, y):
        d = math.hypot(ARC - 1 - x, ARC - 1 - y)
        return (1.0, 1.0, 1.0, min(1.0, max(0.0, ARC - d)))

    c.fill(at)
    return c


def slider():
    c = Canvas(SLIDER_W, ARC)
    cover = rounded_box_coverage(SLIDER_W, ARC, 5)
    c.fill(lambda x, y: (1.0, 1.0, 1.0, cover(x, y)))
    return c


def ring(size, colour):
    c = Canvas(size, size)
    centre = size / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - centre, y + 0.5 - centre)
            outer = min(1.0, max(0.0, centre - d))
            inner = min(1.0, max(0.0, d - (centre - 2.0)))
            c.blend(x, y, colour, outer * inner)
    return c


def slider_marker():
    c = Canvas(SLIDER_W + 8, 5)
    cover = rounded_box_coverage(SLIDER_W + 8, 5, 2)
    c.fill(lambda x, y: (*CREAM, cover(x, y) * (1.0 if y in (0, 4) or x < 3 or x > SLIDER_W + 4 else 0.0)))
    return c


def mode_button():
    """A small disc with a triangle pointing down: the menu of modes."""
    c = Canvas(18, 18)
    c.dab(9.0, 9.0, 8.5, MIST, 1.0, 0.85)
    for y in range(6, 12):
        half = (12 - y) * 0.75
        for x in range(18):
            cover = min(1.0, max(0.0, half - abs(x + 0.5 - 9.0) + 0.5))
            c.blend(x, y, INK, cover)
    return c


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    panel().png(os.path.join(OUT, "panel.png"))
    Canvas(ARC, ARC).png(os.path.join(OUT, "arc.png"))
    arc_shape().png(os.path.join(OUT, "arcshape.png"))
    slider().png(os.path.join(OUT, "slider.png"))
    ring(11, CREAM).png(os.path.join(OUT, "arcmarker.png"))
    slider_marker().png(os.path.join(OUT, "slidermarker.png"))
    mode_button().png(os.path.join(OUT, "modebutton.png"))
