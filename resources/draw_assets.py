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


ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def program_icon(size=64):
    """A pane of glass over a grey/white checkerboard: the right half of the pane is
    clear, as if its colour had been taken away. Drawn at any size with the proportions of
    the 64-pixel icon."""
    unit = size / 64
    margin = max(1, round(4 * unit))
    square = max(2, round(6 * unit))
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            inside = margin <= x < size - margin and margin <= y < size - margin
            if not inside:
                continue
            edge = x in (margin, size - margin - 1) or y in (margin, size - margin - 1)
            if edge:
                px[y][x] = (40, 70, 110, 255)
            elif x < size // 2:
                px[y][x] = (70, 140, 220, 255)
            else:
                light = (((x - margin) // square) + ((y - margin) // square)) % 2 == 0
                px[y][x] = (235, 235, 235, 255) if light else (190, 190, 190, 255)
    # a diagonal highlight across the pane
    width = max(1, round(3 * unit))
    for i in range(2 * margin, size - 2 * margin):
        for w in range(width):
            x, y = i + w, size - i
            if margin < x < size - margin - 1 and margin < y < size - margin - 1:
                px[y][x] = (255, 255, 255, 200)
    return px


def program_icon_svg():
    """The same pane as a scalable picture, on the 64-unit grid of the pixel icons."""
    squares = []
    for row in range(9):
        for column in range(5):
            if (column + row) % 2 == 1:
                x, y = 32 + 6 * column, 5 + 6 * row
                width, height = min(6, 59 - x), min(6, 59 - y)
                squares.append(f'  <rect x="{x}" y="{y}" width="{width}" height="{height}" '
                               f'fill="#bebebe" stroke="none"/>')
    squares = "\n".join(squares)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect x="4" y="4" width="56" height="56" fill="#284670" stroke="none"/>
  <rect x="5" y="5" width="27" height="54" fill="#468cdc" stroke="none"/>
  <rect x="32" y="5" width="27" height="54" fill="#ebebeb" stroke="none"/>
{squares}
  <polygon points="8,55 10,55 56,9 56,8 55,8" fill="#ffffff" fill-opacity="0.78" stroke="none"/>
</svg>
"""


def main():
    appfiles = os.path.join(HERE, "appfiles")
    icons = os.path.join(HERE, "icons")
    os.makedirs(appfiles, exist_ok=True)
    os.makedirs(icons, exist_ok=True)
    with open(os.path.join(appfiles, "HAND-M.CUR"), "wb") as f:
        f.write(icon_file(art_pixels(HAND, 32), 2, hotspot=(7, 0)))
    with open(os.path.join(appfiles, "drag.ico"), "wb") as f:
        f.write(icon_file(art_pixels(DRAG, 16), 1))
    # The window's own icon, carried inside the program.
    with open(os.path.join(icons, "vitrello.png"), "wb") as f:
        f.write(png_file(program_icon()))
    # The desktop's icon theme gets every usual size and the scalable picture.
    for size in ICON_SIZES:
        folder = os.path.join(icons, "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "vitrello.png"), "wb") as f:
            f.write(png_file(program_icon(size)))
    folder = os.path.join(icons, "hicolor", "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "vitrello.svg"), "w") as f:
        f.write(program_icon_svg())


if __name__ == "__main__":
    main()
