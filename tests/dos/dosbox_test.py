#!/usr/bin/env python3
"""TEXSPIN.EXE in DOSBox, against the native program.

    dosbox_test.py CASE DOS_BUILD NATIVE_TEXSPIN TEXTURE TOOLS

DOS_BUILD holds TEXSPIN.EXE and FAULTS.EXE, TOOLS the batch files' STUFFKEY.COM (a key into
the keyboard buffer) and VIDEOMOD.COM (the BIOS's video mode as the exit status). CASE is one of:
  frames    still frames and seed runs, each captured (Ctrl+F5 under Xvfb) and compared with
            the native program's frame to the byte, indices and palette;
  demo      a run without arguments draws frames, a key ends it, text mode is back and the
            key is still in the keyboard buffer;
  messages  --help, unknown options and bad values, and bad textures: the same words as the
            native program's, the same exit status, and text mode back;
  faults    processor exceptions raised in graphics mode (FAULTS.EXE): text mode back, one
            line with the vector and the address, status 3; timer interrupts that arrive in
            protected mode reach the BIOS and are not taken for the double fault on their vector.

DOSBox runs with a configuration of its own, HOME in a scratch folder, the test's folder as
drive C: and a batch file as the program. Without a display (messages) it runs on SDL's dummy
driver. Every wait is for an event (a file, a capture, an exit) with a safety net of a minute;
nothing depends on the machine's speed. Exit status 77 (skipped) when DOSBox, Xvfb or xdotool is
missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image

from dosbox_config import dosbox_config

SAFETY_NET = 60.0  # seconds: a loaded machine, never a speed figure


def skip(why):
    print(f"{why}: skipped")
    sys.exit(77)


def fail(why):
    print(f"FAIL: {why}")
    sys.exit(1)


def wait_for(predicate, what, timeout=SAFETY_NET, every=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(every)
    fail(f"no {what} within {timeout:.0f} s")


class Xvfb:
    """A private X display; the DOSBox window lives there and xdotool sends it keys."""

    def __init__(self, work):
        read, write = os.pipe()
        self.log = open(os.path.join(work, "xvfb.log"), "w")
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write,), stderr=self.log)
        os.close(write)
        with os.fdopen(read) as displays:
            number = displays.readline().strip()  # written once Xvfb is ready
        if not number:
            fail("Xvfb did not start")
        self.display = f":{number}"

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()


class DosBox:
    """One DOSBox session running the batch file lines on drive C: (the folder drive)."""

    def __init__(self, work, drive, lines, display=None):
        self.drive = drive
        self.captures = os.path.join(work, "captures")
        os.makedirs(self.captures, exist_ok=True)
        home = os.path.join(work, "home")
        os.makedirs(home, exist_ok=True)
        with open(os.path.join(drive, "RUN.BAT"), "w", newline="\r\n") as batch:
            batch.write("@echo off\n" + "\n".join(lines) + "\n")
        config = os.path.join(work, "dosbox.conf")
        with open(config, "w") as c:
            c.write(dosbox_config(drive, captures=self.captures))
        env = dict(os.environ, HOME=home)
        if display:
            env["DISPLAY"] = display
            env.pop("SDL_VIDEODRIVER", None)
        else:
            env["SDL_VIDEODRIVER"] = "dummy"
        self.env = env
        self.log = open(os.path.join(work, "dosbox.log"), "w")
        self.process = subprocess.Popen(["dosbox", "-conf", config, "-noconsole"], env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL)
        self.window = None
        if display:
            self.window = wait_for(self._find_window, "DOSBox window")
        self.taken = set()

    def _find_window(self):
        found = subprocess.run(["xdotool", "search", "--pid", str(self.process.pid)],
                               env=self.env, capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def key(self, name):
        # xdotool's status says nothing here: it fails on Xvfb's answer about the input focus
        # even where the key went through. What the key does is waited for instead.
        subprocess.run(["xdotool", "key", "--window", self.window, name], env=self.env,
                       stderr=subprocess.DEVNULL)

    def capture(self):
        """The next Ctrl+F5 capture, once DOSBox has written it whole. The key goes again while
        none comes: a window that has only just appeared may not take keys yet."""
        sent = [0.0]

        def written():
            if time.monotonic() - sent[0] > 5:
                self.key("ctrl+F5")
                sent[0] = time.monotonic()
            for name in sorted(os.listdir(self.captures)):
                if name in self.taken or not name.endswith(".png"):
                    continue
                try:
                    with Image.open(os.path.join(self.captures, name)) as image:
                        image.load()
                        self.taken.add(name)
                        return image.copy()
                except (OSError, SyntaxError):
                    return None  # still being written
            return None

        return wait_for(written, "capture")

    def wait(self):
        try:
            self.process.wait(timeout=SAFETY_NET)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("DOSBox did not end")
        self.log.close()

    def file(self, name):
        path = os.path.join(self.drive, name)
        return wait_for(lambda: os.path.exists(path) and path, name)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def status_lines(command, tag):
    """Batch lines running command, its exit status (0..3, or 19 for mode 13h) then written
    to TAG.RC."""
    lines = [command]
    for status in (19, 3, 2, 1):
        lines.append(f"if errorlevel {status} goto {tag}{status}")
    lines += [f"echo 0 > {tag}.RC", f"goto {tag}end"]
    for status in (19, 3, 2, 1):
        lines += [f":{tag}{status}", f"echo {status} > {tag}.RC", f"goto {tag}end"]
    lines.append(f":{tag}end")
    return lines


def read_status(drive, tag):
    with open(os.path.join(drive, f"{tag.upper()}.RC")) as f:  # DOS's names are upper case
        return int(f.read().split()[0])


def indices_and_colours(image):
    """The picture's palette indices and its 256 colours as the DAC's 6-bit values."""
    if image.mode != "P" or image.size != (320, 200):
        return None
    palette = (image.getpalette() or [])[:768]
    palette += [0] * (768 - len(palette))
    return bytes(image.getdata()), bytes(v >> 2 for v in palette)


def native_still(native, texture, work, angles):
    out = os.path.join(work, "still-%d-%d-%d.png" % angles)
    subprocess.run([native, "--frame", "%d,%d,%d" % angles, "--output", out, "--texture",
                    texture], check=True)
    with Image.open(out) as image:
        return indices_and_colours(image)


def native_seed_frame(native, texture, work, seed, frames):
    dump = os.path.join(work, f"dump-{seed}-{frames}")
    subprocess.run([native, "--headless", "--seed", str(seed), "--frames", str(frames),
                    "--dump", dump, "--texture", texture], check=True)
    with Image.open(os.path.join(dump, "frame-%05d.png" % (frames - 1))) as image:
        return indices_and_colours(image)


def describe_difference(got, expected):
    if got is None:
        return "not a 320 x 200 picture of palette indices"
    pixels = sum(1 for a, b in zip(got[0], expected[0]) if a != b)
    colours = sum(1 for a, b in zip(got[1], expected[1]) if a != b)
    return f"{pixels} pixels and {colours} palette bytes differ"


# Still frames (spin angles) and seed runs (seed, passes): the frame the DOS program shows last.
STILLS = [(0, 0, 0), (30, 40, 50), (90, 0, 0), (180, 90, 45), (359, 1, 271), (360, 360, 360)]
SEED_RUNS = [(7, 1), (7, 100), (7, 700), (1, 37), (12345, 400)]


def run_frames(exe_dir, native, texture, work):
    cases = [("--frame %d,%d,%d" % a, native_still(native, texture, work, a)) for a in STILLS]
    cases += [(f"--seed {s} --frames {n}", native_seed_frame(native, texture, work, s, n))
              for s, n in SEED_RUNS]
    # Each run shows its frame until a key; the key stays unread, so CHOICE takes it before the
    # next run (and would wait forever if it were gone).
    lines = []
    for k, (args, _) in enumerate(cases):
        lines += [f"TEXSPIN.EXE {args}", "choice /c:k /n > NUL", f"echo {k} > DONE{k}.TXT"]
    xvfb = Xvfb(work)
    box = None
    try:
        box = DosBox(work, exe_dir, lines, xvfb.display)
        for k, (args, expected) in enumerate(cases):
            # Captures until one shows the frame: the run draws its start-up and earlier frames
            # first. A frame that never comes fails at the safety net, with the last difference.
            deadline = time.monotonic() + SAFETY_NET
            last = None
            while True:
                got = indices_and_colours(box.capture())
                if got == expected:
                    break
                last = got
                if time.monotonic() > deadline:
                    fail(f"TEXSPIN.EXE {args}: {describe_difference(last, expected)}")
            print(f"TEXSPIN.EXE {args}: the native frame, to the byte")
            box.key("k")
            box.file(f"DONE{k}.TXT")
        box.wait()
    finally:
        if box:
            box.close()
        xvfb.close()


def run_demo(exe_dir, native, texture, work):
    lines = ["TEXSPIN.EXE", "echo ended > ENDED.TXT",
             # The key that ended the demo is still waiting: CHOICE takes it at once.
             "choice /c:kq /n > NUL", "if errorlevel 2 goto gone", "echo left > KEY.TXT",
             "goto next", ":gone", "echo gone > KEY.TXT", ":next",
             "choice /c:x /n > NUL"]  # holds the text screen until the test ends
    xvfb = Xvfb(work)
    box = None
    try:
        box = DosBox(work, exe_dir, lines, xvfb.display)

        def drawing():
            got = indices_and_colours(box.capture())
            return got is not None and any(got[0])
        wait_for(drawing, "frame with the square on it", every=0.2)
        print("a run without arguments draws the square")
        box.key("k")
        box.file("ENDED.TXT")
        # The screen once the program has ended (a capture of the picture before may still come).
        text = wait_for(lambda: (lambda c: c.size != (320, 200) and c)(box.capture()),
                        "text screen after the key")
        print(f"after the key: text mode ({text.size[0]} x {text.size[1]})")
        # If the key had been taken, CHOICE would wait: q, sent after a minute, tells so.
        key = os.path.join(exe_dir, "KEY.TXT")
        deadline = time.monotonic() + SAFETY_NET
        while not os.path.exists(key) and time.monotonic() < deadline:
            time.sleep(0.05)
        if not os.path.exists(key):
            box.key("q")
            box.file("KEY.TXT")
        with open(key) as f:
            if f.read().strip() != "left":
                fail("the key that ended the demo was not left in the keyboard buffer")
        print("the key that ended it is still in the keyboard buffer")
    finally:
        if box:
            box.close()
        xvfb.close()


def native_message(native, work, args):
    """The native program's words (stdout and stderr) and exit status for the arguments."""
    done = subprocess.run([native] + args, cwd=work, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL)
    return done.stdout + done.stderr, done.returncode


