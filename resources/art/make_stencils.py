#!/usr/bin/env python3
"""Draws the stencils' pictures into stencils/ beside this script: the pivot handle, a pin whose point
marks the pivot a stencil turns and scales about, and the end mark laid across each end of a ruler.
Run it after changing the drawing; the build uses the PNGs.

    python3 resources/art/make_stencils.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngart import INK, OCHRE, SLATE, Canvas, mix  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stencils")
# The handle's point: the pixel the stencil code places on the pivot.
PIN = (4, 44)
HEAD = (15.0, 11.0)
HEAD_RADIUS = 7.0


def coverage(distance, half_width):
    """Anti-aliased coverage of a pixel whose centre lies distance from a shape's middle line."""
    return max(0.0, min(1.0, half_width + 0.5 - distance))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def pivot_handle():
    c = Canvas(24, 48)
    tip = (PIN[0] + 0.5, PIN[1] + 0.5)
    for y in range(c.height):
        for x in range(c.width):
            px, py = x + 0.5, y + 0.5
            # The needle, thin at the point and wider toward the head.
            d = segment_distance(px, py, tip[0], tip[1], HEAD[0], HEAD[1])
            along = 1.0 - min(1.0, math.hypot(px - tip[0], py - tip[1]) / 36.0)
            c.blend(x, y, SLATE, coverage(d, 0.6 + 0.8 * (1.0 - along)))
            # The head: a dark rim round a warm disc with a light spot.
            r = math.hypot(px - HEAD[0], py - HEAD[1])
            c.blend(x, y, INK, coverage(r, HEAD_RADIUS))
            light = max(0.0, 1.0 - math.hypot(px - HEAD[0] + 2.0, py - HEAD[1] + 2.0) / HEAD_RADIUS)
            c.blend(x, y, mix(OCHRE, (1.0, 1.0, 1.0), 0.5 * light), coverage(r, HEAD_RADIUS - 1.4))
    # The point itself stays fully opaque so that it can be seen and grabbed.
    c.blend(PIN[0], PIN[1], INK, 1.0)
    return c


def end_mark():
    """A double groove across the bar; the x axis of the picture runs across the ruler."""
    c = Canvas(40, 6)
    for y in range(c.height):
        for x in range(c.width):
            fade = min(1.0, (x + 0.5) / 6.0, (c.width - x - 0.5) / 6.0)
            for line in (1.5, 4.5):
                c.blend(x, y, INK, 0.7 * fade * coverage(abs(y + 0.5 - line), 0.45))
    return c


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    pivot_handle().png(os.path.join(OUT, "pivot.png"))
    end_mark().png(os.path.join(OUT, "endmark.png"))
