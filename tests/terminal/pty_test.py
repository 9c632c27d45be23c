#!/usr/bin/env python3
"""The demo on pseudo-terminals that this test plays the terminal of: a slow one, one that never
answers, one that vanishes, one of 1 x 1 cells, one resized over and over, and signals.

    pty_test.py TEXSPIN TEXTURE WORKDIR
"""
import errno
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time

texspin, texture, workdir = sys.argv[1:4]
os.makedirs(workdir, exist_ok=True)
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f"FAIL: {message}", file=sys.stderr)
    return condition


def set_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class Terminal:
    """A pseudo-terminal with texspin on its other side. The test reads what it writes, at a
    given rate, and answers its questions the way a terminal does, or not at all."""

    def __init__(self, args, rows=30, columns=100, env=None, answers=True, rate=None,
                 stderr_path=None):
        self.answers = answers
        self.rate = rate  # bytes per second read, None: as fast as it comes
        self.output = bytearray()
        self.read_total = 0
        self.reports = 0
        self.status = None
        environment = dict(os.environ)
        environment.pop("DISPLAY", None)
        environment.pop("WAYLAND_DISPLAY", None)
        # Under AddressSanitizer freed memory is held back (256 MB by default) before reuse,
        # which would look like growth; a small hold-back still shows real growth.
        asan = environment.get("ASAN_OPTIONS", "")
        environment["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "quarantine_size_mb=8"
        environment.update(env or {})
        environment = {k: v for k, v in environment.items() if v is not None}
        pid, fd = pty.fork()
        if pid == 0:
            try:
                if stderr_path:  # what it says where it can still be read after a hangup
                    os.dup2(os.open(stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC), 2)
                os.execve(texspin, [texspin, *args], environment)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd
        set_size(fd, rows, columns)
        os.set_blocking(fd, False)
        self.saved = termios.tcgetattr(fd)
        self.scanned = 0

    def _answer(self):
        # Questions in what has come since the last look, each answered once; the last three
        # bytes may be the start of one and are looked at again.
        text = bytes(self.output[self.scanned:])
        reply = b""
        end = 0
        for m in re.finditer(rb"\x1b\[5n|\x1b\[c", text):
            end = m.end()
            if m.group() == b"\x1b[5n":
                self.reports += 1
                reply += b"\x1b[0n"
            else:
                reply += b"\x1b[?62;22c"
        self.scanned += max(end, len(text) - 3)
        if reply and self.answers:
            try:
                os.write(self.fd, reply)
            except OSError:
                pass

    def pump(self, seconds):
        """Reads (at the rate given) for that long, or until the program ends."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.poll_exit():
                self._drain()
                return
            chunk = 65536
            if self.rate:
                chunk = max(1, int(self.rate * 0.01))
            ready, _, _ = select.select([self.fd], [], [], 0.01)
            if ready:
                try:
                    data = os.read(self.fd, chunk)
                except OSError as e:
                    if e.errno in (errno.EIO, errno.EAGAIN):
                        data = b""
                    else:
                        raise
                self.output += data
                self.read_total += len(data)
                self._answer()
            if self.rate:
                time.sleep(0.01)

    def _drain(self):
        while True:
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return
            if not data:
                return
            self.output += data

    def poll_exit(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
        return self.status is not None

    def send(self, data):
        os.write(self.fd, data)

    def wait_exit(self, seconds):
        """Keeps reading until the program ends; the time it took, or None."""
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            self.pump(0.02)
            if self.poll_exit():
                return time.monotonic() - start
        return None

    def kill(self):
        if not self.poll_exit():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)

    def rss_kb(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def modes_restored(self):
        now = termios.tcgetattr(self.fd)
        return now[:4] == self.saved[:4]

    def started(self):
        return b"\x1b[?1049h" in self.output

    def left(self):
        """The end of what it wrote puts the terminal back, once: the alternate screen left,
        then only the cursor shown (the console cleared) and the last question, whose answer
        it waits for."""
        out = bytes(self.output)
        last = out.rfind(b"\x1b[?1049l")
        tail = out[last + len(b"\x1b[?1049l"):] if last >= 0 else b""
        return (last >= 0 and out.count(b"\x18\x1b\\") == 1 and
                tail in (b"\x1b[?25h", b"\x1b[?25h\x1b[c", b"\x1b[?25h\x1b[H\x1b[2J",
                         b"\x1b[?25h\x1b[H\x1b[2J\x1b[c") and
                out.rfind(b"\x1b[?7h") > out.rfind(b"\x1b[?7l"))

    def close(self):
        try:
            os.close(self.fd)
        except OSError:
            pass


def demo(*extra):
    return ["--terminal=truecolor", "--seed", "7", "--texture", texture, *extra]


def frames_recorded(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                          "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path],
                         capture_output=True, text=True).stdout.strip()
    return int(out) if out.isdigit() else -1


def wait_output(t, predicate, what, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end and not predicate() and not t.poll_exit():
        t.pump(0.05)
    return check(predicate(), f"timed out waiting for {what}")


def wait_frames(t, frames, seconds=60):
    """Reads until the program has asked for that many more status reports: as many frames
    sent."""
    want = t.reports + frames
    end = time.monotonic() + seconds
    while time.monotonic() < end and t.reports < want and not t.poll_exit():
        t.pump(0.05)
    return check(t.reports >= want, f"only {t.reports} of {want} frames came")


def wait_started(t, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end and not t.started() and not t.poll_exit():
        t.pump(0.05)
    return check(t.started(), "the demo did not take over the terminal")


def slow_terminal():
    """100 KB/s: the demo keeps its 70 passes a second, shows fewer frames, keeps its memory,
    and a key ends it promptly."""
    record = os.path.join(workdir, "slow.mkv")
    t = Terminal(demo("--record", record), rate=100_000)
    try:
        wait_started(t)
        start = time.monotonic()
        t.pump(2.0)
        rss_early = t.rss_kb()
        t.pump(4.0)
        rss_late = t.rss_kb()
        elapsed = time.monotonic() - start
        shown = t.reports
        t.send(b"q")
        took = t.wait_exit(60)
        check(took is not None, "slow: a key did not end it")
        print(f"slow: {shown} frames shown in {elapsed:.1f} s, read {t.read_total} bytes, "
              f"RSS {rss_early} -> {rss_late} kB, key to exit {took and round(took, 3)} s")
        check(rss_late - rss_early < 8000, f"slow: memory grew {rss_early} -> {rss_late} kB")
        check(os.WIFEXITED(t.status) and os.WEXITSTATUS(t.status) == 0, "slow: exit status")
        check(t.modes_restored(), "slow: termios not restored")
        passes = frames_recorded(record)
        # The loop runs on while the terminal takes its time: frames are skipped, not queued.
        print(f"slow: {passes} passes recorded, {shown} frames shown")
        check(shown < passes / 2, f"slow: {shown} frames shown of {passes} passes")
        check(shown >= 2, "slow: nothing shown")
    finally:
        t.kill()
        t.close()


def never_answers():
    """A terminal that answers nothing: it starts after the short wait, frames go out paced by
    writability alone, a key ends it."""
    t = Terminal(demo(), answers=False)
    try:
        wait_started(t)
        wait_output(t, lambda: t.output.count(b"\x1b[0m") > 5, "never answers: frames")
        t.send(b"q")
        check(t.wait_exit(60) is not None, "never answers: a key did not end it")
        check(t.left(), "never answers: the terminal was not put back")
        check(t.modes_restored(), "never answers: termios not restored")
    finally:
        t.kill()
        t.close()


def late_answers_are_no_keys():
    """Answers coming after the questions' time limit are still answers, not keys."""
    t = Terminal(demo(), answers=False)
    try:
        wait_started(t)
        # The first frame: the questions' time limit is past.
        wait_output(t, lambda: t.output.count(b"\x1b[2J") >= 2, "late answers: a frame")
        t.send(b"\x1b[?62;4;22c\x1b[0n\x1b[0n\x1b_Gi=31;OK\x1b\\\x1b[6;17;8t")
        t.pump(1.0)
        check(not t.poll_exit(), "late answers ended the demo as if they were keys")
        t.send(b"\x1b[B")  # an arrow key
        check(t.wait_exit(60) is not None, "late answers: a key did not end it")
    finally:
        t.kill()
        t.close()


def sixel_images_let_go():
    """xterm stays slow after sixel images until they are gone: the way out scrolls the
    alternate screen up past the last image before leaving it (the speed itself is measured
    by scripts/terminal-matrix.sh)."""
    t = Terminal(["--terminal=sixel", "--seed", "7", "--texture", texture])
    try:
        wait_started(t)
        wait_output(t, lambda: b"\x1bP0;1;0q" in t.output, "sixel: an image")
        t.send(b"q")
        check(t.wait_exit(60) is not None, "sixel: q did not end it")
        out = bytes(t.output)
        scroll = out.rfind(b"\x1b[r\x1b[1000S")
        check(out.rfind(b"\x1bP0;1;0q") < scroll < out.rfind(b"\x1b[?1049l"),
              f"sixel: the images are not scrolled away before leaving: {out[-200:]!r}")
        check(t.left() and t.modes_restored(), "sixel: the terminal was not put back")
    finally:
        t.kill()
        t.close()


def partial_answers_then_keys():
    """An answer broken off (CSI parameters, an APC string) does not swallow the keys after
    it: a Space after a pause ends the demo, and Ctrl+C at once inside the string. The test
    answers nothing, since the next answer's ESC would end the partial one."""
    for partial, key, pause in ((b"\x1b[?62;", b" ", 0.7), (b"\x1b_Gi=31;O", b"\x03", None)):
        t = Terminal(demo(), answers=False)
        try:
            wait_started(t)
            wait_output(t, lambda: t.output.count(b"\x1b[2J") >= 2, "partial: a frame")
            t.send(partial + (key if pause is None else b""))
            # After a pause the key is sent again until it ends: under load the program may
            # read the partial and the key together once, but not every time. Ctrl+C is sent
            # once, right after the string.
            end = time.monotonic() + 60
            if pause is None:
                t.wait_exit(60)
            while time.monotonic() < end and not t.poll_exit():
                t.pump(pause)
                t.send(key)
                t.pump(0.5)
            check(t.poll_exit(), f"partial {partial!r}: {key!r} did not end the demo")
            check(t.poll_exit() and os.WIFEXITED(t.status) and os.WEXITSTATUS(t.status) == 0,
                  f"partial {partial!r}: exit status {t.status}")
        finally:
            t.kill()
            t.close()


def master_closed():
    """The terminal hangs up under a running demo (with a recording, which is finished): the
    program ends by the hangup, saying so, and the recording plays."""
    errors = os.path.join(workdir, "hangup.err")
    record = os.path.join(workdir, "hangup.mkv")
    t = Terminal(demo("--record", record), stderr_path=errors)
    try:
        wait_started(t)
        wait_frames(t, 3)
        t.close()
        start = time.monotonic()
        while time.monotonic() - start < 60 and not t.poll_exit():
            time.sleep(0.02)
        took = time.monotonic() - start
        check(t.poll_exit(), "master closed: the program hangs")
        print(f"master closed: ended after {took:.3f} s")
        with open(errors) as f:
            said = f.read()
        check("hung up" in said and "raw mode" not in said,
              f"master closed: it said {said!r}")
        check(os.WIFSIGNALED(t.status) and os.WTERMSIG(t.status) == signal.SIGHUP,
              f"master closed: not ended by the hangup ({t.status})")
        check(frames_recorded(record) > 0, "master closed: the recording does not play")
    finally:
        t.kill()


def signal_ends(sig, name):
    t = Terminal(demo())
    try:
        wait_started(t)
        t.pump(0.5)
        # From here on the test answers nothing: an answer written after the program has put
        # the terminal back would be echoed by it, as a late answer would be by a shell.
        t.answers = False
        os.kill(t.pid, sig)
        took = t.wait_exit(60)
        check(took is not None, f"{name}: the program did not end")
        check(t.left(), f"{name}: the terminal was not put back: it ended with "
              f"{bytes(t.output[-160:])!r}")
        check(t.modes_restored(), f"{name}: termios not restored")
        if sig == signal.SIGABRT:
            # Ended by the signal (or, under the sanitizers, by their report).
            check(os.WIFSIGNALED(t.status) or os.WEXITSTATUS(t.status) != 0,
                  f"{name}: ended normally")
        else:
            check(os.WIFSIGNALED(t.status) and os.WTERMSIG(t.status) == sig,
                  f"{name}: not ended by the signal ({t.status})")
    finally:
        t.kill()
        t.close()


def stopped_and_continued():
    """Stopped from outside (SIGSTOP) while the modes are changed under it: SIGCONT takes the
    terminal over again, in raw mode, with the picture repainted."""
    t = Terminal(demo())
    try:
        wait_started(t)
        t.pump(0.5)
        os.kill(t.pid, signal.SIGSTOP)
        os.waitpid(t.pid, os.WUNTRACED)
        termios.tcsetattr(t.fd, termios.TCSANOW, t.saved)  # as a shell would leave them
        entered = t.output.count(b"\x1b[?1049h")
        os.kill(t.pid, signal.SIGCONT)
        end = time.monotonic() + 60
        while time.monotonic() < end and t.output.count(b"\x1b[?1049h") == entered:
            t.pump(0.05)
        check(t.output.count(b"\x1b[?1049h") > entered, "SIGCONT: the screen was not taken again")
        t.pump(0.3)
        lflag = termios.tcgetattr(t.fd)[3]
        check(not lflag & (termios.ICANON | termios.ECHO), "SIGCONT: not in raw mode again")
        t.send(b"q")
        check(t.wait_exit(60) is not None, "SIGCONT: a key did not end it")
        check(t.left() and t.modes_restored(), "SIGCONT: the terminal was not put back")
    finally:
        t.kill()
        t.close()


def tiny_and_storms():
    t = Terminal(demo(), rows=1, columns=1)
    try:
        wait_started(t)
        t.pump(0.5)
        check(not t.poll_exit(), "1 x 1: the program ended")
        # A storm of sizes, the smallest and large ones among them.
        sizes = [(1, 1), (8, 20), (200, 600), (3, 500), (500, 3), (24, 80), (50, 160)]
        for k in range(300):
            rows, columns = sizes[k % len(sizes)]
            set_size(t.fd, rows, columns)
            if k % 10 == 0:
                t.pump(0.01)
        t.pump(1.0)
        check(not t.poll_exit(), "resize storm: the program ended")
        t.send(b" ")
        took = t.wait_exit(60)
        check(took is not None, "resize storm: a key did not end it")
        check(os.WIFEXITED(t.status) and os.WEXITSTATUS(t.status) == 0,
              f"resize storm: exit status {t.status}")
        check(t.left() and t.modes_restored(), "resize storm: the terminal was not put back")
    finally:
        t.kill()
        t.close()


def odd_environments():
    for term in (None, "", "unknown-terminal-xyz", "dumb", "linux"):
        t = Terminal(["--terminal", "--seed", "7", "--texture", texture], env={"TERM": term})
        try:
            wait_started(t)
            t.pump(0.5)
            t.send(b"q")
            took = t.wait_exit(60)
            check(took is not None and os.WIFEXITED(t.status) and os.WEXITSTATUS(t.status) == 0,
                  f"TERM={term!r}: did not end cleanly ({t.status})")
            check(t.left() and t.modes_restored(), f"TERM={term!r}: not put back")
        finally:
            t.kill()
            t.close()


def no_window_at_a_terminal():
    """Without a display, at a terminal the demo runs in it by itself; elsewhere the hint."""
    t = Terminal(["--seed", "7", "--texture", texture], env={"SDL_VIDEODRIVER": None})
    try:
        wait_started(t)
        t.send(b"q")
        check(t.wait_exit(60) is not None, "fallback: a key did not end it")
        check(os.WIFEXITED(t.status) and os.WEXITSTATUS(t.status) == 0, "fallback: exit status")
    finally:
        t.kill()
        t.close()
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = subprocess.run([texspin, "--texture", texture], env=env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=30)
    check(result.returncode == 1 and "--terminal" in result.stderr and
          "--headless" in result.stderr, f"no terminal: {result.returncode} {result.stderr!r}")


def fifo_texture():
    """--texture naming a FIFO that nobody writes to: refused at once as not a plain file, so
    the demo runs, and a signal, q or Ctrl+C ends it with the terminal put back."""
    fifo = os.path.join(workdir, "texture.fifo")
    if os.path.exists(fifo):
        os.remove(fifo)
    os.mkfifo(fifo)
    for name, stop, sig in (("SIGTERM", signal.SIGTERM, signal.SIGTERM),
                            ("SIGHUP", signal.SIGHUP, signal.SIGHUP),
                            ("SIGINT", signal.SIGINT, signal.SIGINT),
                            ("q", b"q", None), ("Ctrl+C", b"\x03", None)):
        t = Terminal(["--terminal=truecolor", "--seed", "7", "--texture", fifo])
        try:
            wait_started(t)
            t.answers = False
            if sig is None:
                t.send(stop)
            else:
                os.kill(t.pid, sig)
            if not check(t.wait_exit(30) is not None, f"FIFO, {name}: the program did not end"):
                continue
            if sig is None:
                check(os.WIFEXITED(t.status) and os.WEXITSTATUS(t.status) == 0,
                      f"FIFO, {name}: exit status {t.status}")
            else:
                check(os.WIFSIGNALED(t.status) and os.WTERMSIG(t.status) == sig,
                      f"FIFO, {name}: not ended by the signal ({t.status})")
            out = bytes(t.output)
            check(out.rfind(b"\x1b[?1049l") > out.rfind(b"\x1b[?1049h") and t.modes_restored(),
                  f"FIFO, {name}: the terminal was not put back")
            # Told once the terminal is back.
            check(out.rfind(b"not a plain file") > out.rfind(b"\x1b[?1049l"),
                  f"FIFO, {name}: no warning after the demo: {out[-200:]!r}")
        finally:
            t.kill()
            t.close()
    os.remove(fifo)


for case in (slow_terminal, never_answers, late_answers_are_no_keys, partial_answers_then_keys,
             sixel_images_let_go,
             master_closed,
             lambda: signal_ends(signal.SIGHUP, "SIGHUP"),
             lambda: signal_ends(signal.SIGTERM, "SIGTERM"),
             lambda: signal_ends(signal.SIGABRT, "SIGABRT"),
             stopped_and_continued, tiny_and_storms, odd_environments, no_window_at_a_terminal,
             fifo_texture):
    case()

if failures:
    sys.exit(1)
print("pty: all checks passed")
