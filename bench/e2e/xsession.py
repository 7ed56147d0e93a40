"""What the program measurements in this folder share: the program started on a private 1920x1080 X
server with the widget map switched on, the map's files read, and the pointer and keys driven through
the X server's test extension. The program appends a "frame <microseconds> <x> <y>" line to its map's
.frames file for every frame it shows, stamped with the monotonic clock, with the pointer position it
last read; a move stamped with the same clock once the server has it counts as shown by the first frame
drawn from that position or a later one.
"""
import contextlib
import ctypes
import os
import shutil
import subprocess
import tempfile
import threading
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
    """The screen rectangle (x, y, w, h) of the shown widget with that id, or None."""
    try:
        with open(path) as f:
            for line in f:
                p = line.split()
                if len(p) == 7 and p[0] == "widget" and p[1] == str(wanted) and p[2] == "1":
                    return tuple(int(v) for v in p[3:])
    except FileNotFoundError:
        pass
    return None


def widgets(path, wanted):
    """The screen rectangles of every shown widget with that id, in the map's order."""
    found = []
    try:
        with open(path) as f:
            for line in f:
                p = line.split()
                if len(p) == 7 and p[0] == "widget" and p[1] == str(wanted) and p[2] == "1":
                    found.append(tuple(int(v) for v in p[3:]))
    except FileNotFoundError:
        pass
    return found


def frames(path):
    """Every frame so far: (microseconds, pointer x, pointer y)."""
    shown = []
    try:
        with open(path + ".frames") as f:
            for line in f:
                p = line.split()
                if len(p) == 4 and p[0] == "frame":
                    shown.append((int(p[1]), int(p[2]), int(p[3])))
    except FileNotFoundError:
        pass
    return shown


def latencies(sent, shown):
    """For each move (microseconds, x, y) in sent, the milliseconds until the first frame of shown
    drawn from it or a later move; moves no frame showed are left out."""
    index = {(px, py): i for i, (_, px, py) in enumerate(sent)}
    seen = [(t, index.get((px, py), -1)) for t, px, py in shown]
    result = []
    for i, (t, _, _) in enumerate(sent):
        first = next((ft for ft, j in seen if ft >= t and j >= i), None)
        if first is not None:
            result.append((first - t) / 1000.0)
    return result


def percentile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * q))]


def now_us():
    return time.monotonic_ns() // 1000


class Pointer:
    """The X server's test extension on a display: pointer moves, buttons and keys, each sent and
    synced (so that the server has it when the call returns)."""

    def __init__(self, display):
        self.xlib = ctypes.CDLL("libX11.so.6")
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xlib.XStringToKeysym.restype = ctypes.c_ulong
        self.xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_ulong]
        self.xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.xlib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise SystemExit("cannot open the X display")

    def move(self, x, y):
        self.xtest.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.xlib.XSync(self.dpy, 0)

    def button(self, down):
        self.xtest.XTestFakeButtonEvent(self.dpy, 1, 1 if down else 0, 0)
        self.xlib.XSync(self.dpy, 0)

    def click(self, x, y):
        self.move(x, y)
        self.button(True)
        self.button(False)

    def keys(self, names, down):
        for name in names:
            code = self.xlib.XKeysymToKeycode(self.dpy, self.xlib.XStringToKeysym(name.encode()))
            self.xtest.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        self.xlib.XSync(self.dpy, 0)


class _DamageNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort)]


class ScreenFrames:
    """What the screen shows changing, seen from outside the program (which then needs no widget map):
    the X server's damage reports on the root window, read on a connection of their own, each stamped
    with the monotonic clock as it arrives. Reports less than join_us apart and at least min_pixels
    large make one frame (a software pointer's small ones are left out)."""

    def __init__(self, display, min_pixels=20000, join_us=3000):
        self.xlib = ctypes.CDLL("libX11.so.6")
        self.xdamage = ctypes.CDLL("libXdamage.so.1")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                       ctypes.POINTER(ctypes.c_int)]
        self.xdamage.XDamageCreate.restype = ctypes.c_ulong
        self.xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.dpy = self.xlib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise SystemExit("cannot open the X display")
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.xdamage.XDamageQueryExtension(self.dpy, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise SystemExit("the X server has no damage extension")
        self.notify = event_base.value  # XDamageNotify is the extension's first event
        raw_rectangles = 0
        self.xdamage.XDamageCreate(self.dpy, self.xlib.XDefaultRootWindow(self.dpy), raw_rectangles)
        self.xlib.XSync(self.dpy, 0)
        self.min_pixels = min_pixels
        self.join_us = join_us
        self.reports = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        event = (ctypes.c_long * 24)()
        while True:
            self.xlib.XNextEvent(self.dpy, event)
            stamp = now_us()
            report = ctypes.cast(event, ctypes.POINTER(_DamageNotify)).contents
            if report.type != self.notify or report.width * report.height < self.min_pixels:
                continue
            with self.lock:
                self.reports.append(stamp)

    def frames(self):
        """Every frame so far: the time (microseconds) of its first report."""
        with self.lock:
            reports = list(self.reports)
        shown = []
        for t in reports:
            if not shown or t - last > self.join_us:
                shown.append(t)
            last = t
        return shown


@contextlib.contextmanager
def program_session(program, args=(), prepare=None, mapped=True):
    """Yields (display, map path, program process, work folder); prepare(work) runs first and gives
    the arguments that come before args. Ends the program and the server and removes the folder.
    Unmapped, the program runs as a painter runs it, without the widget map (the map path is then
    only a name)."""
    work = tempfile.mkdtemp(prefix="tz-measure-")
    xvfb = app = None
    try:
        first = list(prepare(work)) if prepare else []
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten",
                                 "tcp", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            display = ":" + f.readline().strip()
        map_path = os.path.join(work, "widgets.map")
        env = dict(os.environ)
        env.pop("SDL_VIDEODRIVER", None)
        env.update(DISPLAY=display, HOME=os.path.join(work, "home"), XDG_DATA_HOME=os.path.join(work, "data"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_CACHE_HOME=os.path.join(work, "cache"),
                   SDL_AUDIODRIVER="dummy", TINTORA_MESSAGE_BOXES="stderr", TINTORA_MESSAGE_BOX_ANSWER="no",
                   ASAN_OPTIONS="detect_leaks=0")
        env.pop("TINTORA_E2E_MAP", None)
        if mapped:
            env["TINTORA_E2E_MAP"] = map_path
        for d in ("home", "data", "config", "cache"):
            os.makedirs(os.path.join(work, d))
        log = open(os.path.join(work, "out.log"), "w")
        app = subprocess.Popen([program] + first + list(args), env=env, stdout=log, stderr=subprocess.STDOUT)
        yield display, map_path, app, work
    finally:
        for p in (app, xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(work, ignore_errors=True)
