#!/usr/bin/env python3
"""Drives the program through a pseudo-terminal, as a person at a terminal would use it.

Waits for each prompt before typing (text awaited with a deadline, no fixed sleeps), types a
batch, recalls an earlier command with the Up arrow and runs it, pastes a three-line batch at
once, views the plane and leaves with Ctrl-D, which moves to a fresh line before "Saindo...".
Runs at 80x25 and at 132x40. Then: the menu and the batch prompt keep separate histories; Tab
completes keywords at the batch prompt and nothing at the menu; Ctrl-C drops the line at the menu
and the whole batch at the batch prompt, keeping the world; the terminal's modes are as they were
once the program ends; and with standard input not a terminal, SIGINT still ends the program.
Under an interactive bash, Ctrl-Z stops the program at either prompt, three times on one line,
the terminal back in its usual modes each time and the line kept through fg, and Ctrl-\\ quits.
With no locale set, accented letters are edited as typed. Each editing key of a table leaves the
line it should. Ctrl-D in a batch and an empty line at the menu leave no line unended and no
prompt unshown; Ctrl-C while the output is blocked keeps the program and the world; an unknown
TERM leaves standard error empty. Only two waits are fixed: the blocked output, and a signal
sent to a piped program that must first have started.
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
    def __init__(self, program, columns=80, rows=25, env=None, stderr=None):
        """Runs program (a path, or a command as a list) on a new pseudo-terminal, with TERM=xterm
        and LANG=C.UTF-8 unless env says otherwise; standard error goes to the terminal too,
        unless stderr is given."""
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        env = env if env is not None else dict(os.environ, TERM="xterm", LANG="C.UTF-8")
        # Read before the program starts, since it changes them as soon as it edits a line.
        self.initial_modes = termios.tcgetattr(slave)[3] & LOCAL_MODES

        def become_terminal_owner():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        command = program if isinstance(program, list) else [program]
        self.process = subprocess.Popen(command, stdin=slave, stdout=slave,
                                        stderr=slave if stderr is None else stderr,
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

    def wait_editing(self):
        """Waits until the editor reads a key: the terminal out of canonical mode, the program
        asleep. A batch line has no prompt to wait for, and a control key typed ahead while the
        terminal is between lines is the terminal's (Ctrl-D its end-of-file mark, Ctrl-C its
        signal), not the editor's."""
        until = time.monotonic() + DEADLINE_SECONDS
        while time.monotonic() < until:
            with open(f"/proc/{self.process.pid}/stat") as stat:
                asleep = stat.read().rsplit(")", 1)[1].split()[0] == "S"
            if asleep and not local_modes(self) & termios.ICANON:
                return
            self.read_some(time.monotonic() + 0.01)
        raise AssertionError(f"the editor did not read a key within {DEADLINE_SECONDS} s")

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
        t.wait_editing()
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


def failing(t, name):
    """Shows what the terminal showed, and ends the program if it still runs."""
    print(f"--- what the terminal showed ({name}):\n{t.text()}\n---")
    if t.process.poll() is None:
        t.process.kill()


def leave(t):
    """Ctrl-D at the menu: the program says goodbye and ends with status 0."""
    t.type("\x04")
    t.expect("Saindo...\n")
    status = t.finish()
    assert status == 0, f"exit status {status}"


SHELL_PROMPT = "SH$ "
SANE_MODES = ("icanon", "isig", "echo", "iexten", "icrnl", "opost", "onlcr")


def shell_terminal():
    """An interactive bash, with job control, on a new terminal: its prompt is SHELL_PROMPT."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG"))}
    env.update(TERM="xterm", LANG="C.UTF-8", PS1=SHELL_PROMPT, HISTFILE="")
    t = Terminal(["bash", "--norc", "--noprofile", "-i"], env=env)
    t.expect(SHELL_PROMPT)
    return t


def expect_sane_modes(t):
    """Asks the shell for the terminal's modes and checks that they are the usual ones."""
    t.type("stty -a; echo modes-end\r")
    t.expect("modes-end\n")  # the command line, as the terminal echoes it
    shown = t.expect("modes-end\n")  # stty's output, then the echo command's
    modes = shown[shown.rfind("stty -a"):]
    for mode in SANE_MODES:
        assert re.search(r"(?<![-\w])" + mode + r"\b", modes), \
            f"after the program the terminal lacks {mode}: {modes!r}"
    t.expect(SHELL_PROMPT)


