#!/usr/bin/env python3
"""Draws the sample images that ship in the program's "Samples" folder.

Each picture has a large area of one of the colour names the program offers (white
backgrounds, a badge on black, a sprite on a magenta key colour), drawn with hard edges so
that every pixel of that area has exactly that colour and becomes transparent as a whole.
Only Python's standard library is used, and the output is the same byte for byte on every run.

    python3 resources/make_samples.py [output folder]    (default: resources/Samples)

Every file in the output folder is shipped as a sample, so nothing else may be put there.
"""

import os
import struct
import sys
import zlib

# The colours as the converter names them.
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
MAGENTA = (255, 0, 255)
NAVY = (0, 0, 128)
GOLD = (255, 215, 0)
RED = (255, 0, 0)
BROWN = (165, 42, 42)
PURPLE = (128, 0, 128)
SILVER = (192, 192, 192)
YELLOW = (255, 255, 0)
GREY = (190, 190, 190)
CYAN = (0, 255, 255)
ORANGE = (255, 165, 0)
BLUE = (0, 0, 255)
# Shades that are none of the named colours, for depth.
DARK_GREY = (70, 74, 84)
DARK_GOLD = (184, 134, 11)
SKY = (120, 170, 230)


class Canvas:
    """A picture of palette indices; colours are added to the palette as they are used."""

    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.palette = []
        self.pixels = bytearray([self.index(background)]) * (width * height)

    def index(self, colour):
        if colour not in self.palette:
            self.palette.append(colour)
        return self.palette.index(colour)

    def put(self, x, y, colour_index):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour_index

    def rect(self, x, y, w, h, colour):
        i = self.index(colour)
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, i)

    def disc(self, cx, cy, r, colour):
        """Pixels whose centres lie within r of (cx, cy)."""
        i = self.index(colour)
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, i)

    def polygon(self, points, colour):
        """Even-odd fill of the pixels whose centres lie inside the polygon."""
        i = self.index(colour)
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            crossings = []
            for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    crossings.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            crossings.sort()
            for a, b in zip(crossings[::2], crossings[1::2]):
                for x in range(int(a + 0.5), int(b + 0.5)):
                    self.put(x, y, i)

    def stroke(self, points, width, colour):
        """A line through the points, drawn with a round brush."""
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
            for s in range(steps + 1):
                t = s / steps
                self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour)

    def pixel_art(self, rows, legend, left, top, scale):
        """Rows of characters; each character is a block of scale x scale pixels."""
        for r, row in enumerate(rows):
            for c, ch in enumerate(row):
                if ch in legend:
                    self.rect(left + c * scale, top + r * scale, scale, scale, legend[ch])


# A 5 x 7 pixel font for the few letters the pictures use.
FONT = {
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'K': ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'S': [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
}


def text(canvas, word, left, top, scale, colour):
    for n, letter in enumerate(word):
        canvas.pixel_art(FONT[letter], {'#': colour}, left + n * 6 * scale, top, scale)


def png_bytes(canvas):
    """An 8-bit palette PNG with no ancillary chunks."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 3, 0, 0, 0)
    palette = b"".join(bytes(c) for c in canvas.palette)
    raw = b"".join(b"\x00" + bytes(canvas.pixels[y * canvas.width:(y + 1) * canvas.width])
                   for y in range(canvas.height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def lzw_codes(pixels, min_code_size):
    """GIF's variable-width LZW, packed into bytes least significant bit first."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code, width):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    def fresh_table():
        return {bytes([i]): i for i in range(clear)}

    table = fresh_table()
    next_code = end + 1
    width = min_code_size + 1

    def emit_code(code):
        # The decoder adds its table entry one code later than the encoder, so the width
        # grows once the next free code no longer fits, after the code that filled it.
        nonlocal width
        emit(code, width)
        if next_code >= (1 << width) and width < 12:
            width += 1

    emit(clear, width)
    current = b""
    for p in pixels:
        candidate = current + bytes([p])
        if candidate in table:
            current = candidate
            continue
        emit_code(table[current])
        if next_code >= 4095:
            emit(clear, width)
            table = fresh_table()
            next_code = end + 1
            width = min_code_size + 1
        else:
            table[candidate] = next_code
            next_code += 1
        current = bytes([p])
    if current:
        emit_code(table[current])
    emit(end, width)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def gif_bytes(canvas):
    """A GIF89a picture with one global colour table and no transparency of its own."""
    bits = 1
    while (1 << bits) < len(canvas.palette):
        bits += 1
    palette = canvas.palette + [(0, 0, 0)] * ((1 << bits) - len(canvas.palette))
    min_code_size = max(2, bits)
    data = lzw_codes(canvas.pixels, min_code_size)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", canvas.width, canvas.height, 0x80 | (bits - 1), 0, 0)
            + b"".join(bytes(c) for c in palette)
            + b"," + struct.pack("<HHHHB", 0, 0, canvas.width, canvas.height, 0)
            + bytes([min_code_size]) + blocks + b"\x00;")


