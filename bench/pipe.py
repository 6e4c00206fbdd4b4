#!/usr/bin/env python3
"""Times the program on a long session against cat moving the same bytes through a pipe.

Runs `PROGRAM < session | cat > /dev/null` and `cat session expected | cat > /dev/null`
alternately, RUNS times each, and prints the median of each, their ratio, and the program's
peak resident size on the session (/usr/bin/time -f %M).

With BASELINE, an earlier build of the program, the two builds are timed too, alternating with
the program and cat in the same run, so that both see the same machine: both must print the
same bytes, and the figures show each build's median, the spread of its runs (the difference
between its upper and lower quartiles) and its peak RSS.
Usage: pipe.py [PROGRAM] [RUNS] [COMMANDS] [BASELINE]
"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command):
    start = time.perf_counter()
    subprocess.run(["bash", "-c", command], check=True)
    return time.perf_counter() - start


def peak_rss(program, session, runs=5):
    """The median of the peak resident sizes of several runs, in KiB: one run varies by a few
    hundred KiB."""
    peaks = []
    for _ in range(runs):
        result = subprocess.run(
            ["bash", "-c", f"/usr/bin/time -f %M '{program}' < '{session}' > /dev/null"],
            capture_output=True, text=True, check=True)
        peaks.append(int(result.stderr.strip().splitlines()[-1]))
    return int(statistics.median(peaks))


def spread(times):
    quartiles = statistics.quantiles(times, n=4)
    return quartiles[2] - quartiles[0]


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/retangulos")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    commands = sys.argv[3] if len(sys.argv) > 3 else "200000"
    baseline = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    work = os.path.join(os.path.dirname(os.path.dirname(program)), "bench-data")
    os.makedirs(work, exist_ok=True)
    session = os.path.join(work, f"session-{commands}.txt")
    expected = os.path.join(work, f"session-{commands}.out")
    with open(session, "w") as f:
        subprocess.run([sys.executable, os.path.join(HERE, "make_session.py"), commands],
                       stdout=f, check=True)
    with open(session) as i, open(expected, "w") as o:
        subprocess.run([program], stdin=i, stdout=o, check=True)
    if baseline:
        with open(session) as i:
            before = subprocess.run([baseline], stdin=i, capture_output=True, check=True).stdout
        with open(expected, "rb") as o:
            if before != o.read():
                sys.exit(f"""the baseline and the program print different bytes on {session}
Where the change means them to (a command added to bench/make_session.py, a message changed),
time both on the session that the baseline's own bench/make_session.py writes, by the
baseline's own pipe.py (in the worktree it was built in):
  python3 BASELINE_SOURCES/bench/pipe.py {program} {runs} {commands} {baseline}
and where they still differ there, time each alone (without BASELINE) and compare the two
ratios to cat. Where it does not mean them to, the change altered what the program prints:
  diff <('{baseline}' < '{session}') <('{program}' < '{session}') | head""")

    ours, cats, olds = [], [], []
    for _ in range(runs):
        if baseline:
            olds.append(timed(f"'{baseline}' < '{session}' | cat > /dev/null"))
        ours.append(timed(f"'{program}' < '{session}' | cat > /dev/null"))
        cats.append(timed(f"cat '{session}' '{expected}' | cat > /dev/null"))

    program_ms = statistics.median(ours) * 1000
    cat_ms = statistics.median(cats) * 1000
    # The cores it may run on, which taskset narrows; os.cpu_count() counts the machine's.
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    print(f"session: {commands} commands, {os.path.getsize(session)} bytes in, "
          f"{os.path.getsize(expected)} bytes out; {runs} runs each, {cores} cores")
    if baseline:
        print(f"baseline median: {statistics.median(olds) * 1000:.1f} ms "
              f"(spread {spread(olds) * 1000:.1f} ms), peak RSS {peak_rss(baseline, session)} KiB")
        print(f"program median:  {program_ms:.1f} ms "
              f"(spread {spread(ours) * 1000:.1f} ms), peak RSS {peak_rss(program, session)} KiB")
        print(f"cat median:      {cat_ms:.1f} ms (spread {spread(cats) * 1000:.1f} ms)")
        print(f"ratio to cat:    baseline {statistics.median(olds) * 1000 / cat_ms:.2f}, "
              f"program {program_ms / cat_ms:.2f}")
        print(f"to the baseline: {program_ms / (statistics.median(olds) * 1000):.2f}")
        print("same bytes:      yes")
        return
    print(f"program median: {program_ms:.1f} ms")
    print(f"cat median:     {cat_ms:.1f} ms")
    print(f"ratio:          {program_ms / cat_ms:.2f}")
    print(f"peak RSS:       {peak_rss(program, session)} KiB")


if __name__ == "__main__":
    main()
