#!/usr/bin/env python3
"""The demo in a real tmux: the character modes' cells against the area-averaged frames of the
same seed, a resize, Ctrl+Z and fg, and a key and Ctrl+C ending it with the terminal as it was.

    tmux_test.py TEXSPIN CELL_CHECK TEXTURE WORKDIR
"""
import os
import shutil
import subprocess
import sys
import time

texspin, cell_check, texture, workdir = sys.argv[1:5]
if not shutil.which("tmux"):
    print("tmux is not installed: skipped")
    sys.exit(77)
os.makedirs(workdir, exist_ok=True)
socket = f"texspin-test-{os.getpid()}"
SEED = "7"
failures = []


def tmux(*args, check=True):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", *args], check=check,
                          capture_output=True, text=True).stdout


def display(fmt):
    return tmux("display-message", "-p", "-t", "t", fmt).strip()


def pane_text():
    return tmux("capture-pane", "-p", "-t", "t")


def wait_for(what, predicate, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    failures.append(f"timed out waiting for {what}")
    print(f"FAIL: timed out waiting for {what}\n{pane_text()}", file=sys.stderr)
    return False


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f"FAIL: {message}", file=sys.stderr)


def type_line(line):
    tmux("send-keys", "-t", "t", "-l", line)
    tmux("send-keys", "-t", "t", "Enter")


def prompt_count():
    return pane_text().count("PROMPT$")


def run_shell_command(line):
    before = prompt_count()
    type_line(line)
    wait_for(f"the prompt after {line!r}", lambda: prompt_count() > before)


def check_cells(mode, columns, rows, label):
    """Captures the pane until it shows a whole frame of the run laid out for that size (a
    capture may fall between two frames, or before the picture is laid out anew), within a
    safety net of a minute."""
    deadline = time.monotonic() + 60
    while True:
        capture = os.path.join(workdir, f"capture-{mode}-{label}.txt")
        with open(capture, "w") as f:
            f.write(tmux("capture-pane", "-e", "-p", "-t", "t"))
        result = subprocess.run([cell_check, texture, SEED, mode, str(columns), str(rows),
                                 capture, "400"], capture_output=True, text=True)
        if result.returncode == 0:
            print(f"{mode} {label}: {result.stdout.strip()}")
            return
        if time.monotonic() > deadline:
            break
        time.sleep(0.1)
    check(False, f"{mode} {label}: no pass matches the cells: {result.stdout.strip()}")


def wait_frames(count):
    """Waits until the pane has changed count times: frames keep coming."""
    seen = [pane_capture()]
    def changed():
        now = pane_capture()
        if now != seen[-1]:
            seen.append(now)
        return len(seen) > count
    return wait_for(f"{count} frames", changed, timeout=60)


def pane_capture():
    return tmux("capture-pane", "-e", "-p", "-t", "t")


def terminal_state():
    return display("#{alternate_on} #{cursor_flag} #{wrap_flag}")


def start_demo(mode, extra=""):
    type_line(f"{texspin} --terminal={mode} --seed {SEED} --fps 5 --texture {texture} {extra}")
    wait_for(f"the {mode} demo's screen", lambda: terminal_state() == "1 0 0")


def check_ended(how, status):
    wait_for(f"the prompt after {how}", lambda: terminal_state() == "1 1 1" or
             (terminal_state() == "0 1 1" and pane_text().rstrip().endswith("PROMPT$")))
    check(terminal_state() == "0 1 1", f"{how}: modes not back: {terminal_state()}")
    run_shell_command("echo EXIT=$?")
    check(f"EXIT={status}" in pane_text(), f"{how}: exit status not {status}")
    run_shell_command(f"stty -a > {workdir}/stty-after.txt")
    with open(f"{workdir}/stty-before.txt") as a, open(f"{workdir}/stty-after.txt") as b:
        check(a.read() == b.read(), f"{how}: stty -a differs from before")
    text = pane_text()
    check("[0n" not in text and "^[" not in text and "\x1b" not in text,
          f"{how}: answers leaked into the shell:\n{text}")
    type_line("clear")
    wait_for("the cleared pane", lambda: pane_text().strip() == "PROMPT$")


