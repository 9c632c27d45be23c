#!/usr/bin/env python3
"""Finds a frame of the demo in a screenshot of xterm showing it in sixel: inside the picture
(what is not xterm's white) every pixel is one of the palette's colours, and the picture is one
of the dumped frames scaled to its size. Sixel colour registers are given in percent, so a
palette colour comes back within the rounding of that: 2 of 255 a component in xterm.

    check_sixel_shot.py SHOT.png DUMP_DIR
"""
import glob
import sys

from PIL import Image, ImageChops

shot_path, dump_dir = sys.argv[1:3]
shot = Image.open(shot_path).convert("RGB")
white = Image.new("RGB", shot.size, (255, 255, 255))
box = ImageChops.difference(shot, white).getbbox()
if not box:
    sys.exit("the screenshot is all white")
picture = shot.crop(box)
width, height = picture.size

frames = sorted(glob.glob(f"{dump_dir}/frame-*.png"))
first = Image.open(frames[0])
palette = first.getpalette()[:768]
SLACK = 2
colours = set()
for k in range(256):
    r, g, b = palette[3 * k:3 * k + 3]
    for dr in range(-SLACK, SLACK + 1):
        for dg in range(-SLACK, SLACK + 1):
            for db in range(-SLACK, SLACK + 1):
                colours.add((r + dr, g + dg, b + db))
counts = picture.getcolors(maxcolors=width * height)
exact = sum(n for n, c in counts if c in colours)
print(f"picture {width} x {height} at {box[:2]}: {exact} of {width * height} pixels "
      f"in palette colours, {len(counts)} colours")
if exact < 0.999 * width * height:
    strays = sorted((n, c) for n, c in counts if c not in colours)[-5:]
    sys.exit(f"colours outside the palette: {strays}")

def equal_pixels(frame, picture):
    """Of the pixels where either shows the square (not black), how many of picture are within
    the slack of frame (both RGB, the same size)."""
    near = [c.point(lambda v: 255 if v <= SLACK else 0)
            for c in ImageChops.difference(frame, picture).split()]
    equal = ImageChops.darker(ImageChops.darker(near[0], near[1]), near[2])
    square = ImageChops.lighter(frame.convert("L"), picture.convert("L")).point(
        lambda v: 255 if v > 0 else 0)
    return ImageChops.darker(equal, square).histogram()[255], square.histogram()[255]


def scaled(frame):
    """The frame scaled to the picture's size, each pixel from the source pixel under its
    centre."""
    rgb = frame.convert("RGB")
    src = rgb.load()
    out = Image.new("RGB", (width, height))
    dst = out.load()
    columns = [(2 * x + 1) * 320 // (2 * width) for x in range(width)]
    for y in range(height):
        sy = (2 * y + 1) * 200 // (2 * height)
        for x in range(width):
            dst[x, y] = src[columns[x], sy]
    return out


# Pillow's own nearest scaling picks the candidates; the few best are scaled exactly.
def share(counts):
    equal, square = counts
    return equal / square if square else 0.0


ranked = sorted(frames, key=lambda name: -share(equal_pixels(
    Image.open(name).convert("RGB").resize((width, height), Image.NEAREST), picture)))
best, best_name = max(((equal_pixels(scaled(Image.open(name)), picture), name)
                      for name in ranked[:3]), key=lambda pair: share(pair[0]))
print(f"best frame {best_name}: {best[0]} of the square's {best[1]} pixels equal")
if share(best) < 0.995:
    sys.exit("no frame of the run is in the screenshot")
