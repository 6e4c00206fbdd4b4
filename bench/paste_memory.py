"""The peak resident size of the program given a one-line paste at a real terminal.

    python3 bench/paste_memory.py PROGRAM [MEGABYTES...]

For each size (5, 20 and 50 MB by default) the program runs on a pseudo-terminal of its own, 80 by
25, with TERM=xterm, under GNU time; once the menu's prompt is shown, the terminal sends a paste of
that many bytes of text, one line (ESC [200~, the text, ESC [201~), then Enter, then `4` and Enter,
which quits. Everything the program draws is read as it comes. Prints each size, the peak RSS in
MiB and its ratio to the paste's size, and the seconds the run took.
"""
import fcntl
import os
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

PROMPT = b"Escolha uma opcao: "
EXIT = b"Saindo..."
PASTE_START, PASTE_END = b"\x1b[200~", b"\x1b[201~"


def run(program, size):
    """Runs one paste of size bytes; returns the peak RSS in KiB and the seconds it took."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    with tempfile.NamedTemporaryFile("r") as peak:

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        env = dict(os.environ, TERM="xterm", LC_ALL="C.UTF-8")
        started = time.monotonic()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name, program],
                                 stdin=slave, stdout=slave, stderr=slave, env=env,
                                 preexec_fn=controlling_terminal)
        os.close(slave)
        pattern = b"abcdefghij"
        text = pattern * (size // len(pattern)) + pattern[:size % len(pattern)]
        # What is seen, then what is sent: the paste at the menu, then once it has been answered
        # (not a number) and the menu shown again, 4.
        steps = [(PROMPT, PASTE_START + text + PASTE_END + b"\r"), (b"invalida!", b""),
                 (PROMPT, b"4\r"), (EXIT, b"")]
        shown = b""
        pending = memoryview(b"")
        while steps or pending:
            if not pending and steps and steps[0][0] in shown:
                seen, sent = steps.pop(0)
                pending = memoryview(sent)  # sent in pieces without copying the rest each time
                shown = shown[shown.index(seen) + len(seen):]
                continue
            readable, writable, _ = select.select([master], [master] if pending else [], [], 120)
            if not readable and not writable:
                raise SystemExit(f"nothing happened for 120 s at {size} bytes")
            if readable:
                try:
                    chunk = os.read(master, 1 << 20)
                except OSError:
                    break  # the program has gone
                if not chunk:
                    break
                shown = (shown + chunk)[-4096:]
            if writable:
                pending = pending[os.write(master, pending[:1 << 16]):]
        if steps:
            raise SystemExit(f"the program ended before it showed {steps[0][0]!r}")
        child.wait()
        os.close(master)
        seconds = time.monotonic() - started
        return int(peak.read().split()[-1]), seconds


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    program = sys.argv[1]
    sizes = [int(s) for s in sys.argv[2:]] or [5, 20, 50]
    for megabytes in sizes:
        size = megabytes * 1000 * 1000
        kib, seconds = run(program, size)
        mib = kib / 1024
        print(f"{megabytes} MB: peak RSS {mib:.0f} MiB ({kib * 1024 / size:.2f} times the paste),"
              f" {seconds:.1f} s", flush=True)


if __name__ == "__main__":
    main()
