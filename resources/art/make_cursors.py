#!/usr/bin/env python3
"""Draws the main window's pointer images into cursors/ beside this script: crisp white shapes with a
one-pixel dark outline, so that each reads on light and dark paint alike. Run it after changing the
drawing; the build uses the PNGs. The hot spots stand with the widgets in system.res.txt.

    python3 resources/art/make_cursors.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngart import Canvas  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cursors")
SIZE = 24
WHITE = (1.0, 1.0, 1.0)
DARK = (0.08, 0.09, 0.12)


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit

    return inside


def segment(ax, ay, bx, by, half):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) <= half

    return inside


def ring(cx, cy, radius, half, start=0.0, sweep=360.0):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - radius) > half:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360.0
        return (a - start) % 360.0 <= sweep

    return inside


def disc(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) <= radius


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def arrow_head(tip_x, tip_y, dx, dy, length, width):
    """A triangle pointing along (dx, dy) with its tip at the tip point."""
    bx, by = tip_x - dx * length, tip_y - dy * length
    return polygon([(tip_x, tip_y), (bx - dy * width, by + dx * width), (bx + dy * width, by - dx * width)])


def double_arrow(horizontal):
    c = SIZE / 2.0
    if horizontal:
        return union(segment(4, c, SIZE - 4, c, 1.2), arrow_head(2, c, -1, 0, 5, 4), arrow_head(SIZE - 2, c, 1, 0, 5, 4))
    return union(segment(c, 4, c, SIZE - 4, 1.2), arrow_head(c, 2, 0, -1, 5, 4), arrow_head(c, SIZE - 2, 0, 1, 5, 4))


def pointer(scale):
    s = scale
    return polygon([(1, 1), (1, 1 + 16 * s), (1 + 4.5 * s, 1 + 12.5 * s), (1 + 7.5 * s, 1 + 19 * s),
                    (1 + 10 * s, 1 + 18 * s), (1 + 7 * s, 1 + 11.5 * s), (1 + 12 * s, 1 + 11.5 * s)])


def shapes():
    c = SIZE / 2.0
    return {
        30: pointer(0.8),
        31: union(segment(c, 1, c, c - 3, 0.8), segment(c, c + 3, c, SIZE - 1, 0.8),
                  segment(1, c, c - 3, c, 0.8), segment(c + 3, c, SIZE - 1, c, 0.8)),
        32: union(segment(c, 4, c, SIZE - 4, 0.9), segment(c - 4, 3, c + 4, 3, 0.9), segment(c - 4, SIZE - 3, c + 4, SIZE - 3, 0.9)),
        33: union(segment(c, 4, c, SIZE - 4, 1.5), segment(4, c, SIZE - 4, c, 1.5)),
        34: pointer(1.0),
        35: double_arrow(False),
        36: union(double_arrow(False), double_arrow(True)),
        37: union(ring(c, c, 7.5, 1.3, 300.0, 270.0), arrow_head(c + 7.5 * math.cos(math.radians(210)) + 1,
                                                            c + 7.5 * math.sin(math.radians(210)) + 4, 0.4, 1.0, 5, 4)),
        38: union(ring(9.5, 9.5, 6.5, 1.3), segment(14.5, 14.5, SIZE - 2, SIZE - 2, 1.8)),
        39: double_arrow(True),
        40: union(segment(2, SIZE - 2, 15, 9, 1.3), disc(17, 7, 4.0)),
        41: union(ring(c, c, 5.0, 0.9), disc(c, c, 1.0)),
        42: union(ring(c, c, 8.0, 1.4), segment(c - 5.5, c + 5.5, c + 5.5, c - 5.5, 1.4)),
    }


def draw(shape):
    fill = [[shape(x + 0.5, y + 0.5) for x in range(SIZE)] for y in range(SIZE)]
    c = Canvas(SIZE, SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            if fill[y][x]:
                c.blend(x, y, WHITE, 1.0)
                continue
            near = any(fill[j][i] for j in range(max(0, y - 1), min(SIZE, y + 2))
                       for i in range(max(0, x - 1), min(SIZE, x + 2)))
            if near:
                c.blend(x, y, DARK, 1.0)
    return c


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for cursor_id, shape in shapes().items():
        draw(shape).png(os.path.join(OUT, "cursor%d.png" % cursor_id))
