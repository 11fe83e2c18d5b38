#!/usr/bin/env python3
"""Start-up and paging latency of the real reader over a pseudo-terminal.

Runs the reader binary on a book whose one chapter is a large file of
numbered lines ("line 1" ... with LF ends, READER_BENCH_CHAPTER_BYTES big,
default 1G, cached under $TMPDIR/reader_bench), in a pseudo-terminal, and
`less` on the same file beside it.

- Start: from the program's start to the last byte of its first screen (the
  reader's menu, less's first page), for the reader with the sound off, with
  the sound on but no audio device, and for less.
- Keys: at three places in the chapter (its start, its middle, reached with
  a search, and its end) it sends paging keys one at a time, sound off, and
  times each from the key's write to the last byte of the screen update it
  causes, at each terminal size asked for (by default 80 x 25, the classic
  screen, and 200 x 60, where the page has 59 rows), one after the other in
  the same run. The same keys at the chapter's start then run at 80 x 25
  with the sound on but no audio device, and in less.

Output is taken as settled once no byte has come for the quiet time, which
is not counted. Prints the p50, p90 and max per key and place, and exits 1
when a p90 of the reader's is over the goal.

"No audio device" is SDL_AUDIODRIVER naming a driver SDL does not have: the
reader loads SDL and finds nothing to play on, as on a machine without
sound.

Usage: bench/paging_latency.py [path/to/reader] [--repeat N] [--starts N] [--goal-ms MS]
                               [--sizes 80x25,200x60]
"""

import argparse
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

QUIET_S = 0.05  # no output for this long: the screen is done

KEYS = {
    "PgDn": b"\x1b[6~",
    "PgUp": b"\x1b[5~",
    "Down": b"\x1bOB",
    "Up": b"\x1bOA",
    "Home": b"\x1bOH",
    "End": b"\x1bOF",
}


def chapter_bytes():
    setting = os.environ.get("READER_BENCH_CHAPTER_BYTES", "")
    if not setting:
        return 1 << 30
    units = {"G": 30, "M": 20, "K": 10}
    unit = setting[-1].upper()
    if unit in units:
        return max(int(setting[:-1]) << units[unit], 1024)
    return max(int(setting), 1024)


def numbered_chapter(size):
    """The cached chapter of numbered lines; returns (path, line count)."""
    folder = os.path.join(tempfile.gettempdir(), "reader_bench")
    os.makedirs(folder, exist_ok=True)
    size_wanted = size
    lines, width, first = 0, 1, 1
    while True:  # whole runs of numbers of one width, then part of the next
        run = first * 9
        line_bytes = len("line \n") + width
        if size < run * line_bytes:
            lines += size // line_bytes
            break
        size -= run * line_bytes
        lines += run
        width, first = width + 1, first * 10
    lines = max(lines, 1000)
    path = os.path.join(folder, "numbered-%d.txt" % size_wanted)
    if not os.path.exists(path):
        partial = path + ".partial"
        with open(partial, "wb") as out:
            subprocess.run(["seq", "-f", "line %.0f", "1", str(lines)], stdout=out, check=True)
        os.rename(partial, path)
    return path, lines


NO_AUDIO_DEVICE = {"SDL_AUDIODRIVER": "no-such-driver"}
# less as a person would start it: no preprocessor, no history file, no
# options from the environment.
LESS_ENV = {"LESS": "", "LESSOPEN": "", "LESSCLOSE": "", "LESSHISTFILE": "-"}


def make_book(folder, chapter, sound):
    option = "" if sound else "no sound"
    config = ["", "PAGING BENCH", "", "", "", option, "", "The chapter"] + [""] * 19 + ["chap1.txt"]
    with open(os.path.join(folder, "book.cfg"), "w") as out:
        out.write("\n".join(config) + "\n")
    try:
        os.link(chapter, os.path.join(folder, "chap1.txt"))
    except OSError:
        os.symlink(chapter, os.path.join(folder, "chap1.txt"))


