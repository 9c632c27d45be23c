#!/usr/bin/env python3
"""Checks one screenshot pair against the frame loop: STEM.png is 1600 x 1200 indexed, each
pixel of STEM-raw.png repeated 5 across and 6 down; STEM-raw.png is 320 x 200 indexed with
pHYs 6 across, 5 down (pixels 5 wide to 6 high) and tEXt naming the program, the version and
the frame number; and it is exactly that frame of a --dump of the same seed.

    check_screenshot.py STEM TEXSPIN TEXTURE SEED VERSION
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

stem, texspin, texture, seed, version = sys.argv[1:6]


def fail(message):
    print("FAIL: %s: %s" % (stem, message))
    sys.exit(1)


shown = Image.open(stem + ".png")
raw = Image.open(stem + "-raw.png")
shown.load()
raw.load()
if shown.mode != "P" or shown.size != (1600, 1200):
    fail("the picture is %s %r, not indexed 1600 x 1200" % (shown.mode, shown.size))
if raw.mode != "P" or raw.size != (320, 200):
    fail("the raw frame is %s %r, not indexed 320 x 200" % (raw.mode, raw.size))
if raw.info.get("aspect") != (6, 5):
    fail("pHYs of the raw frame: %r" % raw.info.get("aspect"))
if raw.text.get("Software") != "texspin" or raw.text.get("Version") != version:
    fail("tEXt of the raw frame: %r" % raw.text)
if shown.getpalette()[:768] != raw.getpalette()[:768]:
    fail("the two palettes differ")
if shown.resize((320, 200), Image.NEAREST).resize((1600, 1200), Image.NEAREST).tobytes() != \
        shown.tobytes() or shown.resize((320, 200), Image.NEAREST).tobytes() != raw.tobytes():
    fail("the picture is not the raw frame repeated 5 x 6")

number = int(raw.text["Frame"])
with tempfile.TemporaryDirectory() as dump:
    subprocess.run([texspin, "--texture", texture, "--seed", seed, "--headless", "--frames",
                    str(number + 1), "--dump", dump], check=True)
    frame = Image.open(os.path.join(dump, "frame-%05d.png" % number))
    if frame.tobytes() != raw.tobytes() or frame.getpalette() != raw.getpalette():
        fail("not frame %d of the loop" % number)
covered = sum(1 for p in raw.crop((120, 60, 200, 140)).getdata() if p != 0)
if covered < 1000:
    fail("frame %d shows no square" % number)
print("%s: frame %d of the loop" % (os.path.basename(stem), number))
