#!/usr/bin/env python3
"""Draws the pictures of the tool controls pane and the toolbox into toolbox/ beside this script: the
tool controls' right end caps (controls-top.png, controls-bottom.png; the bottom cap's top row and the
top cap's left column are stretched over the rest of the pane) and its tab grip (controls-tab.png);
the toolbox's background ends and middle (box-left.png, box-right.png, box-middle.png), its tab
(box-tab.png), the navigation buttons' well (nav-back.png), the move, zoom and rotate icons
(nav-move.png, nav-zoom.png, nav-rotate.png), the divider (divider.png), the stencil and tracing
icons (feature-stencil.png, feature-tracing.png) and the palette knife's three mode icons
(knife-blade.png, knife-edge.png, knife-smudge.png). Run it after changing the drawing; the build
uses the PNGs.

    python3 resources/art/make_toolbox.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngart import CREAM, INK, MIST, OCHRE, SLATE, STEEL, Canvas, mix, rgb, rounded_box_coverage  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "toolbox")

PANEL_TOP = rgb(0xE4E0D8)
PANEL_BOTTOM = rgb(0xC8C2B6)
EDGE = rgb(0x8A8478)


def save(c, name):
    c.png(os.path.join(OUT, name))


def panel(width, height, radius, corners, name):
    """A panel piece shaded top to bottom inside a one-pixel edge; corners names the rounded ones
    (a piece that continues past an edge is drawn as if the panel went on)."""
    reach_l = 0 if "l" in corners else radius + 2
    reach_r = 0 if "r" in corners else radius + 2
    reach_t = 0 if "t" in corners else radius + 2
    reach_b = 0 if "b" in corners else radius + 2
    full_w = width + reach_l + reach_r
    full_h = height + reach_t + reach_b
    outer = rounded_box_coverage(full_w, full_h, radius)
    inner = rounded_box_coverage(full_w - 2, full_h - 2, max(radius - 1.0, 0.5))
    c = Canvas(width, height)
    c.fill(lambda x, y: EDGE + (outer(x + reach_l, y + reach_t),))

    def body(x, y):
        fx, fy = x + reach_l - 1, y + reach_t - 1
        if fx < 0 or fy < 0 or fx >= full_w - 2 or fy >= full_h - 2:
            return PANEL_TOP + (0.0,)
        return mix(PANEL_TOP, PANEL_BOTTOM, (y + reach_t) / (full_h - 1.0)) + (inner(fx, fy),)

    c.fill(body)
    save(c, name)


def disc(c, cx, cy, r, colour, alpha=1.0):
    cov = lambda x, y: max(0.0, min(1.0, r - math.hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5))
    c.fill(lambda x, y: colour + (alpha * cov(x, y),))


def line(c, x0, y0, x1, y1, width, colour):
    """A round-capped line."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9

    def cov(x, y):
        px, py = x + 0.5 - x0, y + 0.5 - y0
        t = max(0.0, min(1.0, (px * dx + py * dy) / length2))
        d = math.hypot(px - t * dx, py - t * dy)
        return max(0.0, min(1.0, width / 2.0 - d + 0.5))

    c.fill(lambda x, y: colour + (cov(x, y),))


def ring(c, cx, cy, r, width, colour):
    cov = lambda x, y: max(0.0, min(1.0, width / 2.0 - abs(math.hypot(x + 0.5 - cx, y + 0.5 - cy) - r) + 0.5))
    c.fill(lambda x, y: colour + (cov(x, y),))


def icon(name, draw, size=32):
    c = Canvas(size, size)
    draw(c)
    save(c, name)


def move(c):
    line(c, 16, 5, 16, 27, 3, INK)
    line(c, 5, 16, 27, 16, 3, INK)
    for a, b, e, f in ((16, 4, 12, 9), (16, 4, 20, 9), (16, 28, 12, 23), (16, 28, 20, 23),
                       (4, 16, 9, 12), (4, 16, 9, 20), (28, 16, 23, 12), (28, 16, 23, 20)):
        line(c, a, b, e, f, 3, INK)


