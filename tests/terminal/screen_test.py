#!/usr/bin/env python3
"""The demo in GNU screen with Debian's own /etc/screenrc, whose altscreen is off, run in a tmux
pane as its terminal: after q, Ctrl+C or Ctrl+Z the picture is gone, the prompt starts a line
in column 1, the shell's earlier output is in screen's scrollback, and stty is as it was.

    screen_test.py TEXSPIN TEXTURE WORKDIR
"""
import os
import shutil
import subprocess
import sys
import time

texspin, texture, workdir = sys.argv[1:4]
if not shutil.which("tmux") or not shutil.which("screen") or not os.path.exists("/etc/screenrc"):
    print("tmux, screen or /etc/screenrc is missing: skipped")
    sys.exit(77)
os.makedirs(workdir, exist_ok=True)
socket = f"texspin-screen-{os.getpid()}"
session = socket  # screen's own session name: screen detaches when tmux goes, so it is quit
failures = []
HALF_BLOCK = "\u2580"


def tmux(*args, check=True):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", *args], check=check,
                          capture_output=True, text=True).stdout


def pane_text():
    return tmux("capture-pane", "-p", "-t", "t")


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f"FAIL: {message}\n{pane_text()}", file=sys.stderr)
    return condition


def wait_for(what, predicate, timeout=60):
    """A safety net of a minute: screen and the demo start slowly on a loaded machine."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return check(False, f"timed out waiting for {what}")


def type_line(line):
    tmux("send-keys", "-t", "t", "-l", line)
    tmux("send-keys", "-t", "t", "Enter")


def prompts():
    return [line for line in pane_text().splitlines() if "PROMPT$" in line]


def run_shell_command(line):
    before = len(prompts())
    type_line(line)
    wait_for(f"the prompt after {line!r}", lambda: len(prompts()) > before)


def check_left(how):
    """The picture gone and the prompt alone at the start of its line."""
    wait_for(f"the prompt after {how}", lambda: HALF_BLOCK not in pane_text() and
             any(line.startswith("PROMPT$") for line in pane_text().splitlines()))
    text = pane_text()
    check(HALF_BLOCK not in text, f"{how}: the picture stayed")
    check(all(line.startswith("PROMPT$") for line in prompts()),
          f"{how}: the prompt is not in column 1")
    run_shell_command(f"stty -a > {workdir}/stty-after.txt")
    with open(f"{workdir}/stty-before.txt") as a, open(f"{workdir}/stty-after.txt") as b:
        check(a.read() == b.read(), f"{how}: stty -a differs from before")


def start_demo():
    type_line("echo EARLIER-OUTPUT")
    wait_for("the earlier output", lambda: "EARLIER-OUTPUT" in pane_text().replace(
        "echo EARLIER-OUTPUT", ""))
    type_line(f"{texspin} --terminal --seed 7 --fps 5 --texture {texture}")
    wait_for("the picture", lambda: HALF_BLOCK in pane_text())


try:
    shell = ("env -i PATH=/usr/bin:/bin HOME=/tmp LANG=C.UTF-8 TERM=screen PS1='PROMPT$ ' "
             f"screen -S {session} -c /etc/screenrc bash --norc --noprofile")
    tmux("new-session", "-d", "-s", "t", "-x", "100", "-y", "30", shell)
    # Debian's screenrc shows a start-up message until a key is pressed.
    wait_for("screen", lambda: "PROMPT$" in pane_text() or "Press Space" in pane_text())
    if "PROMPT$" not in pane_text():
        tmux("send-keys", "-t", "t", "Space")
    wait_for("the shell in screen", lambda: "PROMPT$" in pane_text())
    run_shell_command(f"stty -a > {workdir}/stty-before.txt")

    for how, key in (("q", "q"), ("Ctrl+C", "C-c")):
        start_demo()
        tmux("send-keys", "-t", "t", key)
        check_left(how)
        # What the shell showed before the demo is in screen's scrollback, not wiped out.
        tmux("send-keys", "-t", "t", "C-a", "Escape")  # screen's copy mode
        tmux("send-keys", "-t", "t", "-l", "g")        # to the top of the scrollback
        wait_for("the scrollback", lambda: "EARLIER-OUTPUT" in pane_text())
        tmux("send-keys", "-t", "t", "Escape")
        wait_for("the end of copy mode", lambda: any(
            line.startswith("PROMPT$") for line in pane_text().splitlines()))
        type_line("clear")
        wait_for("the cleared screen", lambda: pane_text().strip() == "PROMPT$")

    start_demo()
    tmux("send-keys", "-t", "t", "C-z")
    wait_for("the suspension", lambda: "Stopped" in pane_text())
    check_left("Ctrl+Z")
    type_line("fg")
    wait_for("the picture after fg", lambda: HALF_BLOCK in pane_text())
    tmux("send-keys", "-t", "t", "q")
    check_left("q after fg")
finally:
    subprocess.run(["screen", "-S", session, "-X", "quit"], capture_output=True)
    tmux("kill-server", check=False)

if failures:
    sys.exit(1)
print("screen: all checks passed")