def run_messages(exe_dir, native, texture, work):
    os.makedirs(os.path.join(exe_dir, "FOLDER.PCX"))
    with open(os.path.join(exe_dir, "SHORT.PCX"), "wb") as f:
        f.write(b"\x0a\x05\x01")
    with open(texture, "rb") as f:
        whole = f.read()
    with open(os.path.join(exe_dir, "CUT.PCX"), "wb") as f:
        f.write(whole[:3000])
    with open(os.path.join(exe_dir, "NOTPCX.PCX"), "wb") as f:
        f.write(b"GIF89a" + bytes(range(256)) * 8)
    # Arguments, and whether the run needs a key waiting to end (the demo's runs).
    cases = [
        (["--bogus"], False),
        (["-x"], False),
        (["extra"], False),
        (["--seed", "x"], False),
        (["--seed", "5", "--seed", "6"], False),
        (["--frames", "-1"], False),
        (["--frame", "1,2"], False),
        (["--frame", "1,2,361"], False),
        (["--texture", "NOPE.PCX"], True),
        (["--texture", "FOLDER.PCX"], True),
        (["--texture", "SHORT.PCX"], True),
        (["--texture", "CUT.PCX"], True),
        (["--texture", "NOTPCX.PCX", "--seed", "3"], True),
        (["--texture", "S_BRIVEL.PCX"], True),
        (["--help"], False),
    ]
    lines = []
    for k, (args, needs_key) in enumerate(cases):
        if needs_key:
            lines.append("STUFFKEY.COM")  # a key waiting: start-up, then the first key test ends it
        lines += status_lines(f"TEXSPIN.EXE {' '.join(args)} > OUT{k}.TXT", f"R{k}")
        if needs_key:
            lines.append("choice /c:k /n > NUL")
            lines += status_lines("VIDEOMOD.COM", f"M{k}")
    box = DosBox(work, exe_dir, lines)
    try:
        box.wait()
    finally:
        box.close()
    for k, (args, needs_key) in enumerate(cases):
        with open(os.path.join(exe_dir, f"OUT{k}.TXT"), "rb") as f:
            raw = f.read()
        if b"\n" in raw.replace(b"\r\n", b""):
            fail(f"TEXSPIN.EXE {' '.join(args)}: a line ends without CR LF")
        got = raw.decode("ascii").replace("\r\n", "\n")
        status = read_status(exe_dir, f"R{k}")
        if needs_key and read_status(exe_dir, f"M{k}") != 3:
            fail(f"TEXSPIN.EXE {' '.join(args)}: not back in text mode")
        native_args = args + (["--headless", "--frames", "0"] if needs_key else [])
        if args == ["--help"]:
            if status != 0 or not got.startswith("texspin ") or "--frame X,Y,Z" not in got:
                fail(f"--help: status {status}, said {got!r}")
            print("--help: the options, status 0")
            continue
        expected, expected_status = native_message(native, exe_dir, native_args)
        if (got, status) != (expected, expected_status):
            fail(f"TEXSPIN.EXE {' '.join(args)}: said {got!r} with status {status}; the "
                 f"native program says {expected!r} with status {expected_status}")
        print(f"TEXSPIN.EXE {' '.join(args)}: {got.strip() or '(nothing)'} (status {status})")