class Terminal:
    """A program (the reader, or less) in a pseudo-terminal of columns x rows."""

    def __init__(self, argv, env=None, columns=80, rows=25):
        self.started = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update({"TERM": "xterm", "LANG": "C.UTF-8", "LC_ALL": ""})
            os.environ.update(env or {})
            # The child's size is set before it runs, so its first screen is
            # drawn for it.
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            os.execvp(argv[0], argv)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.seen = b""
        self.last_byte = self.started  # when the last byte came

    def first_screen(self, pattern):
        """Seconds from the start to the last byte of the first screen, which shows `pattern`."""
        self.wait_for(pattern)
        self.read_until_quiet()
        return self.last_byte - self.started

    def read_until_quiet(self, quiet=QUIET_S, timeout=60.0):
        """Reads until `quiet` passes without output; gives the time of the last byte."""
        last = time.monotonic()
        deadline = last + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                return last
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return last
            if not data:
                return last
            last = time.monotonic()
            self.last_byte = last
            self.seen = (self.seen + data)[-65536:]
        raise RuntimeError("the reader did not settle within %s s" % timeout)

    def wait_for(self, pattern, timeout=120.0):
        deadline = time.monotonic() + timeout
        while not re.search(pattern, self.seen):
            if time.monotonic() > deadline:
                raise RuntimeError("no %r on the screen" % pattern)
            self.read_until_quiet(timeout=timeout)

    def send(self, data):
        os.write(self.fd, data)

    def key_latency(self, key, quiet=QUIET_S):
        """Seconds from the key's write to the last byte of what it drew, or None.

        A key that works for long first shows a notice: give it a quiet time
        longer than its work."""
        self.seen = b""
        start = time.monotonic()
        self.send(KEYS[key])
        last = self.read_until_quiet(quiet=quiet)
        return last - start if self.seen else None

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100.0 * len(ordered)))]


def measure(term, place, keys, repeat, results):
    for _ in range(repeat):
        for key in keys:
            latency = term.key_latency(key)
            if latency is not None:
                results.setdefault((place, key), []).append(latency * 1e3)


START_KEYS = ["PgDn", "PgDn", "Down", "PgUp", "Up", "Home"]


def start_times(argv, env, pattern, runs, results, name):
    for _ in range(runs):
        term = Terminal(argv, env)
        try:
            results.setdefault(("startup", name), []).append(term.first_screen(pattern) * 1e3)
        finally:
            term.close()


def reader_keys_at_start(reader, book, env, place, repeat, results):
    """The paging keys at the chapter's start, in a reader of its own."""
    term = Terminal([reader, book], env)
    try:
        term.wait_for(rb"QUIT")
        term.send(b"\r")
        term.wait_for(rb"Press <F1> for Help")
        term.read_until_quiet()
        measure(term, place, START_KEYS, repeat, results)
    finally:
        term.close()


def less_keys_at_start(chapter, repeat, results):
    term = Terminal(["less", chapter], LESS_ENV)
    try:
        term.wait_for(rb"line 24\b")
        term.read_until_quiet()
        measure(term, "less", START_KEYS, repeat, results)
    finally:
        term.close()