def suspend_and_continue(t, line):
    """Ctrl-Z: the shell says the job stopped, with the terminal back in its usual modes; fg: the
    prompt and the line come back as they were."""
    t.type("\x1a")
    t.expect("Stopped")
    t.expect(SHELL_PROMPT)
    expect_sane_modes(t)
    t.type("fg\r")
    t.expect("fg\n")
    t.expect(line)


def job_control(program):
    """Ctrl-Z stops the program at either prompt, its line kept through three stops; Ctrl-\\ quits it;
    after each the shell has its terminal in the usual modes."""
    t = shell_terminal()
    try:
        t.type(program + "\r")
        t.expect(PROMPT)
        t.type("2")
        for _ in range(3):
            suspend_and_continue(t, PROMPT + "2")
        # The line was kept as typed: Enter views the plane, and editing goes on.
        t.type("\r")
        t.expect("\nMenu:\n")
        t.expect(PROMPT)
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        t.type("create 0,0")
        for _ in range(3):
            suspend_and_continue(t, "\ncreate 0,0")
        t.type("\x1b[D+2,2\x1b[F\r\r")
        t.expect("Erro: Formato")  # "create 0,+2,20" is a format error: Left moved in the line
        t.expect(PROMPT)
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        t.type("create 0,0")
        suspend_and_continue(t, "\ncreate 0,0")
        t.type("+2,2\r\r")
        t.expect("Retângulo criado com sucesso.\n")
        t.expect(PROMPT)
        t.type("\x04")
        t.expect("Saindo...\n")
        t.expect(SHELL_PROMPT)
        expect_sane_modes(t)

        t.type(program + "\r")
        t.expect(PROMPT)
        t.type("12\x1c")
        t.expect(SHELL_PROMPT)
        t.type("echo status $?\r")
        t.expect(f"status {128 + signal.SIGQUIT}\n")
        t.expect(SHELL_PROMPT)
        expect_sane_modes(t)
        t.type("exit\r")
        t.finish()
    except AssertionError:
        failing(t, "job control")
        raise


