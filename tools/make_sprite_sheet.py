#!/usr/bin/env python3
"""Draws the sample game's sprite and particle images.

Assets/Textures/Slime.png: a sprite sheet of a green slime, one animation per
row of 32 x 32 frames, and Assets/Textures/Slime.anim, the animations of that
sheet. The sheet is one texel wider and higher than its frames (transparent),
because the engine measures frames against width - 1 and height - 1.
Assets/Textures/Spark.png: a soft round dot for particles drawn additively.
Assets/Textures/Crate.png: a wooden crate. Assets/Textures/Ball.png: a ball
with a stripe, so it shows when it rolls.
Transparent texels keep the colour of the nearest edge at alpha 0, so linear
filtering fades an edge out instead of darkening it.
Standard library only: the PNGs are written with zlib.
Usage: python3 tools/make_sprite_sheet.py [output folder]
"""
import math
import os
import struct
import sys
import zlib

FRAME = 32
# (name, frames, loop type, frames per second, next row); loop types: 0 once,
# 1 loop, 2 ping-pong, 3 go on to the next row.
ROWS = [
    ("Idle", 4, 1, 6.0, 0),
    ("Hop", 6, 2, 10.0, 0),
    ("Squash", 4, 3, 12.0, 0),
]
WIDTH = max(r[1] for r in ROWS) * FRAME + 1
HEIGHT = len(ROWS) * FRAME + 1


def slime_shape(row, frame, frames):
    """Half width, half height and lift of the blob in one frame."""
    t = frame / max(frames - 1, 1)
    if row == 0:  # breathing
        s = math.sin(t * 2 * math.pi)
        return 11 + s, 9 - s, 0
    if row == 1:  # a hop: stretched while rising
        return 11 - 2 * t, 9 + 2 * t, 10 * math.sin(t * math.pi)
    return 11 + 4 * (1 - t), 9 - 4 * (1 - t), 0  # landing squash


def slime_pixel(row, frame, frames, x, y):
    hw, hh, lift = slime_shape(row, frame, frames)
    cx, cy = x + 0.5 - FRAME / 2, y + 0.5 - (FRAME - 2 - hh - lift)
    d = (cx / hw) ** 2 + (cy / hh) ** 2
    if d > 1:
        return (40, 170, 60, 0)
    shade = int(60 * (1 - d))
    colour = (40 + shade, 170 + shade // 2, 60, 255)
    for ex in (-4, 4):  # eyes
        if (cx - ex) ** 2 + (cy + hh * 0.25) ** 2 <= 4:
            colour = (20, 20, 30, 255)
    if cx < -hw * 0.3 and cy < -hh * 0.4 and d < 0.6:  # highlight
        colour = (200, 255, 200, 255)
    return colour


def sheet_pixel(x, y):
    row, fy = divmod(y, FRAME)
    frame, fx = divmod(x, FRAME)
    if row >= len(ROWS) or frame >= ROWS[row][1]:
        return (40, 170, 60, 0)
    return slime_pixel(row, frame, ROWS[row][1], fx, fy)


def spark_pixel(x, y, size=32):
    # Particles are added onto what is behind them (colour times one, alpha
    # unused), so the dot fades out in its colour, not only in its alpha.
    r = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
    a = int(255 * min(1.0, 1.6 * max(0.0, 1.0 - r) ** 1.5))  # a bright core that fades out
    return (a, a, a, a)


def crate_pixel(x, y, size=32):
    edge = min(x, y, size - 1 - x, size - 1 - y)
    if edge < 3 or abs(x - y) <= 1 or abs(x + y - (size - 1)) <= 1:  # frame and cross braces
        return (120, 72, 32, 255)
    plank = (150, 98, 48, 255) if (y // 6) % 2 else (170, 112, 56, 255)
    return plank if (y % 6) else (110, 66, 30, 255)


def ball_pixel(x, y, size=32):
    cx, cy = x + 0.5 - size / 2, y + 0.5 - size / 2
    r = math.hypot(cx, cy) / (size / 2)
    if r > 1:
        return (200, 60, 50, 0)
    colour = (235, 235, 235) if abs(cy) < 3 else (200, 60, 50)  # a white stripe
    light = 1.0 - 0.35 * r + (0.25 if math.hypot(cx + 5, cy + 5) < 4 else 0.0)  # shading and a highlight
    alpha = int(255 * min(1.0, (1 - r) * size / 2 + 0.5))  # the last texel fades out
    return tuple(min(255, int(c * light)) for c in colour) + (alpha,)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def anim_text():
    """The animations as the archive library writes a name map and a row list."""
    lines = ['<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>',
             "<!DOCTYPE boost_serialization>",
             '<boost_serialization signature="serialization::archive" version="18">',
             '<mAnimations class_id="0" tracking_level="0" version="0">',
             "\t<count>%d</count>" % len(ROWS),
             "\t<item_version>0</item_version>"]
    for i, (name, frames, loop, speed, nxt) in enumerate(sorted(ROWS)):
        lines.append('\t<item class_id="1" tracking_level="0" version="0">' if i == 0 else "\t<item>")
        lines.append("\t\t<first>%s</first>" % name)
        lines.append('\t\t<second class_id="2" tracking_level="1" version="1" object_id="_0">' if i == 0
                     else '\t\t<second object_id="_%d">' % i)
        lines += ["\t\t\t<name>%s</name>" % name,
                  "\t\t\t<frameCount>%d</frameCount>" % frames,
                  "\t\t\t<frameWidth>%.9e</frameWidth>" % FRAME,
                  "\t\t\t<loopType>%d</loopType>" % loop,
                  "\t\t\t<animationSpeed>%.9e</animationSpeed>" % speed,
                  "\t\t\t<nextAnimationIndex>%d</nextAnimationIndex>" % nxt,
                  "\t\t</second>", "\t</item>"]
    lines += ["</mAnimations>",
              '<mAnimationsByIndex class_id="3" tracking_level="0" version="0">',
              "\t<count>%d</count>" % len(ROWS),
              "\t<item_version>0</item_version>"]
    lines += ["\t<item>%s</item>" % r[0] for r in ROWS]
    lines += ["</mAnimationsByIndex>", "</boost_serialization>", ""]
    return "\n".join(lines)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Assets", "Textures")
    os.makedirs(out, exist_ok=True)
    files = {
        "Slime.png": png_bytes(WIDTH, HEIGHT, sheet_pixel),
        "Slime.anim": anim_text().encode(),
        "Spark.png": png_bytes(32, 32, spark_pixel),
        "Crate.png": png_bytes(32, 32, crate_pixel),
        "Ball.png": png_bytes(32, 32, ball_pixel),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