def reader_keys_through_chapter(reader, book, lines, columns, rows, repeat, results):
    """The paging keys at the chapter's start, middle and end, sound off, at one size.

    The places are named by the size unless it is the classic 80 x 25."""
    suffix = "" if (columns, rows) == (80, 25) else "@%dx%d" % (columns, rows)
    term = Terminal([reader, book], columns=columns, rows=rows)
    try:
        term.wait_for(rb"QUIT")
        term.send(b"\r")
        term.wait_for(rb"Press <F1> for Help")
        term.read_until_quiet()
        # Paging keys move within the window and across its moves.
        measure(term, "start" + suffix, START_KEYS, repeat, results)

        # The middle, through a search that lands on its match.
        middle = lines // 2
        term.seen = b""
        term.send(b"s")
        term.wait_for(rb"What are you looking for")
        term.send(b"line %d\r" % middle)
        term.wait_for(rb"to continue search")
        term.seen = b""
        term.send(b" ")
        term.wait_for(rb"Press <F1> for Help")
        term.read_until_quiet()
        measure(term, "middle" + suffix, ["PgDn", "PgDn", "Down", "PgUp", "Up", "PgUp"], repeat, results)

        # End from the middle counts the rest of the chapter once.
        results[("middle" + suffix, "End (counts the rest)")] = [term.key_latency("End", quiet=2.0) * 1e3]
        measure(term, "end" + suffix, ["PgUp", "PgUp", "Up", "PgDn", "Down", "End"], repeat, results)
        results[("end" + suffix, "Home")] = [term.key_latency("Home") * 1e3]
    finally:
        term.close()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("reader", nargs="?", default=os.path.join(here, "..", "build-release", "reader", "reader"))
    parser.add_argument("--repeat", type=int, default=30)
    parser.add_argument("--starts", type=int, default=20, help="starts timed for each program")
    parser.add_argument("--goal-ms", type=float, default=3.0)
    parser.add_argument("--sizes", default="80x25,200x60", help="terminal sizes, COLUMNSxROWS, comma-separated")
    args = parser.parse_args()
    sizes = [tuple(int(n) for n in size.split("x")) for size in args.sizes.split(",")]

    chapter, lines = numbered_chapter(chapter_bytes())
    reader = os.path.abspath(args.reader)
    results = {}
    with tempfile.TemporaryDirectory(prefix="paging-bench-") as book, \
            tempfile.TemporaryDirectory(prefix="paging-bench-sound-") as sound_book:
        make_book(book, chapter, sound=False)
        make_book(sound_book, chapter, sound=True)
        # Start-up, the three in turn so that a drift of the machine's speed
        # touches each alike.
        for _ in range(args.starts):
            start_times([reader, book], None, rb"QUIT", 1, results, "reader, sound off")
            start_times([reader, sound_book], NO_AUDIO_DEVICE, rb"QUIT", 1, results, "reader, sound on, no device")
            start_times(["less", chapter], LESS_ENV, rb"line 24\b", 1, results, "less (first page)")

        for columns, rows in sizes:
            reader_keys_through_chapter(reader, book, lines, columns, rows, args.repeat, results)

        reader_keys_at_start(reader, sound_book, NO_AUDIO_DEVICE, "no-dev", args.repeat, results)
        less_keys_at_start(chapter, args.repeat, results)

    print("chapter: %s (%d lines, %d bytes)" % (os.path.basename(chapter), lines, os.path.getsize(chapter)))
    print("places: startup = from the program's start to its first screen; start/middle/end = the reader's")
    print("        keys there, sound off; no-dev = the reader, sound on, no audio device; less = less on the file")
    print("%-14s %-28s %6s %9s %9s %9s" % ("place", "key", "n", "p50 ms", "p90 ms", "max ms"))
    over = False
    for (place, key), values in results.items():
        p90 = percentile(values, 90)
        print("%-14s %-28s %6d %9.2f %9.2f %9.2f" % (place, key, len(values), percentile(values, 50), p90, max(values)))
        if place not in ("startup", "less") and len(values) > 1 and p90 > args.goal_ms:
            over = True
    for columns, rows in sizes:
        suffix = "" if (columns, rows) == (80, 25) else "@%dx%d" % (columns, rows)
        places = {p + suffix for p in ("start", "middle", "end")}
        everything = [v for (place, key), values in results.items() if place in places and len(values) > 1
                      for v in values]
        print("%dx%d: the reader's repeated keys, sound off: p50 %.2f ms, p90 %.2f ms over %d keys (goal %.1f ms)" % (
            columns, rows, percentile(everything, 50), percentile(everything, 90), len(everything), args.goal_ms))
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