def kestrel_logo():
    """A company logo on a white page: the usual case, "White"."""
    c = Canvas(240, 110, WHITE)
    c.disc(55, 55, 44, NAVY)
    c.disc(55, 55, 38, SKY)
    # A kestrel hovering, wings raised, tail fanned.
    c.polygon([(50, 48), (16, 30), (26, 46), (50, 60)], BROWN)
    c.polygon([(60, 48), (94, 30), (84, 46), (60, 60)], BROWN)
    c.polygon([(49, 44), (61, 44), (60, 68), (50, 68)], BROWN)
    c.polygon([(50, 66), (60, 66), (66, 84), (44, 84)], BROWN)
    c.rect(44, 82, 22, 2, DARK_GOLD)
    c.disc(55, 40, 6, BROWN)
    c.rect(56, 38, 2, 2, BLACK)
    c.polygon([(59, 40), (65, 42), (59, 44)], GOLD)
    c.rect(24, 92, 62, 4, GOLD)
    text(c, "KESTREL", 110, 34, 3, NAVY)
    c.rect(110, 64, 123, 4, RED)
    return c


def night_badge():
    """A round badge on black, as cut from a dark slide: "Black"."""
    c = Canvas(150, 150, BLACK)
    c.disc(75, 75, 66, GOLD)
    c.disc(75, 75, 60, DARK_GOLD)
    c.disc(75, 75, 56, PURPLE)
    # A crescent moon: a yellow disc with a purple bite.
    c.disc(68, 72, 30, YELLOW)
    c.disc(82, 62, 27, PURPLE)
    for x, y, r in [(104, 44, 4), (112, 86, 3), (92, 104, 5), (48, 112, 3), (104, 62, 2)]:
        c.polygon([(x - r * 2, y), (x, y - r * 2), (x + r * 2, y), (x, y + r * 2)], SILVER)
    return c


def robot_sprite():
    """A game sprite on the magenta key colour of its sheet: "Magenta"."""
    c = Canvas(96, 96, MAGENTA)
    rows = [
        "......kk........",
        "......kk........",
        "...gggggggggg...",
        "...gGGGGGGGGg...",
        "...gGccGGccGg...",
        "...gGccGGccGg...",
        "...gGGGGGGGGg...",
        "...gGGbbbbGGg...",
        "...gggggggggg...",
        ".....gggggg.....",
        "..ggggGGGGgggg..",
        "..gGggGrrGggGg..",
        "..gG.gGGGGg.Gg..",
        ".....gg..gg.....",
        "....ooo..ooo....",
        "....ooo..ooo....",
    ]
    legend = {'g': DARK_GREY, 'G': GREY, 'c': CYAN, 'b': BLUE, 'r': RED, 'o': ORANGE, 'k': RED}
    c.pixel_art(rows, legend, 0, 0, 6)
    return c


def folder_icon():
    """A small toolbar icon on white: "White"."""
    c = Canvas(32, 32, WHITE)
    rows = [
        "................................",
        "................................",
        "................................",
        "................................",
        "...bbbbbbbb.....................",
        "..bggggggggb....................",
        "..bggggggggbbbbbbbbbbbbbbbbb....",
        "..bgggggggggggggggggggggggggb...",
        "..bgggggggggggggggggggggggggb...",
        "..bgggbbbbbbbbbbbbbbbbbbbbbbbbb.",
        "..bggbGGGGGGGGGGGGGGGGGGGGGGGGb.",
        "..bggbGGGGGGGGGGGGGGGGGGGGGGGb..",
        "..bgbGGGGGGGGGGGGGGGGGGGGGGGGb..",
        "..bgbGGGGGGGGGGGGGGGGGGGGGGGb...",
        "..bgbGGGGGGGGGGGGGGGGGGGGGGGb...",
        "..bbGGGGGGGGGGGGGGGGGGGGGGGGb...",
        "..bbGGGGGGGGGGGGGGGGGGGGGGGb....",
        "..bGGGGGGGGGGGGGGGGGGGGGGGGb....",
        "..bGGGGGGGGGGGGGGGGGGGGGGGGb....",
        "..bGGGGGGGGGGGGGGGGGGGGGGGb.....",
        "..bGGGGGGGGGGGGGGGGGGGGGGGb.....",
        "..bGGGGGGGGGGGGGGGGGGGGGGGb.....",
        "..bbbbbbbbbbbbbbbbbbbbbbbbb.....",
        "................................",
    ]
    c.pixel_art(rows, {'b': BROWN, 'g': DARK_GOLD, 'G': GOLD}, 0, 4, 1)
    return c


def signature():
    """A signature scanned from white paper: "White"."""
    c = Canvas(220, 90, WHITE)
    c.stroke([(14, 62), (22, 30), (30, 14), (34, 22), (30, 48), (26, 66), (36, 46), (48, 38), (54, 44),
              (50, 58), (58, 50), (66, 44), (70, 52), (66, 60), (78, 48), (86, 40), (90, 48), (86, 60),
              (98, 46), (110, 36), (114, 44), (108, 60), (122, 50), (134, 26), (140, 18), (138, 34),
              (132, 60), (146, 48), (158, 44), (162, 52), (174, 46), (186, 40)], 4, NAVY)
    c.stroke([(20, 74), (80, 70), (140, 72), (200, 66)], 3, NAVY)
    c.disc(188, 30, 3, NAVY)
    return c


SAMPLES = [
    ("kestrel-logo-on-white.png", kestrel_logo, png_bytes),
    ("night-badge-on-black.png", night_badge, png_bytes),
    ("robot-sprite-on-magenta.gif", robot_sprite, gif_bytes),
    ("folder-icon-on-white.gif", folder_icon, gif_bytes),
    ("signature-on-white.png", signature, png_bytes),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "Samples")
    os.makedirs(folder, exist_ok=True)
    for name, draw, encode in SAMPLES:
        data = encode(draw())
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
