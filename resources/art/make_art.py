#!/usr/bin/env python3
"""Draws the program's icon (icon.png, 64 x 64; and icons/icon-<size>.png at the desktop's usual sizes
16 to 256) and splash picture (splash.png, 480 x 300) into this folder. Run it after changing the
drawing; the build uses the PNG files it writes.

    python3 resources/art/make_art.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngart import Canvas, mix, rgb, rounded_box_coverage, seeded, swell  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

NIGHT = rgb(0x1E2640)
PLUM = rgb(0x3A2D52)
OCHRE = rgb(0xE0A030)
VERMILION = rgb(0xD2492A)
TEAL = rgb(0x2A9D8F)
CREAM = rgb(0xF1E3C8)
SKY = rgb(0x3A6EA5)


def icon(size, path):
    """The icon at one size: the drawing is laid out on 64 pixels and scaled, with strokes kept at
    least a pixel wide so the small sizes still show them."""
    k = size / 64.0

    def at(points):
        return tuple((x * k, y * k) for x, y in points)

    def width(thin, thick):
        return swell(max(thin * k, 0.8), max(thick * k, 1.6))

    c = Canvas(size, size)
    # A dark tile lit from the top left, a warm stroke across it and a drop of teal.
    c.fill(lambda x, y: mix(SKY, PLUM, min(1.0, (x + y) / (2.0 * size) * 1.3)) + (1.0,))
    rng = seeded(130)
    c.stroke(at(((10, 52), (20, 30), (40, 44), (55, 12))), width(2.5, 8.0), OCHRE, 0.55, rng)
    c.stroke(at(((14, 50), (24, 34), (40, 42), (52, 16))), width(1.5, 4.5), VERMILION, 0.45, rng)
    c.dab(46 * k, 46 * k, max(7.0 * k, 1.5), TEAL, 0.95, 0.7)
    c.dab(44 * k, 44 * k, max(2.0 * k, 0.7), CREAM, 0.6, 0.2)
    c.clip(rounded_box_coverage(size, size, 14.0 * k))
    c.png(path)


# The program's icon (image 130) is the 64-pixel one; the desktop takes the set in icons/.
ICON_SIZES = (16, 32, 48, 64, 128, 256)


def splash():
    width, height = 480, 300
    c = Canvas(width, height)
    rng = seeded(108201)

    # Night-blue paper warming towards the bottom, with a little grain.
    def paper(x, y):
        base = mix(NIGHT, PLUM, y / (height - 1.0))
        glow = math.exp(-(((x - 350.0) / 170.0) ** 2 + ((y - 120.0) / 120.0) ** 2))
        lit = mix(base, OCHRE, 0.22 * glow)
        grain = rng.uniform(-0.012, 0.012)
        return tuple(min(1.0, max(0.0, v + grain)) for v in lit) + (1.0,)

    c.fill(paper)

    # Broad strokes on the right; the top left stays quiet for a provider's logo.
    strokes = [
        (((190, 250), (250, 120), (360, 200), (470, 60)), swell(6, 30), SKY, 0.10),
        (((220, 290), (300, 170), (380, 240), (480, 130)), swell(5, 26), TEAL, 0.12),
        (((250, 40), (320, 90), (380, 30), (470, 110)), swell(4, 20), OCHRE, 0.14),
        (((230, 180), (300, 90), (400, 150), (460, 40)), swell(3, 16), VERMILION, 0.15),
        (((300, 230), (350, 180), (420, 210), (475, 170)), swell(3, 12), CREAM, 0.13),
        (((330, 140), (360, 110), (410, 130), (440, 90)), swell(2, 8), CREAM, 0.2),
    ]
    for points, widths, colour, opacity in strokes:
        c.stroke(points, widths, colour, opacity, rng)
    for cx, cy, r, colour in [(410, 70, 9, OCHRE), (438, 190, 6, VERMILION), (300, 120, 5, TEAL)]:
        c.dab(cx, cy, r, colour, 0.8, 0.6)

    # A shaded band along the bottom where the name and the credit line stand.
    c.fill(lambda x, y: (0.0, 0.0, 0.0, 0.5 * min(1.0, max(0.0, (y - 205.0) / 30.0))))
    c.png(os.path.join(HERE, "splash.png"))


if __name__ == "__main__":
    icon(64, os.path.join(HERE, "icon.png"))
    os.makedirs(os.path.join(HERE, "icons"), exist_ok=True)
    for side in ICON_SIZES:
        icon(side, os.path.join(HERE, "icons", "icon-%d.png" % side))
    splash()
