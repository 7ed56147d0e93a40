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
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    raise SystemExit(f"timed out waiting for {what}")


def idle_lines(path):
    try:
        with open(path + ".idle") as f:
            return [line.split() for line in f if line.startswith("idle ")]
    except FileNotFoundError:
        return []


def widget(path, wanted):
    try:
        with open(path) as f:
            for line in f:
                p = line.split()
                if len(p) == 7 and p[0] == "widget" and p[1] == str(wanted) and p[2] == "1":
                    return tuple(int(v) for v in p[3:])
    except FileNotFoundError:
        pass
    return None


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    program = os.path.abspath(sys.argv[1])
    moves = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    interval = (float(sys.argv[3]) if len(sys.argv) > 3 else 8.0) / 1000.0
    work = tempfile.mkdtemp(prefix="tz-latency-")
    xvfb = app = None
    try:
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            display = ":" + f.readline().strip()
        map_path = os.path.join(work, "widgets.map")
        env = dict(os.environ)
        env.pop("SDL_VIDEODRIVER", None)
        env.update(DISPLAY=display, HOME=os.path.join(work, "home"), XDG_DATA_HOME=os.path.join(work, "data"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_CACHE_HOME=os.path.join(work, "cache"),
                   SDL_AUDIODRIVER="dummy", TINTORA_MESSAGE_BOXES="stderr", TINTORA_MESSAGE_BOX_ANSWER="no",
                   TINTORA_E2E_MAP=map_path, ASAN_OPTIONS="detect_leaks=0")
        for d in ("home", "data", "config", "cache"):
            os.makedirs(os.path.join(work, d))
        log = open(os.path.join(work, "out.log"), "w")
        app = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)

        canvas = wait_for(lambda: idle_lines(map_path) and widget(map_path, 5), 120, "the canvas")
        x, y, w, h = canvas
        print(f"canvas {w}x{h} at {x},{y}")

        xlib = ctypes.CDLL("libX11.so.6")
        xtest = ctypes.CDLL("libXtst.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        dpy = xlib.XOpenDisplay(display.encode())
        if not dpy:
            raise SystemExit("cannot open the X display")

        # The stroke: a diagonal run of distinct points across the canvas's middle.
        x0, y0 = x + w // 2 - 2 * moves, y + h // 2 - moves // 2
        x0 = max(x0, x + 10)
        xtest.XTestFakeMotionEvent(dpy, -1, x0, y0, 0)
        xlib.XSync(dpy, 0)
        time.sleep(0.5)
        xtest.XTestFakeButtonEvent(dpy, 1, 1, 0)
        xlib.XSync(dpy, 0)
        time.sleep(0.3)
        sent = []
        for i in range(1, moves + 1):
            px, py = x0 + 4 * i, y0 + i // 2
            xtest.XTestFakeMotionEvent(dpy, -1, px, py, 0)
            xlib.XSync(dpy, 0)
            sent.append((time.monotonic_ns() // 1000, px, py))
            time.sleep(interval)
        time.sleep(0.2)
        xtest.XTestFakeButtonEvent(dpy, 1, 0, 0)
        xlib.XSync(dpy, 0)
        time.sleep(0.5)

        index = {(px, py): i for i, (_, px, py) in enumerate(sent)}
        frames = []
        with open(map_path + ".frames") as f:
            for line in f:
                p = line.split()
                if len(p) == 4 and p[0] == "frame":
                    frames.append((int(p[1]), index.get((int(p[2]), int(p[3])), -1)))
        latencies = []
        for i, (t, _, _) in enumerate(sent):
            shown = next((ft for ft, j in frames if ft >= t and j >= i), None)
            if shown is not None:
                latencies.append((shown - t) / 1000.0)
        if not latencies:
            raise SystemExit("no frame showed the stroke's moves")
        latencies.sort()
        p95 = latencies[min(len(latencies) - 1, int(len(latencies) * 0.95))]
        print(f"moves {len(sent)}, shown {len(latencies)}, frames during the run {len(frames)}")
        print(f"pointer to screen: median {statistics.median(latencies):.2f} ms, 95th {p95:.2f} ms, "
              f"max {latencies[-1]:.2f} ms (target <= 8 ms)")
    finally:
        for p in (app, xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
