#!/usr/bin/env python3
"""Drives the program through a pseudo-terminal, as a person at a terminal would use it.

Waits for each prompt before typing (text awaited with a deadline, no fixed sleeps), types a
batch, recalls an earlier command with the Up arrow and runs it, pastes a three-line batch at
once, views the plane and leaves with Ctrl-D. Runs at 80x25 and at 132x40. Then checks that
Ctrl-C while a line is being edited interrupts the program and leaves the terminal's modes as
they were.
Usage: terminal_test.py PROGRAM
"""
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time

DEADLINE_SECONDS = 15
OUTPUT_CAP = 16 << 20
PROMPT = "Escolha uma opcao: "
BATCH_PROMPT = "confirmar):"
UP = "\x1b[A"
LOCAL_MODES = termios.ICANON | termios.ECHO | termios.ISIG
CONTROL_SEQUENCE = re.compile(r"\x1b(\[[0-9;?]*[ -/]*[@-~]|[@-Z\\-_])")


class Terminal:
    def __init__(self, program, columns, rows):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
        # Read before the program starts, since it changes them as soon as it edits a line.
        self.initial_modes = termios.tcgetattr(slave)[3] & LOCAL_MODES

        def become_terminal_owner():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=slave,
                                        env=env, start_new_session=True,
                                        preexec_fn=become_terminal_owner)
        self.slave_name = os.ttyname(slave)
        os.close(slave)
        self.master = master
        self.raw = b""
        self.mark = 0

    def text(self):
        """What the screen was sent, without control sequences and carriage returns."""
        return CONTROL_SEQUENCE.sub("", self.raw.decode("utf-8", "replace")).replace("\r", "")

    def read_some(self, until):
        ready, _, _ = select.select([self.master], [], [], max(0.0, until - time.monotonic()))
        if ready:
            try:
                data = os.read(self.master, 65536)
            except OSError:  # the program has ended and closed the terminal
                data = b""
            self.raw += data
            if len(self.raw) > OUTPUT_CAP:
                raise AssertionError(f"the program wrote more than {OUTPUT_CAP} bytes")
            return bool(data)
        return False

    def expect(self, wanted):
        """Waits until wanted appears after the mark, then moves the mark past it."""
        until = time.monotonic() + DEADLINE_SECONDS
        while True:
            found = self.text().find(wanted, self.mark)
            if found >= 0:
                self.mark = found + len(wanted)
                return self.text()[:self.mark]
            if time.monotonic() >= until or not (self.read_some(until) or time.monotonic() < until):
                raise AssertionError(f"waited {DEADLINE_SECONDS} s for {wanted!r}")

    def type(self, keys):
        os.write(self.master, keys.encode())

    def finish(self, close=True):
        until = time.monotonic() + DEADLINE_SECONDS
        while self.process.poll() is None and time.monotonic() < until:
            self.read_some(min(until, time.monotonic() + 0.05))
        if self.process.poll() is None:
            self.process.kill()
            raise AssertionError("the program did not end after Ctrl-D")
        while self.read_some(time.monotonic() + 0.05):
            pass
        if close:
            os.close(self.master)
        return self.process.returncode


def session(program, columns, rows):
    t = Terminal(program, columns, rows)
    try:
        t.expect(PROMPT)
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        t.type("create 0,0+5,3\r")
        t.expect("create 0,0+5,3\n")
        t.type("\r")
        t.expect("Retângulo criado com sucesso.\nGravidade aplicada.\n")
        t.expect(PROMPT)

        # Up twice passes the menu answer "1" and brings back the create, which now overlaps.
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        t.type(UP + UP)
        t.expect("create 0,0+5,3")
        t.type("\r")
        t.expect("\n")
        t.type("\r")
        t.expect("Erro: Já existe um retângulo nessas coordenadas.\nGravidade aplicada.\n")
        t.expect(PROMPT)

        # A batch pasted at once arrives line by line.
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        start = t.mark
        t.type("create 10,0+2,2\rcreate 20,0+2,2\rcreate 30,0+2,2\r\r")
        t.expect("Gravidade aplicada.\n")
        created = t.text()[start:t.mark].count("Retângulo criado com sucesso.")
        assert created == 3, f"the pasted batch created {created} rectangles, not 3"
        t.expect(PROMPT)

        t.type("2\r")
        t.expect("2\n")
        start = t.mark
        shown = t.expect("\nMenu:\n")[start:t.mark - len("\nMenu:\n")]
        lines = shown.split("\n")[:-1]
        assert len(lines) == 25 and all(len(line) == 80 for line in lines), \
            f"the view is not 25 lines of 80 characters: {[len(line) for line in lines]}"
        floor = "XXXXX     XX        XX        XX"
        assert lines[-1] == floor.ljust(80), f"the floor line is {lines[-1]!r}"
        assert lines[-3] == "XXXXX".ljust(80), f"the third line from the bottom is {lines[-3]!r}"
        t.expect(PROMPT)

        t.type("\x04")
        t.expect("Saindo...\n")
        status = t.finish()
        assert status == 0, f"exit status {status}"
        screen = t.text()
        menus, prompts = screen.count("\nMenu:\n"), screen.count(PROMPT)
        assert menus == prompts == 5, f"{menus} menus but {prompts} prompts shown"
    except AssertionError:
        print(f"--- what the terminal showed ({columns}x{rows}):\n{t.text()}\n---")
        if t.process.poll() is None:
            t.process.kill()
        raise


def local_modes(terminal):
    """Echo, the terminal's own line editing and its signal keys, as the terminal has them."""
    fd = os.open(terminal.slave_name, os.O_RDWR | os.O_NOCTTY)
    try:
        return termios.tcgetattr(fd)[3] & LOCAL_MODES
    finally:
        os.close(fd)


def interrupt(program):
    t = Terminal(program, 80, 25)
    before = t.initial_modes
    try:
        t.expect(PROMPT)
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        t.type("create 1,1")
        t.expect("create 1,1")
        t.type("\x03")
        status = t.finish(close=False)
        assert status == -signal.SIGINT, f"after Ctrl-C the exit status is {status}"
        after = local_modes(t)
        assert after == before, f"the terminal's local modes {before:#x} became {after:#x}"
    except AssertionError:
        print(f"--- what the terminal showed:\n{t.text()}\n---")
        if t.process.poll() is None:
            t.process.kill()
        raise
    finally:
        os.close(t.master)


def main():
    program = os.path.abspath(sys.argv[1])
    checks = [(f"session at {c}x{r}", lambda c=c, r=r: session(program, c, r))
              for c, r in ((80, 25), (132, 40))]
    checks += [("Ctrl-C while editing a line", lambda: interrupt(program))]
    failed = 0
    for name, check in checks:
        try:
            check()
            print(f"ok: {name}")
        except AssertionError as error:
            failed += 1
            print(f"FAILED: {name}: {error}")
    print(f"{len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
