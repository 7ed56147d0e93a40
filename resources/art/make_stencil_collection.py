#!/usr/bin/env python3
"""Draws the stencils of the default stencil collection into stencil_collection/ beside this script.
A stencil image covers the canvas where it is dark: each picture is an opaque black shape on white,
anti-aliased by supersampling. The build copies the PNGs into the program folder's collection folder.
Run it after changing the drawing; the build uses the PNGs.

    python3 resources/art/make_stencil_collection.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngart import Canvas  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stencil_collection")
BLACK = (0.0, 0.0, 0.0)
WHITE = (1.0, 1.0, 1.0)
# Samples per pixel side.
SAMPLES = 4


def draw(width, height, inside):
    """White picture with black where inside(x, y) holds, the edge's coverage from SAMPLES^2 samples."""
    c = Canvas(width, height)
    step = 1.0 / SAMPLES
    for y in range(height):
        for x in range(width):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                        hits += 1
            c.blend(x, y, WHITE, 1.0)
            c.blend(x, y, BLACK, hits / (SAMPLES * SAMPLES))
    return c


def circle():
    return draw(200, 200, lambda x, y: math.hypot(x - 100.0, y - 100.0) <= 84.0)


def ellipse():
    return draw(260, 160, lambda x, y: ((x - 130.0) / 118.0) ** 2 + ((y - 80.0) / 66.0) ** 2 <= 1.0)


def star():
    points = []
    for i in range(10):
        r = 92.0 if i % 2 == 0 else 38.0
        a = -math.pi / 2 + i * math.pi / 5
        points.append((100.0 + r * math.cos(a), 104.0 + r * math.sin(a)))

    def inside(x, y):
        # Even-odd rule over the polygon's edges.
        hit = False
        for i in range(len(points)):
            (ax, ay), (bx, by) = points[i], points[i - 1]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit

    return draw(200, 200, inside)


def wave_edge():
    """A band whose upper edge waves: painting along it leaves a scalloped border."""
    return draw(320, 120, lambda x, y: y >= 48.0 + 22.0 * math.sin(x / 320.0 * 6.0 * math.pi))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    circle().png(os.path.join(OUT, "Circle.png"))
    ellipse().png(os.path.join(OUT, "Ellipse.png"))
    star().png(os.path.join(OUT, "Star.png"))
    wave_edge().png(os.path.join(OUT, "Wave Edge.png"))
