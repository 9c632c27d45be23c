#!/usr/bin/env python3
"""Finds a frame of the demo in a screenshot of xterm showing it in sixel, laid out for a
terminal of COLUMNS x ROWS cells in a window of xterm's 2-pixel border: the surround of the
picture is black, every pixel of the picture is one of the palette's colours, and the picture
is one of the dumped frames scaled to its size. Sixel colour registers are given in percent, so
a palette colour comes back within the rounding of that: 2 of 255 a component in xterm.

    check_sixel_shot.py SHOT.png DUMP_DIR COLUMNS ROWS
"""
import glob
import sys

from PIL import Image, ImageChops

shot_path, dump_dir = sys.argv[1:3]
columns, rows = int(sys.argv[3]), int(sys.argv[4])
shot = Image.open(shot_path).convert("RGB")
BORDER = 2

# The picture's place as the demo lays it out: the cell size as the kernel tells it (the
# window's pixels over its cells), the largest 4:3 picture of whole sixel bands in all rows
# but the last, within 1000 x 750 pixels, centred on whole cells.
cw, ch = shot.width // columns, shot.height // rows
area_w, area_h = min(columns * cw, 1000), min((rows - 1) * ch, 750)
if area_w * 3 <= area_h * 4:
    width, height = area_w, area_w * 3 // 4
else:
    width, height = area_h * 4 // 3, area_h
height = max(6, height // 6 * 6)
width = min(area_w, (height * 4 + 1) // 3)
cell_columns, cell_rows = -(-width // cw), -(-height // ch)
left = BORDER + (columns - cell_columns) // 2 * cw
top = BORDER + (rows - 1 - cell_rows) // 2 * ch
box = (left, top, left + width, top + height)
picture = shot.crop(box)

# The surround: every pixel of the cells outside the picture black.
screen = shot.crop((BORDER, BORDER, BORDER + columns * cw, BORDER + rows * ch))
mask = Image.new("L", screen.size, 255)
mask.paste(0, (left - BORDER, top - BORDER, left - BORDER + width, top - BORDER + height))
lit = ImageChops.multiply(screen.convert("L").point(lambda v: 255 if v > 0 else 0), mask)
stray = lit.histogram()[255]
print(f"surround: {stray} pixels not black")
if stray:
    sys.exit(f"the picture's surround is not black: {stray} pixels, within {lit.getbbox()}")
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
