#!/usr/bin/env python3
"""Pixel measurements on screenshots for scene_xvfb.sh (ImageMagick does the decoding).

  scene_pixels.py pixel <png> <x> <y>
      prints "r g b" of one pixel.
  scene_pixels.py column <png> <x> <top> <bottom> <refX> <refY>
      the share of rows top .. bottom - 1 whose pixel at x stands out from the pixel at
      (refX, refY) by more than 12 in some channel (a gauge's fill height).
  scene_pixels.py differ <a.png> <b.png> <x> <y> <w> <h> <threshold>
      the number of pixels of the rectangle whose channels differ between the two pictures
      by more than the threshold in some channel.
  scene_pixels.py crop <png> <x> <y> <w> <h> <out.png>
      writes the rectangle as its own picture.
"""
import subprocess
import sys


def read(png, x, y, w, h):
    ppm = subprocess.run(["convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "ppm:-"],
                         check=True, stdout=subprocess.PIPE).stdout
    # P6 header: magic, width, height, maxval, each ended by whitespace.
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not ppm[pos:pos + 1].isspace():
            pos += 1
        fields.append(ppm[start:pos])
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    if (width, height) != (w, h):
        sys.exit(f"crop {w}x{h}+{x}+{y} lies outside {png}")
    data = ppm[pos:]
    return [[tuple(data[(r * w + c) * 3:(r * w + c) * 3 + 3]) for c in range(w)] for r in range(h)]


def stands_out(p, q, threshold):
    return max(abs(a - b) for a, b in zip(p, q)) > threshold


def main(args):
    op = args[0]
    if op == "pixel":
        png, x, y = args[1], int(args[2]), int(args[3])
        print(*read(png, x, y, 1, 1)[0][0])
    elif op == "column":
        png, x, top, bottom, rx, ry = args[1], *map(int, args[2:7])
        ref = read(png, rx, ry, 1, 1)[0][0]
        rows = read(png, x, top, 1, bottom - top)
        print(f"{sum(stands_out(r[0], ref, 12) for r in rows) / (bottom - top):.3f}")
    elif op == "differ":
        a, b, x, y, w, h, threshold = args[1], args[2], *map(int, args[3:8])
        pa, pb = read(a, x, y, w, h), read(b, x, y, w, h)
        print(sum(stands_out(pa[r][c], pb[r][c], threshold) for r in range(h) for c in range(w)))
    elif op == "crop":
        png, x, y, w, h, out = args[1], *map(int, args[2:6]), args[6]
        subprocess.run(["convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", out], check=True)
    else:
        sys.exit(f"unknown operation {op}")


if __name__ == "__main__":
    main(sys.argv[1:])
