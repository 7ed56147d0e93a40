#!/usr/bin/env python3
"""Pointer move to pixels on screen during a stroke, in a 1920x1080 window (target: 8 ms or less).

Starts the program on a private 1920x1080 X server with the widget map switched on, presses the
button on the canvas and moves the pointer through the X server's test extension, stamping each move
with the monotonic clock once the server has it. The program appends a "frame" line to its map's
.frames file for every frame it shows, stamped with the same clock and carrying the pointer position
it last read. A move counts as shown by the first frame that was drawn from that position or a later
one; its latency is that frame's time less the move's.

Usage: stroke_latency.py <path to tintora> [moves] [milliseconds between moves]
"""
import os
import statistics
import sys
import time

from xsession import Pointer, frames, idle_lines, latencies, now_us, percentile, program_session, wait_for, widget


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    program = os.path.abspath(sys.argv[1])
    moves = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    interval = (float(sys.argv[3]) if len(sys.argv) > 3 else 8.0) / 1000.0
    with program_session(program) as (display, map_path, _, _):
        canvas = wait_for(lambda: idle_lines(map_path) and widget(map_path, 5), 120, "the canvas")
        x, y, w, h = canvas
        print(f"canvas {w}x{h} at {x},{y}")
        pointer = Pointer(display)

        # The stroke: a diagonal run of distinct points across the canvas's middle.
        x0, y0 = x + w // 2 - 2 * moves, y + h // 2 - moves // 2
        x0 = max(x0, x + 10)
        pointer.move(x0, y0)
        time.sleep(0.5)
        pointer.button(True)
        time.sleep(0.3)
        sent = []
        for i in range(1, moves + 1):
            px, py = x0 + 4 * i, y0 + i // 2
            pointer.move(px, py)
            sent.append((now_us(), px, py))
            time.sleep(interval)
        time.sleep(0.2)
        pointer.button(False)
        time.sleep(0.5)

        shown = frames(map_path)
        result = latencies(sent, shown)
        if not result:
            raise SystemExit("no frame showed the stroke's moves")
        result.sort()
        print(f"moves {len(sent)}, shown {len(result)}, frames during the run {len(shown)}")
        print(f"pointer to screen: median {statistics.median(result):.2f} ms, 95th {percentile(result, 0.95):.2f} ms, "
              f"max {result[-1]:.2f} ms (target <= 8 ms)")


if __name__ == "__main__":
    main()
