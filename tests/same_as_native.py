#!/usr/bin/env python3
"""Types randomized sessions into two builds of the program, the native one and one built for
another machine (run under its emulator), and checks that both print the same bytes, write
nothing on standard error and exit alike.

A session mixes every menu answer (valid, out of range, not a number), batches of none to twelve
lines (creates that fill the world, moves, merges, numbers at and past the 32-bit edges, unknown
keywords, stray bytes, pairs stacked to be merged), views and resets, and ends with answer 4 or with the end of input. Each
session comes from its own seed, so a failure names the seed that shows it.
Usage: same_as_native.py SESSIONS NATIVE COMMAND...   (COMMAND: the emulator and the program)
"""
import random
import sys

import bounded

EDGES = ["0", "-0", "+7", "0000000000005", "2147483647", "2147483648", "-2147483648",
         "-2147483649", "4294967296", "99999999999999999999"]
ODD_LINES = ["create", "create ", "create 1 ,2+3,4", "create  1,2+3,4", "\tcreate 1,1+1,1",
             "mergePossivel", "merge 1,2", "moveright 1,1+", "moveleft", "xyz 1,2+3,4", " ",
             "create 1,2+3,4 more text", "create 1,2+3,4\r"]


def number(rng, low, high):
    return rng.choice(EDGES) if rng.random() < 0.08 else str(rng.randint(low, high))


def command(rng):
    kind = rng.random()
    if kind < 0.4:
        w, h = rng.randint(1, 9), rng.randint(1, 6)
        return (f"create {number(rng, -2, 82 - w)},{number(rng, -1, 26 - h)}"
                f"+{number(rng, 1, w)},{number(rng, 1, h)}")
    if kind < 0.65:
        verb = rng.choice(("moveright", "moveleft"))
        return f"{verb} {number(rng, -1, 80)},{number(rng, 0, 8)}+{number(rng, -5, 30)}"
    if kind < 0.88:
        verb = rng.choice(("merge", "mergePossivel"))
        x = number(rng, 0, 79)
        other = x if rng.random() < 0.6 else number(rng, 0, 79)
        return f"{verb} {x},{number(rng, 0, 6)}+{other},{number(rng, 0, 10)}"
    if kind < 0.97:
        return rng.choice(ODD_LINES)
    return bytes(rng.randrange(1, 256) for _ in range(rng.randint(1, 12))).replace(
        b"\n", b"").decode("latin-1")


def session(seed):
    rng = random.Random(seed)
    lines = []
    for _ in range(rng.randint(5, 40)):
        step = rng.random()
        if step < 0.1:
            # A pair stacked by their fall, then merged where the points find them.
            x, w, y = rng.randint(0, 70), rng.randint(1, 9), rng.randint(0, 4)
            lines += ["1", f"create {x},{y}+{w},2", f"create {x},{y + 8}+{w},3",
                      f"mergePossivel {x},{y}+{x},{y + 2}", f"merge {x},{y}+{x},{y + 2}", ""]
        elif step < 0.55:
            lines.append("1")
            lines.extend(command(rng) for _ in range(rng.randint(0, 12)))
            lines.append("")
        elif step < 0.75:
            lines.append("2")
        elif step < 0.82:
            lines.append("3")
        else:
            lines.append(rng.choice(["0", "5", "-1", "+2", " 2", "abc", "2x", "99999999999", ""]))
    if rng.random() < 0.7:
        lines.append("4")
    return "\n".join(lines).encode("latin-1") + (b"\n" if rng.random() < 0.9 else b"")


def main():
    count, native, command_line = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    failed = 0
    for seed in range(1, count + 1):
        text = session(seed)
        want = bounded.run([native], text, timeout=60)
        got = bounded.run(command_line, text, timeout=120)
        problems = [p for p in (want.problem, got.problem) if p]
        if not problems and got.stdout != want.stdout:
            at = next(k for k in range(min(len(got.stdout), len(want.stdout)) + 1)
                      if got.stdout[k:k + 1] != want.stdout[k:k + 1])
            problems.append(f"output differs at byte {at}: {got.stdout[at:at + 60]!r} "
                            f"where the native build prints {want.stdout[at:at + 60]!r}")
        if not problems and (got.returncode, got.stderr) != (want.returncode, want.stderr):
            problems.append(f"status {got.returncode} and stderr {got.stderr!r}, natively "
                            f"{want.returncode} and {want.stderr!r}")
        if problems:
            failed += 1
            print(f"FAILED: session {seed}: {'; '.join(problems)}")
    print(f"{count - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
