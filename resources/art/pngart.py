"""Small painting kit for the program's own artwork: a premultiplied RGBA canvas, soft round dabs laid
along curves like a brush, gradients, and a PNG writer. Only the standard library, so the pictures can
be drawn again on any machine with Python 3; the same script always gives the same bytes."""

import math
import random
import struct
import zlib


def rgb(hex_colour):
    """0xRRGGBB as three floats 0..1."""
    return ((hex_colour >> 16 & 0xFF) / 255.0, (hex_colour >> 8 & 0xFF) / 255.0, (hex_colour & 0xFF) / 255.0)


# The interface palette the pictures share.
SLATE = rgb(0x3C4650)
STEEL = rgb(0x5A6878)
MIST = rgb(0xC8D0D8)
OCHRE = rgb(0xE0A030)
CREAM = rgb(0xF4EEE2)
INK = rgb(0x1E2640)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


class Canvas:
    """Premultiplied colour and alpha per pixel, rows of floats."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def blend(self, x, y, colour, alpha):
        """Lays colour with the given coverage over the pixel."""
        if alpha <= 0.0:
            return
        p = self.px[y * self.width + x]
        keep = 1.0 - alpha
        p[0] = colour[0] * alpha + p[0] * keep
        p[1] = colour[1] * alpha + p[1] * keep
        p[2] = colour[2] * alpha + p[2] * keep
        p[3] = alpha + p[3] * keep

    def fill(self, colour_at):
        """colour_at(x, y) -> (r, g, b, a) for every pixel (laid over what is there)."""
        for y in range(self.height):
            for x in range(self.width):
                r, g, b, a = colour_at(x, y)
                self.blend(x, y, (r, g, b), a)

    def dab(self, cx, cy, radius, colour, opacity, hardness=0.5):
        """A round dab whose edge falls off softly from hardness * radius to radius."""
        x0 = max(0, int(math.floor(cx - radius)))
        x1 = min(self.width - 1, int(math.ceil(cx + radius)))
        y0 = max(0, int(math.floor(cy - radius)))
        y1 = min(self.height - 1, int(math.ceil(cy + radius)))
        inner = radius * hardness
        edge = max(radius - inner, 1e-6)
        for y in range(y0, y1 + 1):
            dy = y + 0.5 - cy
            for x in range(x0, x1 + 1):
                dx = x + 0.5 - cx
                d = math.sqrt(dx * dx + dy * dy)
                if d >= radius:
                    continue
                cover = 1.0 if d <= inner else 1.0 - (d - inner) / edge
                cover = cover * cover * (3.0 - 2.0 * cover)
                self.blend(x, y, colour, cover * opacity)

    def stroke(self, points, widths, colour, opacity, rng, jitter=0.04, hardness=0.45, spacing=0.3):
        """A brush stroke along a cubic curve (four points); widths(t) gives the radius along it. The
        dabs vary a little in colour, like paint that is not fully mixed."""
        (ax, ay), (bx, by), (cx, cy), (dx, dy) = points
        t = 0.0
        while t <= 1.0:
            u = 1.0 - t
            x = u * u * u * ax + 3 * u * u * t * bx + 3 * u * t * t * cx + t * t * t * dx
            y = u * u * u * ay + 3 * u * u * t * by + 3 * u * t * t * cy + t * t * t * dy
            r = widths(t)
            tint = tuple(min(1.0, max(0.0, c + rng.uniform(-jitter, jitter))) for c in colour)
            self.dab(x, y, r, tint, opacity, hardness)
            # Step along the curve by a share of the radius.
            ex = 3 * u * u * (bx - ax) + 6 * u * t * (cx - bx) + 3 * t * t * (dx - cx)
            ey = 3 * u * u * (by - ay) + 6 * u * t * (cy - by) + 3 * t * t * (dy - cy)
            speed = max(math.hypot(ex, ey), 1e-3)
            t += max(r * spacing, 0.5) / speed

    def clip(self, coverage_at):
        """Multiplies every pixel by coverage_at(x, y) in 0..1."""
        for y in range(self.height):
            for x in range(self.width):
                c = coverage_at(x, y)
                if c < 1.0:
                    p = self.px[y * self.width + x]
                    for i in range(4):
                        p[i] *= c

    def png(self, path):
        """Writes 8-bit RGBA, colour un-premultiplied and rounded."""
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for x in range(self.width):
                r, g, b, a = self.px[y * self.width + x]
                if a > 0.0:
                    r, g, b = r / a, g / a, b / a
                rows.extend(round(min(1.0, max(0.0, v)) * 255) for v in (r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", header))
            out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
            out.write(chunk(b"IEND", b""))


def rounded_box_coverage(width, height, radius):
    """Coverage of a box with rounded corners filling width x height, anti-aliased by distance."""

    def coverage(x, y):
        px, py = x + 0.5, y + 0.5
        qx = max(radius - px, px - (width - radius), 0.0)
        qy = max(radius - py, py - (height - radius), 0.0)
        d = math.hypot(qx, qy) - radius
        return min(1.0, max(0.0, 0.5 - d))

    return coverage


def swell(thin, thick):
    """A radius that swells from thin to thick and back along a stroke."""
    return lambda t: thin + (thick - thin) * math.sin(math.pi * t)


def seeded(seed):
    return random.Random(seed)
