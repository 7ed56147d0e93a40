#!/usr/bin/env python3
"""Draws the plain pictures of the progress pane into prompts/ beside this script: the bar's groove
(track.png) and the bar itself (bar.png), both drawn three-sliced across their widgets. Run it after
changing the drawing; the build uses the PNGs.

    python3 resources/art/make_prompts.py
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_controls import CREAM, INK, MIST, OCHRE, SLATE, box  # noqa: E402
from pngart import mix  # noqa: E402

import make_controls  # noqa: E402

make_controls.OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "prompts")

if __name__ == "__main__":
    os.makedirs(make_controls.OUT, exist_ok=True)
    box(24, 16, 7.0, mix(SLATE, INK, 0.5), mix(SLATE, MIST, 0.2), INK, "track.png")
    box(16, 10, 4.5, mix(OCHRE, CREAM, 0.35), OCHRE, mix(OCHRE, SLATE, 0.5), "bar.png")
