#!/usr/bin/env python3
"""Draws the program's pictures: the icon (PNG), the hand pointer (HAND-M.CUR) and the
list's drag pointer (drag.ico). Only the standard library is used, so the files can be
made again on any machine: python3 resources/draw_assets.py"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

HAND = """
.......XX.......................
......X..X......................
......X..X......................
......X..X......................
......X..X......................
......X..XXX....................
......X..X..XXX.................
......X..X..X..XX...............
......X..X..X..X.X..............
...XX.X..X..X..X..X.............
...X..XX........X.X.............
...X...X..........X.............
....X..X..........X.............
....X.............X.............
.....X............X.............
.....X...........X..............
......X..........X..............
......X.........X...............
.......X........X...............
.......XXXXXXXXXX...............
"""

DRAG = """
XXXXXXXXXXXX....
X..........X....
X.XXXXXXXX.X....
X..........X....
X.XXXXXXX..X....
X..........X....
XXXXXXXXXXXX....
........X.......
.......XXX......
......X.X.X.....
........X.......
......X.X.X.....
.......XXX......
........X.......
................
................
"""


def art_pixels(art, size):
    """Black outline, white inside (filled row by row between outline pixels)."""
    rows = [r for r in art.strip("\n").split("\n")]
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y, row in enumerate(rows):
        xs = [x for x, c in enumerate(row) if c == "X"]
        for x, c in enumerate(row):
            if c == "X":
                px[y][x] = (0, 0, 0, 255)
        if len(xs) >= 2:
            for x in range(xs[0] + 1, xs[-1]):
                if px[y][x][3] == 0:
                    px[y][x] = (255, 255, 255, 255)
    return px


def bmp_entry(px):
    """A 32-bit BMP image as stored inside an ICO or CUR file (height doubled, AND mask)."""
    size = len(px)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    data = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b, a = px[y][x]
            data += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        row = bytearray(mask_row)
        for x in range(size):
            if px[y][x][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + bytes(data) + bytes(mask)


def icon_file(px, kind, hotspot=(0, 0)):
    image = bmp_entry(px)
    size = len(px)
    if kind == 2:  # cursor: planes and bit count hold the hot spot
        entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, hotspot[0], hotspot[1], len(image), 22)
    else:
        entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), 22)
    return struct.pack("<HHH", 0, kind, 1) + entry + image


def png_file(px):
    size = len(px)
    raw = bytearray()
    for row in px:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def program_icon(size=64):
    """A pane of glass over a grey/white checkerboard: the right half of the pane is
    clear, as if its colour had been taken away."""
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            inside = 4 <= x < size - 4 and 4 <= y < size - 4
            if not inside:
                continue
            edge = x in (4, size - 5) or y in (4, size - 5)
            if edge:
                px[y][x] = (40, 70, 110, 255)
            elif x < size // 2:
                px[y][x] = (70, 140, 220, 255)
            else:
                light = ((x // 6) + (y // 6)) % 2 == 0
                px[y][x] = (235, 235, 235, 255) if light else (190, 190, 190, 255)
    # a diagonal highlight across the pane
    for i in range(8, size - 8):
        for w in range(3):
            x, y = i + w, size - i
            if 5 <= x < size - 5 and 5 <= y < size - 5:
                px[y][x] = (255, 255, 255, 200)
    return px


def main():
    appfiles = os.path.join(HERE, "appfiles")
    icons = os.path.join(HERE, "icons")
    os.makedirs(appfiles, exist_ok=True)
    os.makedirs(icons, exist_ok=True)
    with open(os.path.join(appfiles, "HAND-M.CUR"), "wb") as f:
        f.write(icon_file(art_pixels(HAND, 32), 2, hotspot=(7, 0)))
    with open(os.path.join(appfiles, "drag.ico"), "wb") as f:
        f.write(icon_file(art_pixels(DRAG, 16), 1))
    with open(os.path.join(icons, "vitrello.png"), "wb") as f:
        f.write(png_file(program_icon()))


if __name__ == "__main__":
    main()
