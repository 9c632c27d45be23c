#!/usr/bin/env python3
"""Recordings checked with FFmpeg's own tools and Pillow against the --dump frames of the same
seed: .mkv exactly, .mp4 within a PSNR floor, .gif and .apng by palette index and colour, with
their timing; each recording's peak resident memory; a run cut short by SIGINT; an .mp4 killed
by SIGKILL; runs of no frame; bad and unwritable names.

    record_test.py TEXSPIN TEXTURE [MEMORY_MB]

MEMORY_MB (default 150, 0: not checked, as under the sanitizers) is the most any recording run
may hold resident, the 1600 x 1200 H.264 one included, on a machine of any number of cores.
"""
import json
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time

from PIL import GifImagePlugin, Image

TEXSPIN, TEXTURE = sys.argv[1], sys.argv[2]
MEMORY_MB = int(sys.argv[3]) if len(sys.argv) > 3 else 150
SEED = "7"
FRAMES = 70  # one second at 70 Hz
# Every frame of the H.264 file, decoded to RGB with its own colour tags, must be at least this
# close to the 1600 x 1200 repetition of the dump frame. 4:2:0 chroma smears the 5-pixel-wide
# blocks' colour edges; the luma stays far above this.
PSNR_FLOOR = 37.0

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def run(*args, **kwargs):
    return subprocess.run(
        [TEXSPIN, "--texture", TEXTURE, "--seed", SEED, *args],
        capture_output=True, text=True, **kwargs)


def probe(path, *entries):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-show_streams", "-show_frames",
         "-of", "json", path], capture_output=True, text=True, check=True).stdout
    return json.loads(out)


def decode_rgb(path, width, height):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    size = width * height * 3
    return [raw[i:i + size] for i in range(0, len(raw), size)]


def png_chunks(path):
    data = open(path, "rb").read()
    pos, chunks = 8, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.append((kind, data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    return chunks


work = tempfile.mkdtemp(prefix="texspin-record-")
dump = os.path.join(work, "dump")
result = run("--headless", "--frames", str(FRAMES), "--dump", dump)
assert result.returncode == 0, result.stderr
frames = [Image.open(os.path.join(dump, "frame-%05d.png" % k)) for k in range(FRAMES)]
indices = [f.tobytes() for f in frames]
rgb = [f.convert("RGB").tobytes() for f in frames]


def recorded(name, *extra):
    """Records FRAMES frames into work/name; checks the run's status, its silence and its
    peak resident set size. GNU time measures it: a child forked from this process would
    start with this process's pages counted."""
    path = os.path.join(work, name)
    peak = os.path.join(work, "peak.txt")
    result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak, TEXSPIN, "--texture",
                             TEXTURE, "--seed", SEED, "--headless", "--frames", str(FRAMES),
                             "--record", path, *extra], capture_output=True, text=True)
    check(result.returncode == 0 and result.stderr == "",
          "%s: status %d, %r" % (name, result.returncode, result.stderr))
    peak_mb = int(open(peak).read().split()[-1]) / 1024  # kilobytes
    print("%s: peak resident %.0f MB" % (name, peak_mb))
    check(not MEMORY_MB or peak_mb <= MEMORY_MB,
          "%s: peak resident %.0f MB, more than %d MB" % (name, peak_mb, MEMORY_MB))
    return path


# .mkv: FFV1 RGB at 320 x 200 with 5:6 pixels, every frame exactly the dump's, at k/70 s.
mkv = recorded("a.mkv")
info = probe(mkv)
stream = info["streams"][0]
check(stream["codec_name"] == "ffv1", "mkv codec " + stream["codec_name"])
check((stream["width"], stream["height"]) == (320, 200), "mkv size")
check(stream["sample_aspect_ratio"] == "5:6", "mkv SAR " + stream.get("sample_aspect_ratio", ""))
check(stream["pix_fmt"] in ("bgr0", "rgb32", "0rgb", "bgra"), "mkv pixels " + stream["pix_fmt"])
check(int(stream["nb_read_frames"]) == FRAMES, "mkv frames " + stream["nb_read_frames"])
times = [float(f["best_effort_timestamp_time"]) for f in info["frames"]]
check(all(abs(t - k / 70) <= 0.0005 for k, t in enumerate(times)), "mkv times %r" % times[:5])
decoded = decode_rgb(mkv, 320, 200)
check(len(decoded) == FRAMES and all(d == e for d, e in zip(decoded, rgb)),
      "mkv frames differ from the dump")

# The same with --fps 35: frame k at k/35 s.
info = probe(recorded("slow.mkv", "--fps", "35"))
times = [float(f["best_effort_timestamp_time"]) for f in info["frames"]]
check(all(abs(t - k / 35) <= 0.0005 for k, t in enumerate(times)), "--fps 35 times %r" % times[:5])