try:
    env_shell = "env -i TMUX=\"$TMUX\" PATH=/usr/bin:/bin HOME=/tmp TERM=screen PS1='PROMPT$ ' " \
                "bash --norc --noprofile"
    tmux("new-session", "-d", "-s", "t", "-x", "100", "-y", "30", env_shell)
    wait_for("the shell", lambda: "PROMPT$" in pane_text())
    run_shell_command(f"stty -a > {workdir}/stty-before.txt")

    # 24-bit colour: the picture, a resize, a suspension, the capture keys and a key.
    captures = os.path.join(workdir, "capture")
    shutil.rmtree(captures, ignore_errors=True)
    start_demo("truecolor", f"--capture-dir {captures}")
    check_cells("truecolor", 100, 30, "start")
    tmux("resize-window", "-t", "t", "-x", "60", "-y", "20")
    check_cells("truecolor", 60, 20, "resized")
    tmux("resize-window", "-t", "t", "-x", "12", "-y", "4")
    # 12 columns: the line asking for a bigger terminal in words that fit.
    wait_for("the line asking for a bigger terminal",
             lambda: pane_text().strip() == "too small")
    tmux("resize-window", "-t", "t", "-x", "100", "-y", "30")
    check_cells("truecolor", 100, 30, "grown again")

    tmux("send-keys", "-t", "t", "C-z")
    wait_for("the suspension", lambda: "Stopped" in pane_text() and
             terminal_state() == "0 1 1")
    run_shell_command(f"stty -a > {workdir}/stty-after.txt")
    with open(f"{workdir}/stty-before.txt") as a, open(f"{workdir}/stty-after.txt") as b:
        check(a.read() == b.read(), "Ctrl+Z: stty -a differs from before")
    type_line("fg")
    wait_for("the demo again after fg", lambda: terminal_state() == "1 0 0")
    check_cells("truecolor", 100, 30, "after fg")
    # The capture keys: Ctrl+F5 saves the frame, Ctrl+F7 starts and stops a recording, into
    # the capture folder, and neither ends the demo.
    tmux("send-keys", "-t", "t", "C-F5")
    wait_for("the screenshot", lambda: os.path.isdir(captures) and any(n.endswith(".png") for n in os.listdir(captures)))
    tmux("send-keys", "-t", "t", "C-F7")
    wait_for("the recording", lambda: any(n.endswith(".mkv") for n in os.listdir(captures)))
    tmux("send-keys", "-t", "t", "C-F7")
    check(terminal_state() == "1 0 0", "a capture key ended the demo")
    tmux("send-keys", "-t", "t", "q")
    check_ended("a key", 0)
    recordings = [n for n in os.listdir(captures) if n.endswith(".mkv")]
    check(len(recordings) == 1 and subprocess.run(
        ["ffprobe", "-v", "error", os.path.join(captures, recordings[0])]).returncode == 0,
        f"the recording of Ctrl+F7 does not play: {recordings}")

    # 256 colours, ended by Ctrl+C (a keystroke in raw mode).
    start_demo("256")
    check_cells("256", 100, 30, "start")
    tmux("send-keys", "-t", "t", "C-c")
    check_ended("Ctrl+C", 0)

    # 16 colours, ended by an arrow key; the answers to the status reports are no keys.
    start_demo("16")
    check_cells("16", 100, 30, "start")
    wait_frames(5)  # each after the answer to the status report of the one before
    check(terminal_state() == "1 0 0", "16: the demo ended without a key")
    tmux("send-keys", "-t", "t", "Up")
    check_ended("an arrow key", 0)

    # Explore mode: its keys, a drag and the wheel through SGR mouse reports, the status in
    # the pane's title; mouse reporting and the title back as they were after q, Esc, Ctrl+C.
    title = display("#{pane_title}")

    def status():
        return display("#{pane_title}")

    def sgr(button, column, row, final="M"):
        return f"\x1b[<{button};{column};{row}{final}".encode().hex(" ").split()

    for how, key in (("q", "q"), ("Esc", "Escape"), ("Ctrl+C", "C-c")):
        type_line(f"{texspin} --explore --terminal=truecolor --seed {SEED} --texture {texture}")
        wait_for("explore's status", lambda: status().startswith("texspin: pass"))
        check(display("#{mouse_any_flag} #{mouse_sgr_flag}") == "1 1",
              f"explore: mouse reporting is {display('#{mouse_any_flag} #{mouse_sgr_flag}')}")
        if how == "q":
            tmux("send-keys", "-t", "t", "Space")
            wait_for("paused", lambda: ", paused," in status())
            before = status()
            tmux("send-keys", "-t", "t", "-H", *sgr(0, 50, 15), *sgr(32, 60, 15),
                 *sgr(0, 60, 15, "m"))
            wait_for("the drag to turn the square", lambda: status() != before)
            angles = status().split("angles ")[1].split(",")[0].split()
            tmux("send-keys", "-t", "t", "-H", *sgr(64, 60, 15))
            wait_for("the wheel to turn the square", lambda: status().split("angles ")[1]
                     .split(",")[0].split()[2] != angles[2])
            tmux("send-keys", "-t", "t", "o")
            wait_for("the outline", lambda: ", outline," in status())
            passed = int(status().split("pass ")[1].split(",")[0])
            tmux("send-keys", "-t", "t", "Right")
            wait_for("a pass forward", lambda: f"pass {passed + 1}," in status())
        tmux("send-keys", "-t", "t", key)
        wait_for(f"the prompt after {how} in explore mode",
                 lambda: terminal_state() == "0 1 1" and
                 pane_text().rstrip().endswith("PROMPT$"))
        check(display("#{mouse_any_flag} #{mouse_sgr_flag} #{mouse_button_flag}") == "0 0 0",
              f"explore, {how}: mouse reporting left on")
        check(status() == title, f"explore, {how}: the title is {status()!r}")
        type_line("clear")
        wait_for("the cleared pane", lambda: pane_text().strip() == "PROMPT$")

    # An image mode asked for inside tmux: one line why not and what to do, status 2, and no
    # graphics command taken as the pane's title.
    title = display("#{pane_title}")
    for mode in ("kitty", "sixel"):
        run_shell_command(f"{texspin} --terminal={mode} --texture {texture}; echo EXIT=$?")
        text = pane_text()
        check(f"--terminal={mode} draws nothing inside tmux" in text and "EXIT=2" in text,
              f"{mode} inside tmux: {text}")
        check(display("#{pane_title}") == title,
              f"{mode} inside tmux: the pane's title became {display('#{pane_title}')!r}")
        type_line("clear")
        wait_for("the cleared pane", lambda: pane_text().strip() == "PROMPT$")

    # Inside tmux the best mode is truecolor, whatever TERM says (here screen, 16 colours):
    # tmux takes 24-bit colours and sends its terminal what that shows.
    type_line(f"{texspin} --terminal --seed {SEED} --fps 5 --texture {texture}")
    wait_for("the auto demo's screen", lambda: terminal_state() == "1 0 0")
    check_cells("truecolor", 100, 30, "auto")
    tmux("send-keys", "-t", "t", "x")
    check_ended("a key (auto)", 0)
finally:
    tmux("kill-server", check=False)

if failures:
    sys.exit(1)
print("tmux: all checks passed")