def zoom(c):
    ring(c, 13, 13, 8, 3, INK)
    line(c, 19, 19, 27, 27, 4, INK)


def rotate(c):
    steps = 40
    for i in range(steps):
        a0 = math.pi * (0.25 + 1.5 * i / steps)
        a1 = math.pi * (0.25 + 1.5 * (i + 1) / steps)
        line(c, 16 + 10 * math.cos(a0), 16 + 10 * math.sin(a0), 16 + 10 * math.cos(a1), 16 + 10 * math.sin(a1), 3, INK)
    ex, ey = 16 + 10 * math.cos(math.pi * 1.75), 16 + 10 * math.sin(math.pi * 1.75)
    line(c, ex, ey, ex - 6, ey - 1, 3, INK)
    line(c, ex, ey, ex + 1, ey + 6, 3, INK)


def stencil(c):
    sheet = rounded_box_coverage(26, 22, 3.0)
    c.fill(lambda x, y: OCHRE + ((sheet(x - 3, y - 5) * 0.9) if 3 <= x < 29 and 5 <= y < 27 else 0.0,))
    disc(c, 12, 16, 5, PANEL_TOP)
    line(c, 19, 11, 25, 21, 3, PANEL_TOP)


def tracing(c):
    sheet = rounded_box_coverage(24, 24, 2.0)
    c.fill(lambda x, y: MIST + ((sheet(x - 4, y - 4) * 0.8) if 4 <= x < 28 and 4 <= y < 28 else 0.0,))
    line(c, 8, 22, 14, 12, 2, INK)
    line(c, 14, 12, 18, 18, 2, INK)
    line(c, 18, 18, 24, 9, 2, INK)


def blade(c):
    line(c, 6, 26, 24, 8, 6, STEEL)
    line(c, 24, 8, 27, 5, 3, INK)


def edge(c):
    line(c, 6, 26, 24, 8, 6, STEEL)
    line(c, 4, 24, 22, 6, 2, INK)


def smudge(c):
    for i in range(5):
        disc(c, 8 + i * 4, 20 - i * 2, 5 - i * 0.6, OCHRE, 0.5)
    line(c, 6, 26, 24, 8, 3, STEEL)


def main():
    os.makedirs(OUT, exist_ok=True)
    # The tool controls: caps 40 wide; the top cap rounds the upper right corner, the bottom cap the
    # lower right one; the tab is a grip of three ridges.
    panel(40, 46, 8.0, "rt", "controls-top.png")
    panel(40, 40, 8.0, "rb", "controls-bottom.png")
    grip = Canvas(12, 40)
    for i in range(3):
        line(grip, 3 + i * 3, 8, 3 + i * 3, 32, 1.2, EDGE)
    save(grip, "controls-tab.png")
    # The toolbox: 64 high, the ends round the bottom corners; its tab hangs under the middle.
    panel(16, 64, 8.0, "lb", "box-left.png")
    panel(16, 64, 8.0, "rb", "box-right.png")
    panel(8, 64, 8.0, "", "box-middle.png")
    tab = Canvas(40, 14)
    for i in range(2):
        line(tab, 10, 4 + i * 4, 30, 4 + i * 4, 1.2, EDGE)
    save(tab, "box-tab.png")
    well = Canvas(36, 36)
    cov = rounded_box_coverage(36, 36, 7.0)
    well.fill(lambda x, y: mix(PANEL_BOTTOM, PANEL_TOP, y / 35.0) + (cov(x, y),))
    save(well, "nav-back.png")
    icon("nav-move.png", move, 36)
    icon("nav-zoom.png", zoom, 36)
    icon("nav-rotate.png", rotate, 36)
    divider = Canvas(2, 40)
    divider.fill(lambda x, y: (EDGE if x == 0 else CREAM) + (0.8,))
    save(divider, "divider.png")
    icon("feature-stencil.png", stencil)
    icon("feature-tracing.png", tracing)
    icon("knife-blade.png", blade)
    icon("knife-edge.png", edge)
    icon("knife-smudge.png", smudge)


if __name__ == "__main__":
    main()
