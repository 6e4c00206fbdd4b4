#!/usr/bin/env python3
"""Writes a long deterministic session to standard output.

Batches of 10 commands (about a third creates, the rest moves and merges), a view (answer 2)
every 4 batches and a reset (answer 3) every 16, ending with answer 4.
Usage: make_session.py [COMMANDS] [SEED]   (defaults: 200000 commands, seed 1)
"""
import random
import sys


def command(rng):
    kind = rng.random()
    if kind < 0.34:
        w, h = rng.randint(1, 8), rng.randint(1, 5)
        return f"create {rng.randint(0, 80 - w)},{rng.randint(0, 25 - h)}+{w},{h}"
    if kind < 0.67:
        verb = rng.choice(("moveright", "moveleft"))
        return f"{verb} {rng.randint(0, 79)},{rng.randint(0, 6)}+{rng.randint(-3, 12)}"
    verb = rng.choice(("merge", "mergePossivel"))
    x = rng.randint(0, 79)
    return f"{verb} {x},{rng.randint(0, 4)}+{x if rng.random() < 0.5 else rng.randint(0, 79)},{rng.randint(0, 8)}"


def main():
    commands = int(sys.argv[1]) if len(sys.argv) > 1 else 200000
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    out = []
    for batch in range(1, (commands + 9) // 10 + 1):
        out.append("1\n")
        out.extend(command(rng) + "\n" for _ in range(10))
        out.append("\n")
        if batch % 4 == 0:
            out.append("2\n")
        if batch % 16 == 0:
            out.append("3\n")
    out.append("4\n")
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