def without_locale(program):
    """With no locale set (the C locale), accented letters are edited and reach the program as
    their UTF-8 bytes, and Backspace and Left move over a whole character."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG"))}
    env["TERM"] = "xterm"
    t = Terminal(program, env=env)
    try:
        t.expect(PROMPT)
        t.type("ç2\r")
        t.expect("Opcao invalida!\n")
        t.expect(PROMPT)
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        t.type("criação 1,1+2,2\r")
        t.type("ãé\x7fx\r")
        t.type("aç\x1b[Db\r\r")
        t.expect("Comando desconhecido: criação\n")
        t.expect("Comando desconhecido: ãx\n\n")
        t.expect("Comando desconhecido: abç\n\n")
        t.expect(PROMPT)
        leave(t)
    except AssertionError:
        failing(t, "no locale")
        raise


CTRL_LEFT, CTRL_RIGHT = "\x1b[1;5D", "\x1b[1;5C"
ALT_LEFT, ALT_RIGHT = "\x1b[1;3D", "\x1b[1;3C"
HOMES = ("\x1b[H", "\x1bOH", "\x1b[1~")
ENDS = ("\x1b[F", "\x1bOF", "\x1b[4~")
DELETE = "\x1b[3~"
UNUSED = ("\x1b[5~", "\x1b[6~", "\x1b[2~", "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~",
          "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~")
# What each key does to a line: the keys typed, and the line that the command gets. Each line is
# one word for the interpreter, which shows it whole as an unknown keyword.
KEY_CASES = [
    ("ab,cd" + CTRL_LEFT + "X", "ab,Xcd"),
    ("ab,cd" + CTRL_LEFT + CTRL_LEFT + CTRL_RIGHT + "X", "abX,cd"),
    ("ab,cd" + ALT_LEFT + ALT_LEFT + ALT_RIGHT + "X", "abX,cd"),
    ("ab,cd\x1bb\x1bbX\x1bfY", "XabY,cd"),
    ("abc" + HOMES[0] + DELETE + "x", "xbc"),
    *[("bc" + home + "a" + end + "d", "abcd") for home, end in zip(HOMES, ENDS)],
    ("abc,def\x01<\x05>", "<abc,def>"),
    ("abc,def\x1b[D\x1b[D\x0b", "abc,d"),
    ("abc,def\x1b[D\x1b[D\x1b[D\x15", "def"),
    ("abc,def\x17", "abc,"),
    ("ab\x0cc", "abc"),
    ("a" + "".join(UNUSED) + "b", "ab"),
]


def editing_keys(program):
    """Each key of the table edits the line as a shell user expects."""
    t = Terminal(program)
    try:
        for keys, want in KEY_CASES:
            t.expect(PROMPT)
            t.type("1\r")
            t.expect(BATCH_PROMPT)
            t.type(keys + "\r\r")
            shown = t.expect("Gravidade aplicada.\n")
            got = re.findall(r"Comando desconhecido: (.*)\n", shown[shown.rfind(BATCH_PROMPT):])
            assert got == [want], f"{keys!r} left the line {got}, not {want!r}"
        t.type("\x04")
        t.expect("Saindo...\n")
    except AssertionError:
        failing(t, "keys")
        raise


def fresh_lines(program):
    """Ctrl-D in a batch: the batch's output starts on the next line. An empty line at the menu:
    the prompt is shown again."""
    t = Terminal(program)
    try:
        t.expect(PROMPT)
        for _ in range(2):
            t.type("\r")
            t.expect("\n" + PROMPT)
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        t.type("create 0,0+2,2\r")
        t.expect("create 0,0+2,2\n")
        t.wait_editing()
        t.type("\x04")
        t.expect("Saindo...\n")
        t.finish()
        screen = t.text()
        assert re.search(r"create 0,0\+2,2\n(\^D)?\nRetângulo criado com sucesso\.\n", screen), \
            f"after Ctrl-D in a batch the screen shows {screen[screen.rfind('create'):]!r}"
    except AssertionError:
        failing(t, "fresh lines")
        raise


def interrupt_while_printing(program):
    """Ctrl-C while the output is blocked (the terminal not read) does not end the program, and
    the world is kept."""
    t = Terminal(program)
    try:
        t.expect(PROMPT)
        t.type("1\rcreate 30,0+4,2\r\r")
        t.expect("Gravidade aplicada.\n")
        t.expect(PROMPT)
        t.type("2 " * 400 + "\r")
        time.sleep(0.5)  # not read: the program's writes block when the terminal's buffer is full
        t.type("\x03")
        deadline = time.monotonic() + DEADLINE_SECONDS
        while time.monotonic() < deadline and t.read_some(time.monotonic() + 0.5):
            pass
        assert t.process.poll() is None, f"Ctrl-C ended the program: {t.process.returncode}"
        t.mark = len(t.text())
        lines = shown_view(t)
        assert lines[-1] == (" " * 30 + "XXXX").ljust(80), f"the floor line is {lines[-1]!r}"
        leave(t)
    except AssertionError:
        failing(t, "Ctrl-C while printing")
        raise


def unknown_term(program):
    """An unknown TERM: lines are still edited, and standard error stays empty."""
    env = dict(os.environ, TERM="no-such-terminal", LANG="C.UTF-8")
    with subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.PIPE) as errors:
        t = Terminal(program, env=env, stderr=errors.stdin)
        errors.stdin.close()
        try:
            t.expect(PROMPT)
            t.type("1\r")
            t.expect(BATCH_PROMPT)
            t.type("abc\x1b[DX\r\r")
            t.expect("Comando desconhecido: abXc\n")
            t.expect(PROMPT)
            leave(t)
            written = errors.stdout.read(OUTPUT_CAP)
            assert written == b"", f"standard error got {written!r}"
        except AssertionError:
            failing(t, "unknown TERM")
            raise


def main():
    program = os.path.abspath(sys.argv[1])
    checks = [(f"session at {c}x{r}", lambda c=c, r=r: session(program, c, r))
              for c, r in ((80, 25), (132, 40))]
    checks += [("histories, Tab, Ctrl-C at the menu and in a batch", lambda: keys(program)),
               ("SIGINT with standard input a pipe", lambda: interrupt_piped(program)),
               ("Ctrl-Z and fg, Ctrl-\\, under an interactive shell", lambda: job_control(program)),
               ("accented letters with no locale set", lambda: without_locale(program)),
               ("the editing keys", lambda: editing_keys(program)),
               ("Ctrl-D in a batch, an empty line at the menu", lambda: fresh_lines(program)),
               ("Ctrl-C while the output is blocked", lambda: interrupt_while_printing(program)),
               ("an unknown TERM", lambda: unknown_term(program))]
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
