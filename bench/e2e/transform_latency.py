#!/usr/bin/env python3
"""A layer transform drag on a dense 4000x3000 painting at window fit, in a 1920x1080 window (targets:
frame gap and pointer-to-screen median 50 ms or less, the exact preview 300 ms or less after the
pointer comes to rest with the button still held, and no busy wait while it rests).

Writes the painting with tz-dense-painting, starts the program on it on a private 1920x1080 X server
with the widget map switched on (the painting opens fitted into the window), opens the transform panel
(Edit > Transform layer) and drags on the canvas through the X server's test extension, stamping each move with
the monotonic clock once the server has it; then holds the pointer still with the button down. The
program appends a "frame" line to its map's .frames file for every frame it shows, stamped with the
same clock and carrying the pointer position it last read: a move counts as shown by the first frame
drawn from that position or a later one. The frame gap is the time between frames while the pointer
moves. The drag's frames are rough; the exact preview is the first frame after the one that showed
the last move. The program's processor time over the last second of the rest tells whether it waits
or polls. With zoom-ins, the panel's + key is pressed that many times before the drag, so that the
view shows only part of the painting: the exact preview is then the part in view first.

The screen's own frames are counted too, from the X server's damage reports (see ScreenFrames). With
--unmapped the program runs as a painter runs it, without the widget map, and these are the only
frames there are: the painting counts as open once the program has used no processor time and shown
nothing for two seconds, the panel opens from the Edit menu at the places the map gives them in this
window, the drag goes across the window's middle, and the exact preview is the last frame while the
pointer rests, when it came at least the panel's rest after the frame before it. Either way the
program's processor time and the pages it faulted in while the pointer rested are told: the exact
preview's own cost, whatever else the machine is doing.

Usage: transform_latency.py [--unmapped] <path to tintora> <path to tz-dense-painting> [moves]
       [ms between moves] [zoom-ins]
"""
import os
import statistics
import subprocess
import sys
import time

from xsession import (Pointer, ScreenFrames, frames, idle_lines, latencies, now_us, percentile, program_session,
                      wait_for, widget, widgets)

HOLD_SECONDS = 2.0
# The panel waits this long after the last drag step before it makes the preview exact.
REST_MS = 60
SCREEN = (0, 0, 1920, 1080)
# Without the map: the Edit menu's title and its "Transform layer..." row, as the map places them.
EDIT_TITLE = (664, 14)
TRANSFORM_ROW = (747, 178)


