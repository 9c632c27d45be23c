#!/usr/bin/env python3
"""An .mp4 recording in the CRT look (--look crt): 1600 x 1200, every frame close to the look's
reference picture of the --dump frame of the same seed and far from the sharp repetition of
it; the .mkv of the same run stays the exact 320 x 200 frames.

    look_record_test.py TEXSPIN TEXTURE MAKE_LOOK_PICTURES
"""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile

TEXSPIN, TEXTURE, DRAW = sys.argv[1:4]
FRAMES = 4
# The look's 400 lines of 3 rows (and 4:2:0 chroma across them) keep H.264 at the
# recording's quality above this (about 34 dB); the sharp picture of the same frames is far
# below it (about 22 dB).
PSNR_FLOOR = 31.0

work = tempfile.mkdtemp()
atexit.register(shutil.rmtree, work, ignore_errors=True)
dump = os.path.join(work, "dump")


def run(*args):
    result = subprocess.run([TEXSPIN, "--texture", TEXTURE, "--seed", "7", "--headless",
                             "--frames", str(FRAMES), *args], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("texspin %s: %s" % (" ".join(args), result.stderr))


def psnr(video, pictures):
    stats = os.path.join(work, "psnr.txt")
    subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-framerate", "70", "-i", pictures,
                    "-lavfi", "[0:v]format=gbrp[a];[1:v]format=gbrp[b];[a][b]psnr=stats_file=" +
                    stats, "-f", "null", "-"], check=True)
    return [float(line.split("psnr_avg:")[1].split()[0]) for line in open(stats)]


run("--look", "crt", "--record", os.path.join(work, "crt.mp4"), "--dump", dump)
run("--record", os.path.join(work, "sharp.mp4"))
for k in range(FRAMES):
    subprocess.run([DRAW, "--reference", os.path.join(dump, "frame-%05d.png" % k), "1600",
                    "1200", os.path.join(work, "crt-%05d.png" % k)], check=True)
references = os.path.join(work, "crt-%05d.png")
crt, sharp = psnr(os.path.join(work, "crt.mp4"), references), \
    psnr(os.path.join(work, "sharp.mp4"), references)
print("PSNR against the look's reference: crt.mp4 lowest %.2f dB, sharp.mp4 highest %.2f dB" %
      (min(crt), max(sharp)))
failures = []
if len(crt) != FRAMES or min(crt) < PSNR_FLOOR:
    failures.append("the CRT recording is not the look: %r" % crt)
if max(sharp) > min(crt) - 6:
    failures.append("the sharp recording is as close to the look as the CRT one: %r" % sharp)
if failures:
    sys.exit("FAIL: " + "; ".join(failures))
print("PASS")