# Faults, and the start of the line each one gives.
FAULTS = [
    ("gp", "texspin: processor exception 13 (general protection fault, error code 0x0078) at 0x"),
    ("ud", "texspin: processor exception 6 (invalid opcode) at 0x"),
    ("de", "texspin: processor exception 0 (divide error) at 0x"),
    ("irq", "texspin: processor exception 13 (general protection fault, error code 0x0078) at 0x"),
]


def run_faults(exe_dir, work):
    lines = []
    for kind, _ in FAULTS:
        lines += status_lines(f"FAULTS.EXE {kind} > {kind}.TXT", f"R{kind}")
        lines += status_lines("VIDEOMOD.COM", f"M{kind}")
    box = DosBox(work, exe_dir, lines)
    try:
        box.wait()
    finally:
        box.close()
    line = re.compile(r"[^\n]* at 0x[0-9A-F]{8} in the program; it stopped there\r\n")
    for kind, start in FAULTS:
        with open(os.path.join(exe_dir, f"{kind.upper()}.TXT"), "rb") as f:
            said = f.read().decode("ascii")
        if not said.startswith(start) or not line.fullmatch(said):
            fail(f"FAULTS.EXE {kind}: said {said!r}")
        status, mode = read_status(exe_dir, f"R{kind}"), read_status(exe_dir, f"M{kind}")
        if status != 3 or mode != 3:
            fail(f"FAULTS.EXE {kind}: status {status}, video mode {mode}")
        print(f"FAULTS.EXE {kind}: {said.strip()} (status 3, text mode)")


def main():
    if len(sys.argv) != 6:
        print(__doc__)
        sys.exit(2)
    case, dos_build, native, texture, tools = sys.argv[1:]
    if not shutil.which("dosbox"):
        skip("DOSBox is not installed")
    if case in ("frames", "demo") and not (shutil.which("Xvfb") and shutil.which("xdotool")):
        skip("Xvfb or xdotool is not installed")
    work = tempfile.mkdtemp(prefix="texspin-dos-")
    try:
        drive = os.path.join(work, "c")
        os.makedirs(drive)
        for name in ("TEXSPIN.EXE", "FAULTS.EXE"):
            shutil.copy(os.path.join(dos_build, name), os.path.join(drive, name))
        for name in ("STUFFKEY.COM", "VIDEOMOD.COM"):
            shutil.copy(os.path.join(tools, name), os.path.join(drive, name))
        shutil.copy(texture, os.path.join(drive, "S_BRIVEL.PCX"))
        if case == "frames":
            run_frames(drive, native, texture, work)
        elif case == "demo":
            run_demo(drive, native, texture, work)
        elif case == "messages":
            run_messages(drive, native, texture, work)
        elif case == "faults":
            run_faults(drive, work)
        else:
            print(__doc__)
            sys.exit(2)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
