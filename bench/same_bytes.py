#!/usr/bin/env python3
"""Checks that two builds of the program print the same bytes and exit alike on piped sessions:
the transcripts' inputs (tests/sessions/*.in), the bench's sessions at a few sizes and seeds, and
generated sessions of the lines where a fast path and the general one meet.

A generated session mixes menu answers (numbers, `-`, `+2`, `007`, spaces, NULs) with batches
whose lines are commands padded to a chosen length (28 to 36, 60 to 67, 495 to 502 and 996 to
1002 bytes), commands with tabs, CR, NULs and spaces around their numbers, `+2` and `007`,
numbers past 2^31 and of 600 digits; a session is cut at a random byte (mid-batch, mid-line) or
ends without its last newline. Each session comes from its own seed, so a failure names it.
Usage: same_bytes.py PROGRAM BASELINE [SESSIONS]   (default 400 generated sessions)
"""
import pathlib
import random
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LENGTHS = [*range(28, 37), *range(60, 68), *range(495, 503), *range(996, 1003)]
NUMBERS = ["0", "7", "12", "+2", "007", "-3", " 5", "\t9", "2147483647", "2147483648",
           "-2147483648", "-2147483649", "4294967301", "9" * 600, "0" * 598 + "12", "1" * 11]
KEYWORDS = ["create", "moveright", "moveleft", "merge", "mergePossivel", "creat", "x"]
ANSWERS = ["1", "1", "1", "2", "3", "-", "+2", "007", " 1", "\t2", "1 ", "\0", "5", "-1", "",
           "99999999999", "2x"]


def number(rng):
    return rng.choice(NUMBERS) if rng.random() < 0.2 else str(rng.randint(0, 30))


def command(rng):
    keyword = rng.choice(KEYWORDS)
    count = rng.choice([2, 3, 4, 4])
    separators = [",", "+", ","][: count - 1]
    text = number(rng)
    for separator in separators:
        text += (" " if rng.random() < 0.05 else "") + separator + number(rng)
    line = keyword + rng.choice([" ", " ", " ", "  ", "\t", ""]) + text
    odd = rng.random()
    if odd < 0.05:
        line += "\r"
    elif odd < 0.1:
        cut = rng.randrange(len(line) + 1)
        line = line[:cut] + "\0" + line[cut:]
    elif odd < 0.14:
        line = " " * rng.randint(1, 3) + line
    return line


def padded(rng, line):
    # A line of a chosen length: the command, then spaces or letters, which its numbers ignore.
    length = rng.choice(LENGTHS) - 1
    filler = rng.choice([" ", "a", "0", ","])
    return (line + filler * length)[:length] if len(line) < length else line[:length]


def session(seed):
    rng = random.Random(seed)
    parts = []
    for _ in range(rng.randint(1, 25)):
        answer = rng.choice(ANSWERS)
        parts.append(answer + "\n")
        if answer.strip() in ("1", "007", "+2"):
            for _ in range(rng.randint(0, 12)):
                line = command(rng)
                parts.append((padded(rng, line) if rng.random() < 0.3 else line) + "\n")
            parts.append("\n")
    text = "".join(parts).encode()
    end = rng.random()
    if end < 0.3:
        text = text[: rng.randrange(len(text) + 1)]
    elif end < 0.5:
        text = text.rstrip(b"\n")
    elif end < 0.7:
        text += b"4\n"
    return text


def run(program, data):
    done = subprocess.run([program], input=data, capture_output=True, check=False)
    return done.returncode, done.stdout, done.stderr


def same(program, baseline, name, data):
    mine, theirs = run(program, data), run(baseline, data)
    if mine != theirs:
        print(f"differ: {name}", file=sys.stderr)
        return False
    return True


def main():
    program, baseline = sys.argv[1], sys.argv[2]
    sessions = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    failed = 0
    checked = 0
    for path in sorted((ROOT / "tests" / "sessions").glob("*.in")):
        failed += not same(program, baseline, path.name, path.read_bytes())
        checked += 1
    for size, seed in [(1000, 1), (1000, 7), (12500, 2), (50000, 3), (200000, 1)]:
        data = subprocess.run([sys.executable, str(ROOT / "bench" / "make_session.py"),
                               str(size), str(seed)], capture_output=True, check=True).stdout
        failed += not same(program, baseline, f"make_session {size} {seed}", data)
        checked += 1
    for seed in range(sessions):
        failed += not same(program, baseline, f"generated seed {seed}", session(seed))
        checked += 1
    print(f"{checked - failed} of {checked} sessions the same")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
