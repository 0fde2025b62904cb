#!/usr/bin/env python3
"""Draws Assets/Textures/Monster.png, the sample's monster sprite.

A 64 x 64 green monster face with two horns on a transparent background, its
edges smoothed (each texel's alpha is the part of it the shape covers). The
texels around the shape keep the colour of the edge at alpha 0, so linear
filtering fades the edge out instead of darkening it. The engine also shows this
image where a texture is missing.
Standard library only: the PNG is written with zlib.
Usage: python3 tools/make_monster_png.py [output path]
"""
import os
import struct
import sys
import zlib

SIZE = 64
SAMPLES = 4  # per texel and axis, for the edge coverage
SKIN = (60, 190, 70)
HORN = (230, 230, 200)


def head(cx, cy):
    return cx * cx + cy * cy <= 26 * 26


def horn(cx, cy):
    # Two horns leaning out over the top of the head.
    for hx in (-16, 16):
        if -30 <= cy <= -18 and abs(cx - hx * (1 + (cy + 18) / 40)) <= (cy + 30) / 4:
            return True
    return False


def face(cx, cy):
    """The colour of the head at a point: skin, eyes or mouth."""
    colour = SKIN
    for ex in (-10, 10):  # two eyes: white with a black pupil
        dx, dy = cx - ex, cy + 6
        if dx * dx + dy * dy <= 7 * 7:
            colour = (255, 255, 255)
            if (dx - 1) ** 2 + dy * dy <= 3 * 3:
                colour = (0, 0, 0)
    if 8 <= cy <= 15 and abs(cx) <= 14:  # a dark mouth with two teeth
        colour = (90, 0, 20)
        if cy <= 11 and (4 <= abs(cx) <= 8):
            colour = (255, 255, 255)
    return colour


def pixel(x, y):
    covered, horned = 0, 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            cx = x + (sx + 0.5) / SAMPLES - SIZE / 2
            cy = y + (sy + 0.5) / SAMPLES - SIZE / 2
            if horn(cx, cy):
                horned += 1
            elif head(cx, cy):
                covered += 1
    cx, cy = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
    alpha = 255 * (covered + horned) // (SAMPLES * SAMPLES)
    if horned > covered:
        return HORN + (alpha,)
    return face(cx, cy) + (alpha,) if covered else SKIN + (alpha,)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # no filter
        for x in range(SIZE):
            rows.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Assets", "Textures", "Monster.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "wb") as f:
        f.write(png_bytes())
    print("wrote", out)


if __name__ == "__main__":
    main()