# .mp4: H.264 1600 x 1200 yuv420p, 70 fps, tagged BT.709, index first, every frame close.
mp4 = recorded("a.mp4")
info = probe(mp4)
stream = info["streams"][0]
check(stream["codec_name"] == "h264" and stream["pix_fmt"] == "yuv420p", "mp4 codec")
check((stream["width"], stream["height"]) == (1600, 1200), "mp4 size")
check(stream["r_frame_rate"] == "70/1" and stream["avg_frame_rate"] == "70/1",
      "mp4 rate " + stream["r_frame_rate"] + " " + stream["avg_frame_rate"])
check(int(stream["nb_read_frames"]) == FRAMES, "mp4 frames " + stream["nb_read_frames"])
times = [float(f["best_effort_timestamp_time"]) for f in info["frames"]]
check(all(abs(t - k / 70) <= 0.000001 for k, t in enumerate(times)), "mp4 times %r" % times[:5])
check(stream.get("color_space") == "bt709" and stream.get("color_range") == "tv",
      "mp4 colour tags %r" % {k: v for k, v in stream.items() if k.startswith("color")})
boxes, data, pos = [], open(mp4, "rb").read(), 0
while pos < len(data):
    size, kind = struct.unpack(">I4s", data[pos:pos + 8])
    boxes.append(kind)
    pos += size if size > 1 else len(data)
check(b"moov" in boxes and boxes.index(b"moov") < boxes.index(b"mdat"), "mp4 index not first")
stats = os.path.join(work, "psnr.txt")
subprocess.run(["ffmpeg", "-v", "error", "-i", mp4, "-framerate", "70", "-i",
                os.path.join(dump, "frame-%05d.png"), "-lavfi",
                "[0:v]format=gbrp[a];[1:v]scale=1600:1200:flags=neighbor,format=gbrp[b];"
                "[a][b]psnr=stats_file=" + stats, "-f", "null", "-"], check=True)
psnr = [float(line.split("psnr_avg:")[1].split()[0]) for line in open(stats)]
check(len(psnr) == FRAMES, "psnr of %d frames" % len(psnr))
print("mp4 PSNR: lowest %.2f dB, mean %.2f dB (floor %.1f)" %
      (min(psnr), sum(psnr) / len(psnr), PSNR_FLOOR))
check(min(psnr) >= PSNR_FLOOR, "mp4 frame below %.1f dB: %.2f" % (PSNR_FLOOR, min(psnr)))

