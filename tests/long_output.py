#!/usr/bin/env python3
"""A session whose output is several times larger than the program's output buffer, read
through a pipe: it must come out whole and in order.

The session creates three rectangles and then views the plane N times. Runs with one and two
views show what one more view adds; the run with N views must print exactly that block N-1 more
times, with the rest of the output unchanged.
Usage: long_output.py PROGRAM
"""
import os
import sys

import bounded

SETUP = b"1\ncreate 0,0+5,3\ncreate 0,10+5,2\ncreate 70,0+10,25\n\n"
VIEWS = 700  # about 1.4 MB of output


def run(program, views):
    done = bounded.run([program], SETUP + b"2\n" * views + b"4\n", timeout=60)
    if done.problem:
        sys.exit(f"{views} views: {done.problem}")
    if done.returncode != 0 or done.stderr:
        sys.exit(f"{views} views: status {done.returncode}, stderr {done.stderr!r}")
    return done.stdout


def main():
    program = sys.argv[1]
    one, two = run(program, 1), run(program, 2)
    common = len(os.path.commonprefix([one, two]))
    block = two[common:common + len(two) - len(one)]
    if two != one[:common] + block + one[common:] or b"XOOOX" not in block:
        sys.exit("a second view does not add one block of output")
    many = run(program, VIEWS)
    expected = one[:common] + block * (VIEWS - 1) + one[common:]
    if many != expected:
        where = len(os.path.commonprefix([many, expected]))
        sys.exit(f"{VIEWS} views: {len(many)} bytes, expected {len(expected)}; "
                 f"first difference at byte {where}")
    print(f"{VIEWS} views: {len(many)} bytes as expected")


if __name__ == "__main__":
    main()
