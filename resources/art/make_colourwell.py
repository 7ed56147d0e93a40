#!/usr/bin/env python3
"""Draws the pictures of the clean-brush control and the floating colour well into colourwell/ beside
this script. Run it after changing the drawing; the build uses the PNGs.

    python3 resources/art/make_colourwell.py

The clean brush: a tray (the pane's root), the swatch's base picture (a brush head in greys, 911) and
its tint mask (912), whose alpha says where and how strongly the cleaned colours show.
The colour well: a hue and lightness field, a grey ramp, a small palette and the close mark.
"""

import colorsys
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_controls import CREAM, MIST, SLATE, STEEL  # noqa: E402
from pngart import Canvas, mix, rgb, rounded_box_coverage, seeded, swell  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "colourwell")

SWATCH_W, SWATCH_H = 48, 28
TRAY_W, TRAY_H = 72, 40


def tray():
    c = Canvas(TRAY_W, TRAY_H)
    c.fill(lambda x, y: (*mix(STEEL, SLATE, y / (TRAY_H - 1)), 1.0))
    c.clip(rounded_box_coverage(TRAY_W, TRAY_H, 8.0))
    return c


def brush_base():
    """A flat brush lying across the swatch: light bristles, a metal ferrule at the left."""
    c = Canvas(SWATCH_W, SWATCH_H)
    rng = seeded(911)
    for i in range(9):
        y = 6 + i * 2
        c.stroke([(14, y), (24, y + 0.5), (36, y - 0.5), (46, y + (i - 4) * 0.4)], swell(0.8, 1.6),
                 mix(CREAM, MIST, rng.random() * 0.5), 0.9, rng)
    for x in range(2, 15):
        for y in range(7, 22):
            shade = 0.55 + 0.35 * math.sin(math.pi * (y - 7) / 14.0)
            c.blend(x, y, mix(SLATE, MIST, shade), 1.0)
    return c


def brush_tint():
    """Where the paint sits: strongest at the bristle tips, none on the ferrule."""
    c = Canvas(SWATCH_W, SWATCH_H)
    base = brush_base()
    for y in range(SWATCH_H):
        for x in range(SWATCH_W):
            a = base.px[y * SWATCH_W + x][3]
            if x < 16 or a <= 0.0:
                continue
            strength = min(1.0, (x - 16) / 24.0)
            c.blend(x, y, (1.0, 1.0, 1.0), a * strength)
    return c


def spectrum(w, h):
    """Hue across, from full lightness at the top through the pure hue to black at the bottom."""
    c = Canvas(w, h)

    def at(x, y):
        hue = x / (w - 1)
        t = y / (h - 1)
        light = 1.0 - t
        r, g, b = colorsys.hls_to_rgb(hue, light, 1.0)
        return (r, g, b, 1.0)

    c.fill(at)
    return c


def grey_ramp(w, h):
    c = Canvas(w, h)
    c.fill(lambda x, y: (x / (w - 1), x / (w - 1), x / (w - 1), 1.0))
    return c


PALETTE = [0xC0392B, 0xE67E22, 0xF1C40F, 0x27AE60, 0x16A085, 0x2980B9, 0x8E44AD,
           0x7F4F24, 0xD4A373, 0xFAEDCD, 0x2F4858, 0x6D597A, 0xB56576, 0xE56B6F]


def palette(w, h):
    """Two columns of seven chips, one colour each."""
    c = Canvas(w, h)
    cols, rows = 2, 7
    cw, ch = w // cols, h // rows
    for i, colour in enumerate(PALETTE):
        col, row = i % cols, i // cols
        for y in range(row * ch, (row + 1) * ch):
            for x in range(col * cw, (col + 1) * cw):
                c.blend(x, y, rgb(colour), 1.0)
    return c


def close_mark(size):
    c = Canvas(size, size)
    rng = seeded(100641)
    c.stroke([(4, 4), (7, 7), (9, 9), (12, 12)], lambda t: 1.2, CREAM, 1.0, rng, 0.0, 0.7)
    c.stroke([(12, 4), (9, 7), (7, 9), (4, 12)], lambda t: 1.2, CREAM, 1.0, rng, 0.0, 0.7)
    return c


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    tray().png(os.path.join(OUT, "tray.png"))
    brush_base().png(os.path.join(OUT, "brush-base.png"))
    brush_tint().png(os.path.join(OUT, "brush-tint.png"))
    spectrum(150, 80).png(os.path.join(OUT, "spectrum.png"))
    grey_ramp(150, 14).png(os.path.join(OUT, "greys.png"))
    palette(32, 98).png(os.path.join(OUT, "palette.png"))
    close_mark(16).png(os.path.join(OUT, "close.png"))