# .gif: every second frame by palette index, delays 3,3,3,3,3,3,2 hundredths, looping forever.
GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY
gif = Image.open(recorded("a.gif"))
check(gif.n_frames == FRAMES // 2, "gif frames %d" % gif.n_frames)
check(gif.info.get("loop") == 0, "gif does not loop forever: %r" % gif.info.get("loop"))
delays = []
for j in range(gif.n_frames):
    gif.seek(j)
    delays.append(gif.info["duration"] // 10)
    check(gif.mode == "P" and gif.tobytes() == indices[2 * j], "gif frame %d differs" % j)
    check(gif.convert("RGB").tobytes() == rgb[2 * j], "gif frame %d colours" % j)
check(delays[:34] == [3, 3, 3, 3, 3, 3, 2] * 4 + [3] * 6, "gif delays %r" % delays)

# .png and .apng: APNG, every frame at 1/70 s, lossless, 5:6 pixels in pHYs.
for name in ("a.png", "a.apng"):
    path = recorded(name)
    chunks = png_chunks(path)
    controls = [struct.unpack(">HH", c[20:24]) for k, c in chunks if k == b"fcTL"]
    check(len(controls) == FRAMES and set(controls) == {(1, 70)}, name + " delays %r" % controls[:3])
    phys = [struct.unpack(">IIB", c) for k, c in chunks if k == b"pHYs"]
    check(phys == [(6, 5, 0)], name + " pHYs %r" % phys)
    apng = Image.open(path)
    check(apng.n_frames == FRAMES, name + " frames %d" % apng.n_frames)
    for k in range(apng.n_frames):
        apng.seek(k)
        check(apng.convert("RGB").tobytes() == rgb[k], name + " frame %d differs" % k)

# Cut short by SIGINT: the file is finished, with every frame drawn up to then (as many as
# the dump beside it holds) and those frames right.
for name in ("cut.mkv", "cut.mp4"):
    path, cut = os.path.join(work, name), os.path.join(work, "cut-" + name)
    child = subprocess.Popen([TEXSPIN, "--texture", TEXTURE, "--seed", SEED, "--headless",
                              "--frames", "100000000", "--dump", cut, "--record", path],
                             stderr=subprocess.PIPE, text=True)
    deadline = time.time() + 20
    while time.time() < deadline and not os.path.exists(os.path.join(cut, "frame-00040.png")):
        time.sleep(0.02)
    child.send_signal(signal.SIGINT)
    err = child.communicate(timeout=30)[1]
    check(child.returncode == -signal.SIGINT, "%s: status %d %r" % (name, child.returncode, err))
    drawn = len(os.listdir(cut))
    info = probe(path)
    count = int(info["streams"][0]["nb_read_frames"])
    check(count == drawn and drawn > 40, "%s: %d frames recorded of %d drawn" % (name, count, drawn))
    if name.endswith(".mkv"):
        decoded = decode_rgb(path, 320, 200)
        check(len(decoded) == drawn and decoded[:FRAMES] == rgb[:drawn],
              name + ": frames differ from the dump")

# Killed with SIGKILL, an .mp4 keeps every fragment written before the kill (a fragment a
# second, each opened by a key frame) and still plays: its frames are those of the whole
# fragments in it, each decoded without an error. The kill comes once three fragments are in.
def boxes_in(data, start=0, end=None):
    """(kind, offset, size) of each whole box from start; the cut-off one last is left out."""
    end, pos, found = len(data) if end is None else end, start, []
    while pos + 8 <= end:
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if size < 8 or pos + size > end:
            break
        found.append((kind, pos, size))
        pos += size
    return found


def fragment_samples(data):
    """Samples in the whole moof + mdat pairs of a fragmented MP4."""
    top, samples = boxes_in(data), 0
    for (kind, pos, size), following in zip(top, top[1:]):
        if kind != b"moof" or following[0] != b"mdat":
            continue
        for traf in (b for b in boxes_in(data, pos + 8, pos + size) if b[0] == b"traf"):
            for trun in (b for b in boxes_in(data, traf[1] + 8, traf[1] + traf[2])
                         if b[0] == b"trun"):
                samples += struct.unpack(">I", data[trun[1] + 12:trun[1] + 16])[0]
    return samples


killed = os.path.join(work, "killed.mp4")
child = subprocess.Popen([TEXSPIN, "--texture", TEXTURE, "--seed", SEED, "--headless",
                          "--frames", "100000000", "--record", killed], stderr=subprocess.PIPE)
deadline = time.time() + 60
while time.time() < deadline and child.poll() is None:
    data = open(killed, "rb").read() if os.path.exists(killed) else b""
    if [k for k, _, _ in boxes_in(data)].count(b"mdat") >= 3:
        break
    time.sleep(0.05)
child.kill()
child.wait(timeout=30)
data = open(killed, "rb").read()
kept = fragment_samples(data)
# The fragment being written at the kill may be there in part, and is not asked for.
decoded = subprocess.run(["ffmpeg", "-v", "error", "-threads", "1", "-i", killed,
                          "-frames:v", str(kept), "-f", "null", "-"], capture_output=True, text=True)
probed = subprocess.run(["ffprobe", "-v", "quiet", "-count_frames", "-show_streams", "-of", "json",
                         killed], capture_output=True, text=True)
count = int(json.loads(probed.stdout)["streams"][0]["nb_read_frames"]) if probed.returncode == 0 else 0
print("killed mp4: %d bytes, %d frames in whole fragments, %d read" % (len(data), kept, count))
check(kept >= 3 and count >= kept, "killed mp4: %d frames read of %d kept" % (count, kept))
check(decoded.returncode == 0 and decoded.stderr == "", "killed mp4: " + decoded.stderr[:300])

# No frame to come (--frames 0): refused before the run, one line, status 2, no file.
for name in ("z.mkv", "z.mp4", "z.gif", "z.png"):
    path = os.path.join(work, name)
    result = run("--headless", "--frames", "0", "--record", path)
    check(result.returncode == 2 and result.stderr.count("\n") == 1 and "--frames 0" in result.stderr,
          "%s: %d %r" % (name, result.returncode, result.stderr))
    check(not os.path.exists(path), name + " left behind")

# Any other extension: one line naming those supported, status 2, nothing written. A file that
# cannot be created: one line, status 2, before the first frame.
for args in (["--headless", "--frames", "3"], []):
    for name in ("a.avi", "a", "mkv"):
        path = os.path.join(work, "bad", name)
        result = run(*args, "--record", path)
        check(result.returncode == 2 and result.stderr.count("\n") == 1 and ".mkv" in result.stderr
              and ".apng" in result.stderr, "%s: %d %r" % (name, result.returncode, result.stderr))
    check(not os.path.exists(os.path.join(work, "bad")), "a bad name left something behind")
for args in (["--headless", "--frames", "3", "--dump", os.path.join(work, "nodump")], []):
    result = run(*args, "--record", os.path.join(work, "missing", "x.mp4"))
    check(result.returncode == 2 and result.stderr.count("\n") == 1 and "x.mp4" in result.stderr,
          "unwritable: %d %r" % (result.returncode, result.stderr))
    check(not os.path.exists(os.path.join(work, "nodump")), "frames drawn before the failure")

subprocess.run(["rm", "-rf", work])
if failures:
    sys.exit(1)
print("PASS")