def process_counts(pid):
    """The process's processor seconds (user and system) and its minor page faults so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"), int(fields[7])


def cpu_seconds(pid):
    return process_counts(pid)[0]


def quiet_program(pid, screen, seconds=2.0):
    """True when the program used almost no processor time and the screen showed nothing for seconds."""
    cpu, shown = cpu_seconds(pid), len(screen.frames())
    time.sleep(seconds)
    return cpu_seconds(pid) - cpu < 0.02 * seconds and len(screen.frames()) == shown


def main():
    args = [a for a in sys.argv[1:] if a != "--unmapped"]
    mapped = len(args) == len(sys.argv) - 1
    if len(args) < 2:
        raise SystemExit(__doc__)
    program = os.path.abspath(args[0])
    maker = os.path.abspath(args[1])
    moves = int(args[2]) if len(args) > 2 else 120
    interval = (float(args[3]) if len(args) > 3 else 16.0) / 1000.0
    zoom_ins = int(args[4]) if len(args) > 4 else 0

    def painting(work):
        path = os.path.join(work, "dense.tzp")
        subprocess.run([maker, path], check=True)
        return [path]

    with program_session(program, prepare=painting, mapped=mapped) as (display, map_path, app, _):
        screen = ScreenFrames(display)
        pointer = Pointer(display)
        if mapped:
            x, y, w, h = wait_for(lambda: idle_lines(map_path) and widget(map_path, 5), 180, "the canvas")
            print(f"canvas view {w}x{h} at {x},{y}")
        else:
            # The canvas view fills the window but for the menu bar; its middle is the window's.
            x, y, w, h = SCREEN
            print("unmapped: the program runs without the widget map")
        cx, cy = x + w // 2, y + h // 2
        pointer.move(cx, cy)
        if mapped:
            # The painting has opened once the program has gone quiet and stayed so for two seconds.
            def settled():
                count = len(idle_lines(map_path))
                time.sleep(2.0)
                return count == len(idle_lines(map_path))
            wait_for(settled, 120, "the program to go quiet with the painting")
            quiet = len(idle_lines(map_path))
            # Edit (the menu bar's second title), then its "Transform layer..." row (the sixth).
            titles = sorted(wait_for(lambda: widgets(map_path, 8022), 30, "the menu bar"))
            tx, ty, tw, th = titles[1]
            pointer.click(tx + tw // 2, ty + th // 2)
            rows = wait_for(lambda: len(widgets(map_path, 6010)) >= 6 and widgets(map_path, 6010), 30,
                            "the Edit menu")
            rx, ry, rw, rh = sorted(rows, key=lambda r: r[1])[5]
            time.sleep(0.3)
            pointer.click(rx + rw // 2, ry + rh // 2)
            wait_for(lambda: widget(map_path, 53200), 30, "the transform panel")
            wait_for(lambda: len(idle_lines(map_path)) > quiet, 30, "the program to go quiet with the panel open")
        else:
            wait_for(lambda: screen.frames() and quiet_program(app.pid, screen), 180,
                     "the program to go quiet with the painting")
            # The same menu rows as above, where the widget map puts them in this window.
            pointer.click(*EDIT_TITLE)
            time.sleep(1.0)
            pointer.click(*TRANSFORM_ROW)
            time.sleep(1.0)
            wait_for(lambda: quiet_program(app.pid, screen, 1.0), 30, "the program to go quiet with the panel open")
        time.sleep(0.5)
        for _ in range(zoom_ins):
            pointer.keys(["Shift_L", "plus"], True)
            pointer.keys(["plus", "Shift_L"], False)
            time.sleep(0.5)
        if zoom_ins:
            time.sleep(1.0)
            print(f"zoomed in {zoom_ins} times")

        # The drag: to and fro along a wide path across the canvas's middle, then held still.
        before = len(frames(map_path)) if mapped else 0
        pointer.button(True)
        pressed = now_us()
        time.sleep(0.3)
        sent = []
        span = min(w // 3, 600)
        for i in range(1, moves + 1):
            phase = i % 80
            offset = phase if phase < 40 else 80 - phase
            px, py = cx - span // 2 + offset * span // 40, cy + (i % 7)
            pointer.move(px, py)
            sent.append((now_us(), px, py))
            time.sleep(interval)
        rest = sent[-1][0]
        at_rest = process_counts(app.pid)
        time.sleep(HOLD_SECONDS - 1.0)
        cpu_before = cpu_seconds(app.pid)
        time.sleep(1.0)
        cpu_held = cpu_seconds(app.pid) - cpu_before
        released = now_us()
        at_release = process_counts(app.pid)
        print(f"while the pointer rested: {at_release[0] - at_rest[0]:.2f} s of processor time, "
              f"{at_release[1] - at_rest[1]} pages faulted in")
        pointer.button(False)
        time.sleep(1.0)

        # The screen's frames: the press's first, and the last while the pointer rested when it came a
        # rest after the one before it (the frame that showed the last move).
        seen = [t for t in screen.frames() if t >= pressed]
        held = [t for t in seen if rest < t < released]
        seen_exact = held[-1] if len(held) >= 2 and held[-1] - held[-2] >= REST_MS * 1000 else None
        print(f"screen: first frame after the press {(seen[0] - pressed) / 1000.0:.0f} ms" if seen else
              "screen: no frame after the press")
        if seen_exact is not None:
            print(f"screen: exact preview {(seen_exact - rest) / 1000.0:.0f} ms after the pointer came to rest")
        else:
            print(f"screen: exact preview: none while the button was held ({len(held)} frames)")
        if not mapped:
            print(f"processor time over the last second of the rest: {cpu_held * 100:.0f} % of a core")
            return

        shown = frames(map_path)[before:]
        result = latencies(sent, shown)
        if not result:
            raise SystemExit("no frame showed the drag's moves")
        last = sent[-1][1:]
        first = next((t for t, _, _ in shown if t >= pressed), None)
        last_shown = next((t for t, px, py in shown if (px, py) == last and t >= rest), None)
        during = [t for t, _, _ in shown if sent[0][0] <= t <= (last_shown or rest)]
        gaps = [(b - a) / 1000.0 for a, b in zip(during, during[1:])]
        exact = next((t for t, _, _ in shown if last_shown is not None and t > last_shown), None)

        print(f"moves {len(sent)} every {interval * 1000:.0f} ms, shown {len(result)}, frames during the drag "
              f"{len(during)}")
        if first is not None:
            print(f"first frame after the press: {(first - pressed) / 1000.0:.0f} ms")
        if gaps:
            print(f"frame gap: median {statistics.median(gaps):.1f} ms, 95th {percentile(gaps, 0.95):.1f} ms, "
                  f"max {max(gaps):.1f} ms (target <= 50 ms)")
        print(f"pointer to screen: median {statistics.median(result):.1f} ms, 95th {percentile(result, 0.95):.1f} ms, "
              f"max {max(result):.1f} ms (target median <= 50 ms)")
        if exact is not None and exact - rest <= HOLD_SECONDS * 1e6:
            print(f"exact preview: {(exact - rest) / 1000.0:.0f} ms after the pointer came to rest (target <= 300 ms)")
        elif zoom_ins:
            print("exact preview: no frame after the last move's: a view at a zoom above 1/2 shows each drag step "
                  "exact where it looks")
        else:
            print(f"exact preview: none while the button was held ({HOLD_SECONDS:.1f} s)")
        print(f"processor time over the last second of the rest: {cpu_held * 100:.0f} % of a core")


if __name__ == "__main__":
    main()
