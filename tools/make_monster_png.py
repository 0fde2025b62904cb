#!/usr/bin/env python3
"""Draws Assets/Textures/Monster.png, the texture shown where an image is missing.

A 64 x 64 green monster face on a magenta checker board, so a missing texture is
easy to spot. Standard library only: the PNG is written with zlib.
Usage: python3 tools/make_monster_png.py [output path]
"""
import os
import struct
import sys
import zlib

SIZE = 64


def pixel(x, y):
    # Checker background: magenta and dark purple squares of 8 pixels.
    cx, cy = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
    background = (255, 0, 255, 255) if ((x // 8) + (y // 8)) % 2 == 0 else (60, 0, 60, 255)
    # Head: a circle of radius 26.
    if cx * cx + cy * cy > 26 * 26:
        return background
    colour = (60, 190, 70, 255)
    # Two eyes: white with a black pupil.
    for ex in (-10, 10):
        dx, dy = cx - ex, cy + 6
        if dx * dx + dy * dy <= 7 * 7:
            colour = (255, 255, 255, 255)
            if (dx - 1) ** 2 + dy * dy <= 3 * 3:
                colour = (0, 0, 0, 255)
    # Mouth: a dark band with two teeth.
    if 8 <= cy <= 15 and abs(cx) <= 14:
        colour = (90, 0, 20, 255)
        if cy <= 11 and (4 <= abs(cx) <= 8):
            colour = (255, 255, 255, 255)
    return colour


def horn(x, y):
    # Two horns leaning out over the top of the head.
    cx, cy = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
    for hx in (-16, 16):
        if -30 <= cy <= -18 and abs(cx - hx * (1 + (cy + 18) / 40)) <= (cy + 30) / 4:
            return True
    return False


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # no filter
        for x in range(SIZE):
            rgba = (230, 230, 200, 255) if horn(x, y) else pixel(x, y)
            rows.extend(rgba)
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
