#!/usr/bin/env python3
"""Draws the desktop icons (icons/<n>.png for the usual theme sizes) from the same drawing as the
program's window icon (art/make_art.py, resource 130), so the menu entry and the window look alike.
Run it after changing the icon's drawing; the install step copies the PNG files it writes.

    python3 resources/desktop/make_icons.py
"""

import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "art"))

from make_art import draw_icon  # noqa: E402

SIZES = (16, 32, 48, 64, 128, 256)


def main():
    folder = os.path.join(HERE, "icons")
    os.makedirs(folder, exist_ok=True)
    for size in SIZES:
        draw_icon(size).png(os.path.join(folder, "%d.png" % size))


if __name__ == "__main__":
    main()
