#!/usr/bin/env python3
"""make bench-dos: TEXSPIN.EXE's frame loop in DOSBox (normal core, fixed cycles), frames per
second at the cycles of a 386, a 486DX2/66 and a Pentium, the fast paths next to the plain
stepping loops compiled the same way.

    dos_bench.py BENCH.EXE TEXTURE

Each rate is frames counted over time, in two clocks: the emulated machine's (BIOS timer ticks,
which DOSBox advances by the cycles it has run, so the figure holds on a loaded machine too) and
the wall's (the batch file marks the time before and after each run with a file, and a run of
one pass, timed the same way, takes out the start-up; a loaded machine gives DOSBox fewer
cycles a second than asked for and lower rates). DOSBox's normal core charges about one cycle
an instruction and models no VGA bus, so these compare code with code, not with a real 486.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "dos"))
from dosbox_config import dosbox_config  # noqa: E402  (the DOS tests' configuration)

CYCLES = [(3000, "a 386"), (26800, "a 486DX2/66"), (60000, "a Pentium")]
TICKS_PER_SECOND = 1193182 / 65536  # the PIT's 18.2 Hz


def run(bench, texture, cycles, passes):
    """Wall seconds of BENCH.EXE fast/stepping for 1 and for passes passes."""
    work = tempfile.mkdtemp(prefix="texspin-dos-bench-")
    try:
        drive = os.path.join(work, "c")
        os.makedirs(drive)
        shutil.copy(bench, os.path.join(drive, "BENCH.EXE"))
        shutil.copy(texture, os.path.join(drive, "S_BRIVEL.PCX"))
        runs = [(path, n) for path in ("fast", "stepping") for n in (1, passes)]
        lines = ["@echo off", "echo > T0.TXT"]
        for k, (path, n) in enumerate(runs):
            lines += [f"BENCH.EXE {path} {n} > R{k}.TXT", f"echo > T{k + 1}.TXT"]
        with open(os.path.join(drive, "RUN.BAT"), "w", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")
        home = os.path.join(work, "home")
        os.makedirs(home)
        config = os.path.join(work, "dosbox.conf")
        with open(config, "w") as f:
            f.write(dosbox_config(drive, cycles=f"fixed {cycles}"))
        env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy")
        subprocess.run(["dosbox", "-conf", config, "-noconsole"], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL, timeout=900)
        marks = [os.stat(os.path.join(drive, f"T{k}.TXT")).st_mtime for k in range(len(runs) + 1)]
        seconds = {run: marks[k + 1] - marks[k] for k, run in enumerate(runs)}
        ticks = {}
        for k, run in enumerate(runs):
            with open(os.path.join(drive, f"R{k}.TXT")) as f:
                ticks[run] = int(f.read().split()[1])
        wall = {path: (passes - 1) / (seconds[(path, passes)] - seconds[(path, 1)])
                for path in ("fast", "stepping")}
        emulated = {path: passes / (ticks[(path, passes)] / TICKS_PER_SECOND)
                    for path in ("fast", "stepping")}
        return emulated, wall
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    bench, texture = sys.argv[1:]
    if not shutil.which("dosbox"):
        sys.exit("make bench-dos needs DOSBox (scripts/install-deps.sh dos)")
    print("TEXSPIN.EXE in DOSBox, core=normal, seed 7: frames per second, emulated time "
          "(wall time)")
    print(f"  {'cycles':>6}  {'class':<12} {'fast paths':>16} {'stepping loops':>16} {'ratio':>6}")
    for cycles, label in CYCLES:
        passes = max(20, cycles // 100)  # a few seconds a run
        emulated, wall = run(bench, texture, cycles, passes)
        cell = lambda path: f"{emulated[path]:.1f} ({wall[path]:.1f})"
        print(f"  {cycles:>6}  {label:<12} {cell('fast'):>16} {cell('stepping'):>16} "
              f"{emulated['fast'] / emulated['stepping']:>5.2f}x", flush=True)


if __name__ == "__main__":
    main()
