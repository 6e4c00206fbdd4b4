#!/usr/bin/env python3
"""Drives the program through a pseudo-terminal, as a person at a terminal would use it.

Waits for each prompt before typing (text awaited with a deadline, no fixed sleeps), types a
batch, recalls an earlier command with the Up arrow and runs it, pastes a three-line batch at
once, views the plane and leaves with Ctrl-D, which moves to a fresh line before "Saindo...".
Runs at 80x25 and at 132x40. Then: the menu and the batch prompt keep separate histories; Tab
completes keywords at the batch prompt and nothing at the menu; Ctrl-C drops the line at the menu
and the whole batch at the batch prompt, keeping the world; the terminal's modes are as they were
once the program ends; and with standard input not a terminal, SIGINT still ends the program.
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

        # Up at the batch prompt walks command lines only: the menu answers "1" are not among
        # them, so Up twice stays on the create, which now overlaps.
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
        status = t.finish(close=False)
        assert status == 0, f"exit status {status}"
        screen = t.text()
        # The editor may echo the key as "^D"; "Saindo..." must start a line of its own.
        assert re.search(re.escape(PROMPT) + r"(\^D)?\nSaindo\.\.\.\n$", screen), \
            f"after Ctrl-D the screen ends with {screen[-60:]!r}"
        after = local_modes(t)
        assert after == t.initial_modes, \
            f"the terminal's local modes {t.initial_modes:#x} became {after:#x}"
        os.close(t.master)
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


def shown_view(t):
    """Types answer 2 and returns the 25 lines of the plane it shows."""
    t.type("2\r")
    t.expect("2\n")
    start = t.mark
    shown = t.expect("\nMenu:\n")[start:t.mark - len("\nMenu:\n")]
    t.expect(PROMPT)
    return shown.split("\n")[:-1]


def keys(program):
    t = Terminal(program, 80, 25)
    try:
        t.expect(PROMPT)
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        # A unique prefix becomes the keyword and a space.
        t.type("cr\t")
        t.expect("create ")
        t.type("10,10+2,2\r")
        t.expect("\n")
        # An ambiguous one becomes the common part; a second Tab lists the candidates.
        t.type("mo\t")
        t.expect("move")
        t.type("\t")
        t.expect("moveleft  moveright\n")
        t.type("right 10,0+5\r")
        t.expect("\n")
        t.type("merg\t\t")
        t.expect("merge  mergePossivel\n")
        t.type("Possivel 15,0+15,0\r")
        t.expect("\n")
        t.type("\r")
        t.expect("Retângulo criado com sucesso.\n"
                 "Retângulo movido para a direita com sucesso.\n"
                 "Não, esses retângulos não podem ser unidos.\n"
                 "Gravidade aplicada.\n")
        t.expect(PROMPT)

        # Tab completes nothing at the menu: "c" stays "c", an invalid answer.
        start = t.mark
        t.type("c\t\t\r")
        t.expect("Opcao invalida!\n")
        assert "create" not in t.text()[start:t.mark], "Tab completed a keyword at the menu"
        t.expect(PROMPT)

        # Up at the menu walks menu answers only: the last one typed was "c", then "1".
        t.type(UP + UP + "\r")
        t.expect(BATCH_PROMPT)

        # Ctrl-C in a batch drops every line typed so far, none of which runs.
        t.type("create 40,0+2,2\r")
        t.expect("create 40,0+2,2\n")
        t.type("create 50,0+2")
        t.expect("create 50,0+2")
        t.type("\x03")
        t.expect("Lote cancelado: nenhum comando foi executado.\n")
        t.expect(PROMPT)

        # Ctrl-C at the menu clears the line: "12" is dropped, and "2" views the world as it was.
        t.type("12\x03")
        t.expect("^C")
        t.expect(PROMPT)
        lines = shown_view(t)
        floor = " " * 15 + "XX"
        assert lines[-1] == floor.ljust(80), f"the floor line is {lines[-1]!r}"
        t.type("\x04")
        t.expect("Saindo...\n")
        status = t.finish()
        assert status == 0, f"exit status {status}"
        screen = t.text()
        assert "Gravidade aplicada." not in screen[screen.find("create 40,0+2,2"):], \
            "the dropped batch ran"
    except AssertionError:
        print(f"--- what the terminal showed:\n{t.text()}\n---")
        if t.process.poll() is None:
            t.process.kill()
        raise


def interrupt_piped(program):
    """With standard input a pipe, SIGINT ends the program as the default action does."""
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        process.stdin.write(b"1\ncreate 1,1+2,2\n")
        process.stdin.flush()
        time.sleep(0.2)  # a signal before the program runs would prove nothing either way
        process.send_signal(signal.SIGINT)
        status = process.wait(timeout=DEADLINE_SECONDS)
        assert status == -signal.SIGINT, f"after SIGINT the exit status is {status}"
    finally:
        if process.poll() is None:
            process.kill()
        process.stdin.close()
        process.stdout.close()


def main():
    program = os.path.abspath(sys.argv[1])
    checks = [(f"session at {c}x{r}", lambda c=c, r=r: session(program, c, r))
              for c, r in ((80, 25), (132, 40))]
    checks += [("histories, Tab, Ctrl-C at the menu and in a batch", lambda: keys(program)),
               ("SIGINT with standard input a pipe", lambda: interrupt_piped(program))]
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
