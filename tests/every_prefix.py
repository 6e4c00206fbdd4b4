#!/usr/bin/env python3
"""Feeds the program every prefix of a session's input, as if the input ended at that byte.

Each run must end by itself within the time limit and the output cap, with status 0, nothing on
standard error, and an output that ends with "Saindo..." and a newline.
Usage: every_prefix.py PROGRAM INPUT
"""
import concurrent.futures
import os
import sys

import bounded

LIMIT_SECONDS = 20
END = "Saindo...\n".encode()


def check(program, data, length):
    run = bounded.run([program], data[:length], timeout=LIMIT_SECONDS)
    if run.problem:
        return f"prefix {length}: {run.problem}"
    if run.returncode != 0:
        return f"prefix {length}: exit status {run.returncode}\n{run.stderr.decode(errors='replace')}"
    if run.stderr:
        return f"prefix {length}: standard error:\n{run.stderr.decode(errors='replace')}"
    if not run.stdout.endswith(END):
        return f"prefix {length}: output ends with {run.stdout[-40:]!r}"
    return None


def main():
    program, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    workers = max(1, min(8, os.cpu_count() or 1))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        failures = [r for r in pool.map(lambda n: check(program, data, n), range(len(data) + 1))
                    if r is not None]
    for failure in failures:
        print(failure)
    print(f"{len(data) + 1 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
