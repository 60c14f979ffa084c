#!/usr/bin/env python3
"""Draws Ovik's icon: a dark rounded square holding a teal "O" cut like a film reel, with an
orange hub. Writes assets/ovik_icon.png (510 x 510, the window icon) and assets/icons/ovik-N.png
for the sizes the desktop wants. Only the standard library is used, and the output is the same
byte for byte on every run, so the committed images can be checked against this script.

Each shape is a signed distance field evaluated per pixel; a pixel's coverage is its distance to
the shape's edge clamped to one pixel, which gives anti-aliased edges at every size. Small sizes
leave out the perforations, which would only blur.

Usage: make_icon.py [output folder]   (defaults to the folder of this script)
"""

import math
import struct
import sys
import zlib
from pathlib import Path

DESIGN = 510.0  # every length below is in units of the 510-pixel image

GROUND_TOP = (0x24, 0x24, 0x24)
GROUND_BOTTOM = (0x1A, 0x1A, 0x1A)
EDGE = (0x33, 0x33, 0x33)
TEAL_LIGHT = (0x3D, 0x9A, 0xA8)
TEAL = (0x2F, 0x7E, 0x89)
ORANGE = (0xD0, 0x5D, 0x28)

SQUARE_HALF = 247.0  # the rounded square leaves a few pixels of margin
SQUARE_RADIUS = 112.0
EDGE_WIDTH = 5.0
RING_OUTER = 172.0
RING_INNER = 98.0
PERFORATIONS = 10
PERFORATION_AT = 135.0  # distance of each perforation's centre from the middle
PERFORATION_HALF = (15.0, 9.0)  # half length along the ring, half width across it
PERFORATION_RADIUS = 4.5
HUB_RADIUS = 44.0
HUB_HOLE = 13.0

SIZES = (16, 24, 32, 48, 64, 128, 256)


def rounded_box(px, py, half_x, half_y, radius):
    qx = abs(px) - half_x + radius
    qy = abs(py) - half_y + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - radius


def circle(px, py, radius):
    return math.hypot(px, py) - radius


def coverage(distance, pixel):
    """Share of a pixel covered by a shape whose edge lies `distance` design units away."""
    return min(max(0.5 - distance / pixel, 0.0), 1.0)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def perforation_distance(px, py):
    # The perforations are spaced evenly; fold the point into the sector of the nearest one.
    step = 2.0 * math.pi / PERFORATIONS
    angle = math.atan2(py, px) + step / 2.0  # the first one straddles no axis
    nearest = round(angle / step) * step - step / 2.0
    r = math.hypot(px, py)
    local_angle = math.atan2(py, px) - nearest
    along = r * math.sin(local_angle)
    across = r * math.cos(local_angle) - PERFORATION_AT
    return rounded_box(along, across, PERFORATION_HALF[0], PERFORATION_HALF[1], PERFORATION_RADIUS)


def pixel_colour(x, y, size):
    pixel = DESIGN / size  # design units per pixel
    px = (x + 0.5) * pixel - DESIGN / 2.0
    py = (y + 0.5) * pixel - DESIGN / 2.0

    square = rounded_box(px, py, SQUARE_HALF, SQUARE_HALF, SQUARE_RADIUS)
    alpha = coverage(square, pixel)
    if alpha <= 0.0:
        return (0, 0, 0, 0)

    colour = mix(GROUND_TOP, GROUND_BOTTOM, (py + SQUARE_HALF) / (2.0 * SQUARE_HALF))
    # A thin lighter rim keeps the square readable on dark panels.
    edge_width = max(EDGE_WIDTH, pixel)
    colour = mix(colour, EDGE, (1.0 - coverage(square + edge_width, pixel)) * 0.8)

    ring = max(circle(px, py, RING_OUTER), -circle(px, py, RING_INNER))
    if size >= 48:
        ring = max(ring, -perforation_distance(px, py))
    teal = mix(TEAL_LIGHT, TEAL, min(max((py + RING_OUTER) / (2.0 * RING_OUTER), 0.0), 1.0))
    colour = mix(colour, teal, coverage(ring, pixel))

    hub = circle(px, py, HUB_RADIUS)
    if size >= 32:
        hub = max(hub, -circle(px, py, HUB_HOLE))
    colour = mix(colour, ORANGE, coverage(hub, pixel))

    return tuple(round(c) for c in colour) + (round(alpha * 255),)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def render_png(size):
    rows = bytearray()
    for y in range(size):
        rows.append(0)  # filter type None
        for x in range(size):
            rows.extend(pixel_colour(x, y, size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, not interlaced
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + png_chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    (out / "icons").mkdir(parents=True, exist_ok=True)
    (out / "ovik_icon.png").write_bytes(render_png(510))
    for size in SIZES:
        (out / "icons" / f"ovik-{size}.png").write_bytes(render_png(size))


if __name__ == "__main__":
    main()
