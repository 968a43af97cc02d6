#!/usr/bin/env python3
"""Draws the two bitmaps of the entry dialog and the calendar into resources/."""
import math
import struct
import sys
from pathlib import Path


def write_bmp(path, width, height, bits, palette, pixels):
    """pixels[y][x] are palette indices, top row first; bits is 4 or 8."""
    colours = 1 << bits
    palette = palette + [(0, 0, 0)] * (colours - len(palette))
    row_bytes = ((width * bits + 31) // 32) * 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        if bits == 8:
            row.extend(pixels[y])
        else:
            for x in range(0, width, 2):
                hi = pixels[y][x]
                lo = pixels[y][x + 1] if x + 1 < width else 0
                row.append((hi << 4) | lo)
        row.extend(b"\0" * (row_bytes - len(row)))
        rows.append(bytes(row))
    data = b"".join(rows)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835, colours, 0)
    Path(path).write_bytes(header + info + pal + data)


def calendar_bitmap(path):
    # 0 white, 1 dark outline, 2 blue strip, 3 light grey cells, 4 mid grey grid, 5 red ring binder
    palette = [(255, 255, 255), (64, 64, 64), (0, 64, 200), (220, 220, 220), (150, 150, 150), (200, 0, 0)]
    px = [[0] * 16 for _ in range(16)]
    for y in range(1, 15):
        for x in range(1, 15):
            px[y][x] = 1 if x in (1, 14) or y in (1, 14) else 3
    for y in range(2, 5):
        for x in range(2, 14):
            px[y][x] = 2
    for x in (4, 11):  # binder rings over the strip
        px[0][x] = 1
        px[1][x] = 5
    for y in range(5, 14):
        for x in range(2, 14):
            if (y - 5) % 3 == 2 or (x - 2) % 3 == 2:
                px[y][x] = 4
    px[9][8] = 5  # one day marked
    px[9][9] = 5
    write_bmp(path, 16, 16, 8, palette, px)


def ring_bitmap(path):
    # 0 white, 1 red, 2 grey, 3 light grey
    palette = [(255, 255, 255), (255, 0, 0), (128, 128, 128), (192, 192, 192)]
    px = [[0] * 32 for _ in range(32)]
    cx, cy = 11.5, 11.5
    for y in range(24):
        for x in range(24):
            # A slightly wobbly ring, as if drawn by hand.
            angle = math.atan2(y - cy, x - cx)
            radius = 9.6 + 0.6 * math.sin(3 * angle + 0.5)
            d = math.hypot(x - cx, y - cy)
            if abs(d - radius) <= 1.0:
                px[y][x] = 1
            elif abs(d - radius) <= 1.6:
                px[y][x] = 3 if (x + y) % 3 else 2
    write_bmp(path, 32, 32, 4, palette, px)


if __name__ == "__main__":
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources")
    calendar_bitmap(out / "calendarBM.bmp")
    ring_bitmap(out / "todayBM.bmp")
