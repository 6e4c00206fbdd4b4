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
the terminal back in its usual modes each time and the line kept through fg, and Ctrl-\\ quits,
shown as ^\\. Under a wrapper script, Ctrl-Z stops the whole job at the first press and Ctrl-\\
reaches the wrapper too. With no locale set, accented letters are edited as typed. Each editing
key of a table leaves the line it should: moves, cuts back to white space or to punctuation and
the yank, Shift, Ctrl and Alt forms of keys and unknown sequences (dropped whole), Alt-x and Alt-X
(nothing), Down on the typed line, a letter with a combining mark taken as one, Ctrl-V. Down keeps
the line being typed, also after Up. At the menu, Ctrl-C after Alt-x drops the line, and 3 with
Ctrl-Delete answers 3 once. Bracketed paste is on while a line is read and off for every output,
at a stop, at Ctrl-\\ and at the end; a pasted batch runs once, its lines shown, and a pasted Tab
is the Tab that a pipe would give. Ctrl-D in a batch and an empty line at the menu leave no line
unended and no prompt unshown; Ctrl-C while the output is blocked keeps the program and the
world; an unknown TERM leaves standard error empty and, at 40 columns, moves over a long line
without writing it again. With TERM dumb or unset the terminal edits the line itself and Ctrl-C
still drops the line or the batch. SIGCONT while editing in the foreground draws nothing. A read
that fails at a terminal is told on standard error, with status 1. On a real screen (tmux;
skipped when it is missing), a long line is drawn for the new width after a resize while stopped
and one while editing, and so are a line recalled with Up and a long answer after the menu's
prompt. Only two waits are fixed: the blocked output, and a signal sent to a piped program that
must first have started; tmux's screen is polled.
Usage: terminal_test.py PROGRAM
"""
import fcntl
import os
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

DEADLINE_SECONDS = 15
OUTPUT_CAP = 16 << 20
PROMPT = "Escolha uma opcao: "
BATCH_PROMPT = "confirmar):"
UP, DOWN, LEFT = "\x1b[A", "\x1b[B", "\x1b[D"
LOCAL_MODES = termios.ICANON | termios.ECHO | termios.ISIG
PASTE_ON, PASTE_OFF = b"\x1b[?2004h", b"\x1b[?2004l"
PASTE_START, PASTE_END = "\x1b[200~", "\x1b[201~"
CONTROL_SEQUENCE = re.compile(r"\x1b(\[[0-9;?]*[ -/]*[@-~]|[@-Z\\-_])")


class Terminal:
    def __init__(self, program, columns=80, rows=25, env=None, stderr=None, write_only=False,
                 editor=True):
        """Runs program (a path, or a command as a list) on a new pseudo-terminal, with TERM=xterm
        and LANG=C.UTF-8 unless env says otherwise; standard error goes to the terminal too,
        unless stderr is given. With write_only, standard input is the terminal opened for
        writing only: still a terminal, but one that cannot be read. Without editor, the program
        is expected to leave the line to the terminal's own editing."""
        self.editor = editor
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        env = env if env is not None else dict(os.environ, TERM="xterm", LANG="C.UTF-8")
        # Read before the program starts, since it changes them as soon as it edits a line.
        self.initial_modes = termios.tcgetattr(slave)[3] & LOCAL_MODES

        # Through standard output, which is open for reading too: an ordinary user may not make a
        # terminal its own through one opened for writing only, as standard input is with
        # write_only.
        def become_terminal_owner():
            fcntl.ioctl(1, termios.TIOCSCTTY, 0)

        command = program if isinstance(program, list) else [program]
        given = os.open(os.ttyname(slave), os.O_WRONLY | os.O_NOCTTY) if write_only else slave
        self.process = subprocess.Popen(command, stdin=given, stdout=slave,
                                        stderr=slave if stderr is None else stderr,
                                        env=env, start_new_session=True,
                                        preexec_fn=become_terminal_owner)
        self.slave_name = os.ttyname(slave)
        os.close(slave)
        if write_only:
            os.close(given)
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
        """Waits until wanted appears after the mark, then moves the mark past it. After a
        prompt, also until the editor reads keys: libedit draws its prompt a moment before it
        takes the terminal, and a key typed sooner is the terminal's (Ctrl-Z and Ctrl-C throw
        away what was typed before them, a Ctrl-D is lost, letters are echoed twice)."""
        until = time.monotonic() + DEADLINE_SECONDS
        while True:
            found = self.text().find(wanted, self.mark)
            if found >= 0:
                self.mark = found + len(wanted)
                if self.editor and wanted.endswith((PROMPT, BATCH_PROMPT)):
                    self.wait_editing()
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
        self.wait_for(lambda: self.asleep() and not local_modes(self) & termios.ICANON,
                      "the editor to read a key")

    def asleep(self):
        with open(f"/proc/{self.process.pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "S"

    def wait_for(self, ready, what):
        """Reads the output until ready() holds."""
        until = time.monotonic() + DEADLINE_SECONDS
        while time.monotonic() < until:
            if ready():
                return
            self.read_some(time.monotonic() + 0.01)
        raise AssertionError(f"waited {DEADLINE_SECONDS} s for {what}")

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
        t.type(shlex.quote(program) + "\r")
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

        t.type(shlex.quote(program) + "\r")
        t.expect(PROMPT)
        start = t.mark
        t.type("12\x1c")
        shown = t.expect(SHELL_PROMPT)[start:]
        assert "12^\\" in shown, f"Ctrl-\\ is not shown as ^\\ after the line: {shown!r}"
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
SHIFT_LEFT, SHIFT_RIGHT, SHIFT_HOME = "\x1b[1;2D", "\x1b[1;2C", "\x1b[1;2H"
CTRL_DELETE, SHIFT_DELETE, ALT_DELETE = "\x1b[3;5~", "\x1b[3;2~", "\x1b[3;3~"
# Keys that change nothing at the end of a line: an unknown sequence, and known ones with Shift,
# Ctrl or Alt, each read whole.
NOTHING_AT_END = ("\x1b[99~", SHIFT_RIGHT, CTRL_DELETE, SHIFT_DELETE, ALT_DELETE, "\x1b[5;5~",
                  "\x1b[15;5~", "\x1b[1;2P", "\x1b[25~")
E_ACUTE = "e\u0301"  # a letter and a combining mark: one letter on the screen
# What each key does to a line: the keys typed, and the line's first word, which the interpreter
# shows whole as an unknown keyword. Most lines are that one word.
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
    ("abc,def\x17k", "k"),
    ("ab\x0cc", "abc"),
    ("a" + "".join(UNUSED) + "b", "ab"),
    ("a" + "".join(NOTHING_AT_END) + "b", "ab"),
    ("ab" + SHIFT_LEFT + "X", "aXb"),
    ("bc" + SHIFT_HOME + "a", "abc"),
    ("abc" + HOMES[0] + SHIFT_DELETE + "x", "xbc"),
    ("abc,def" + HOMES[0] + CTRL_DELETE + "x", "x,def"),
    ("abc,def" + HOMES[0] + ALT_DELETE + "x", "x,def"),
    ("abc" + DOWN + "d", "abcd"),
    # Ctrl-W cuts back to white space, Alt-Backspace back to punctuation; Ctrl-Y inserts the cut.
    ("ab cd,ef\x17\x01\x19", "cd,efab"),
    ("abc,def\x1b\x7f", "abc,"),
    ("abc,def\x17\x19\x19", "abc,defabc,def"),
    ("a" + E_ACUTE + "\x7fx", "ax"),
    ("a" + E_ACUTE + LEFT + "x", "ax" + E_ACUTE),
    ("a" + E_ACUTE + "b" + LEFT + LEFT + DELETE, "ab"),
    # A letter typed before a lone mark takes it, the cursor after both; a mark after punctuation
    # or white space goes with it in the word moves and cuts.
    ("\u0301" + HOMES[0] + "e\x0b", E_ACUTE),
    ("ab.\u0301" + CTRL_LEFT + "x", "xab.\u0301"),
    ("ab \u0301\x17x", "x"),
    # Ctrl-V: the next key goes into the line as it is.
    ("a\x16\tb", "a\tb"),
    ("a\x16\x01b", "a\x01b"),
    # Alt-x and Alt-X open nothing.
    ("ab\x1bxc", "abc"),
    ("ab\x1bXc", "abc"),
]


def editing_keys(program):
    """Each key of the table edits the line as a shell user expects."""
    t = Terminal(program)
    try:
        wrong = []
        for keys, want in KEY_CASES:
            t.expect(PROMPT)
            t.type("1\r")
            t.expect(BATCH_PROMPT)
            t.wait_editing()  # a control key typed sooner would be the terminal's
            t.type(keys + "\r\r")
            shown = t.expect("Gravidade aplicada.\n")
            got = re.findall(r"Comando desconhecido: (.*)\n", shown[shown.rfind(BATCH_PROMPT):])
            if got != [want]:
                wrong.append(f"{keys!r} left the line {got}, not {want!r}")
        assert not wrong, "; ".join(wrong)
        t.expect(PROMPT)
        t.wait_editing()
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


class Skipped(Exception):
    """A check that cannot run here: it neither passes nor fails."""


def last_switch(raw):
    """The last bracketed-paste mode switch in raw: PASTE_ON, PASTE_OFF, or None."""
    on, off = raw.rfind(PASTE_ON), raw.rfind(PASTE_OFF)
    return None if on == off == -1 else PASTE_ON if on > off else PASTE_OFF


def expect_paste_off_before(raw, end, start=0):
    """The program turned bracketed paste on after start, to edit, and off again before end."""
    switched = last_switch(raw[start:end])
    assert switched == PASTE_OFF, \
        f"the last paste mode switch before {raw[end:end + 20]!r} is {switched!r}, not off"
    assert PASTE_ON in raw[start:end], f"bracketed paste was never on before {raw[end:end + 20]!r}"


def expect_output_paste_off(raw, text):
    """Each time text was written after bracketed paste was first turned on, paste was off."""
    first_on = raw.find(PASTE_ON)
    assert first_on >= 0, "bracketed paste was never turned on"
    found = raw.find(text.encode(), first_on)
    assert found >= 0, f"{text!r} was not written after bracketed paste was first on"
    while found >= 0:
        assert last_switch(raw[:found]) == PASTE_OFF, f"{text!r} was written with paste on"
        found = raw.find(text.encode(), found + 1)


def messages(text):
    """The command outcome lines in text."""
    return re.findall(r"^(?:Comando desconhecido|Erro|Retângulo)[^\n]*", text, re.M)


def wait_editor_modes(t):
    """Waits until the terminal is in the editor's modes (no echo, no canonical mode): for a
    program under a shell, whose process is not t's."""
    t.wait_for(lambda: not local_modes(t) & (termios.ICANON | termios.ECHO),
               "the editor's terminal modes")


def whole_job(program):
    """Under a wrapper script, Ctrl-Z stops the whole job at the first press, at either prompt, and
    fg brings the line back; Ctrl-\\ sends the whole job its signal, as the terminal's key
    would: the program quits, and the wrapper, which traps it, goes on. Bracketed paste is off at
    each."""
    t = shell_terminal()
    wrapper = "bash -c " + shlex.quote(
        f'trap "echo wrapper-quit" QUIT; {shlex.quote(program)}; echo wrapper-done')
    try:
        started = len(t.raw)  # the shell's prompt, and bracketed paste on for it, are before
        t.type(wrapper + "\r")
        t.expect(PROMPT)
        # The answer that leads to the prompt, the keys typed before Ctrl-Z, what fg shows again,
        # the keys that end the line after it, and what they lead to.
        for answer, keys, shown, rest, outcome in (
                ("", "2", PROMPT + "2", "\r", "\nMenu:\n"),
                ("1\r", "create 0,0", "\ncreate 0,0", "+2,2\r\r", "Retângulo criado com")):
            if answer:
                t.type(answer)
                t.expect(BATCH_PROMPT)
            wait_editor_modes(t)
            t.type(keys)
            t.expect(keys)
            t.type("\x1a")
            t.expect("Stopped")
            expect_paste_off_before(t.raw, t.raw.rfind(b"Stopped"), started)
            t.expect(SHELL_PROMPT)
            started = len(t.raw)
            t.type("fg\r")
            t.expect("fg\n")
            t.expect(shown)
            wait_editor_modes(t)
            t.type(rest)
            t.expect(outcome)
            t.expect(PROMPT)
        wait_editor_modes(t)
        t.type("4\r")
        t.expect("Saindo...\n")
        t.expect("wrapper-done\n")
        t.expect(SHELL_PROMPT)

        start, started = t.mark, len(t.raw)
        t.type(wrapper + "\r")
        t.expect(PROMPT)
        wait_editor_modes(t)
        t.type("12")
        t.expect("12")
        t.type("\x1c")
        t.expect("Quit")
        expect_paste_off_before(t.raw, t.raw.rfind(b"Quit"), started)
        shown = t.expect(SHELL_PROMPT)[start:]
        assert "12^\\" in shown, f"Ctrl-\\ is not shown as ^\\ after the line: {shown!r}"
        assert "wrapper-quit\n" in shown, f"Ctrl-\\ did not reach the wrapper: {shown!r}"
        t.type("exit\r")
        t.finish()
    except AssertionError:
        failing(t, "whole job")
        raise


def down_keeps_line(program):
    """Down on the line being typed keeps it; Up shows the line typed before, and Down brings
    the typed one back."""
    t = Terminal(program)
    try:
        for typed, keys, want in (("create 20,0+4,4", DOWN, "Retângulo criado com sucesso."),
                                  ("create 40,0+2,2", UP,
                                   "Erro: Já existe um retângulo nessas coordenadas."),
                                  ("create 40,0+2,2", UP + DOWN, "Retângulo criado com sucesso.")):
            t.expect(PROMPT)
            t.type("1\r")
            t.expect(BATCH_PROMPT)
            start = t.mark
            t.wait_editing()
            t.type(typed)
            t.expect(typed)
            t.wait_editing()
            t.type(keys + "\r")
            t.expect("\n")
            t.wait_editing()
            t.type("\r")
            outcomes = messages(t.expect("Gravidade aplicada.\n")[start:])
            assert outcomes == [want], f"{typed!r} then {keys!r} and Enter gave {outcomes}"
        t.expect(PROMPT)
        leave(t)
    except AssertionError:
        failing(t, "Down")
        raise


def menu_keys(program):
    """At the menu: Ctrl-C right after Alt-x drops the line; Ctrl-Delete is one key, so that "3"
    and Ctrl-Delete answer 3 once."""
    t = Terminal(program)
    try:
        t.expect(PROMPT)
        t.type("1\rcreate 10,0+3,2\r\r")
        t.expect("Gravidade aplicada.\n")
        t.expect(PROMPT)
        t.wait_editing()
        start = t.mark
        t.type("3\x1bx")
        t.expect("3")
        t.wait_editing()
        t.type("\x03")
        t.expect(PROMPT)
        lines = shown_view(t)
        assert lines[-1] == (" " * 10 + "XXX").ljust(80), \
            f"after 3, Alt-x and Ctrl-C the floor line is {lines[-1]!r}"
        assert "resetado" not in t.text()[start:t.mark], "3, Alt-x and Ctrl-C reset the world"
        t.wait_editing()
        start = t.mark
        t.type("3" + CTRL_DELETE + "\r")
        t.expect("Mundo dos retângulos resetado.\n")
        t.expect(PROMPT)
        lines = shown_view(t)
        shown = t.text()[start:t.mark]
        assert shown.count("resetado") == 1 and "Opcao invalida!" not in shown, \
            f"3, Ctrl-Delete and Enter gave {shown[:shown.find('Menu:')]!r}"
        assert lines[-1] == " " * 80, f"after the reset the floor line is {lines[-1]!r}"
        leave(t)
    except AssertionError:
        failing(t, "menu keys")
        raise


PASTED_TAB = "cre\tx 1,1+2,2"


def bracketed_paste(program):
    """Bracketed paste is on while a line is read and off for every output and at the end; a
    paste is text: its line ends are Enter, once each, its Tab a Tab; its lines are shown."""
    t = Terminal(program)
    try:
        t.expect(PROMPT)
        t.wait_for(lambda: last_switch(t.raw) == PASTE_ON, "bracketed paste on at the menu")
        t.wait_editing()
        start = t.mark
        t.type(PASTE_START + "1\r\ncreate 1,1+2,2\r\ncreate 5,0+2,2\r\n\r\n" + PASTE_END)
        t.expect("Gravidade aplicada.\n")
        t.expect(PROMPT)
        lines = shown_view(t)
        shown = t.text()[start:t.mark]
        created, applied = shown.count("Retângulo criado com sucesso."), shown.count("Gravidade")
        assert (created, applied) == (2, 1) and "Opcao invalida!" not in shown, \
            f"the pasted batch gave {shown!r}"
        assert lines[-1] == " XX  XX".ljust(80), f"after the paste the floor line is {lines[-1]!r}"
        assert re.match(r"1\n.*?confirmar\):\n.*?create 1,1\+2,2\n.*?"
                         r"create 5,0\+2,2\n.*?Retângulo criado", shown, re.S), \
            f"the pasted lines are not shown after their prompts: {shown!r}"

        t.wait_editing()
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        t.wait_for(lambda: last_switch(t.raw) == PASTE_ON, "bracketed paste on in a batch")
        t.wait_editing()
        start = t.mark
        t.type(PASTE_START + PASTED_TAB + "\r" + PASTE_END)
        t.expect("x 1,1+2,2")
        t.wait_editing()
        t.type("\r")
        got = messages(t.expect("Gravidade aplicada.\n")[start:])
        piped = subprocess.run([program], input=f"1\n{PASTED_TAB}\n\n4\n".encode(),
                               stdout=subprocess.PIPE, timeout=DEADLINE_SECONDS).stdout.decode()
        want = messages(piped)
        assert want and got == want, f"the pasted line gave {got}, the same line piped {want}"
        t.expect(PROMPT)
        t.wait_editing()
        t.type("\x04")
        t.expect("Saindo...\n")
        t.finish(close=False)
        os.close(t.master)
        for text in ("Menu:", "Insira os comandos", "Retângulo criado com sucesso.",
                     "Gravidade aplicada.", "Comando desconhecido", "Saindo..."):
            expect_output_paste_off(t.raw, text)
        assert last_switch(t.raw) == PASTE_OFF, \
            f"the program ended with bracketed paste on: {t.raw[-40:]!r}"
    except AssertionError:
        failing(t, "bracketed paste")
        raise


def without_editor(program, env, ending):
    """With TERM dumb or unset the terminal edits the line itself, and Ctrl-C still drops the line
    at the menu and the batch in a batch, keeping the world; the program ends with status 0."""
    t = Terminal(program, env=env, editor=False)
    try:
        t.expect(PROMPT)
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        t.type("create 10,0+3,2\r\r")
        t.expect("Gravidade aplicada.\n")
        t.expect(PROMPT)
        t.type("12")
        t.expect("12")
        t.wait_for(t.asleep, "the program to read")
        assert local_modes(t) & termios.ICANON, "the terminal is out of canonical mode at the menu"
        t.type("\x03")
        t.expect(PROMPT)
        lines = shown_view(t)
        assert lines[-1] == (" " * 10 + "XXX").ljust(80), \
            f"after 12 and Ctrl-C the floor line is {lines[-1]!r}"
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        t.type("create 20,0+2,2\r")
        t.expect("create 20,0+2,2\n")
        t.type("create 30,0+2")
        t.expect("create 30,0+2")
        t.wait_for(t.asleep, "the program to read")
        t.type("\x03")
        t.expect("Lote cancelado: nenhum comando foi executado.\n")
        t.expect(PROMPT)
        lines = shown_view(t)
        assert lines[-1] == (" " * 10 + "XXX").ljust(80), \
            f"after the dropped batch the floor line is {lines[-1]!r}"
        t.type(ending)
        t.expect("Saindo...\n")
        status = t.finish()
        assert status == 0, f"exit status {status}"
        assert b"\x1b" not in t.raw, f"the program wrote control sequences: {t.raw!r}"
    except AssertionError:
        failing(t, "no editor")
        raise


def unknown_term_narrow(program):
    """An unknown TERM is taken as xterm: at 40 columns, moving left on a longer line, over the
    row's start, does not write the line again; the line is right and standard error stays
    empty."""
    env = dict(os.environ, TERM="no-such-terminal", LANG="C.UTF-8")
    line = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN"
    with subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.PIPE) as errors:
        t = Terminal(program, columns=40, env=env, stderr=errors.stdin)
        errors.stdin.close()
        try:
            t.expect(PROMPT)
            t.type("1\r")
            t.expect(BATCH_PROMPT)
            t.wait_editing()
            t.type(line)
            t.expect("KLMN")
            t.wait_editing()
            start = len(t.raw)
            t.type(LEFT * 30 + "#@")
            t.expect("#@")
            t.wait_editing()
            # The line's start, left of the cursor, is written again at most once per letter
            # typed (a whole redraw), never for a move.
            copies = t.raw[start:].count(line[:10].encode())
            assert copies <= 2, f"30 Left and 2 letters wrote the line's start {copies} times"
            t.type("\r")
            t.expect("\n")
            t.wait_editing()
            t.type("\r")
            t.expect("Comando desconhecido: " + line[:20] + "#@" + line[20:] + "\n")
            t.expect(PROMPT)
            leave(t)
            written = errors.stdout.read(OUTPUT_CAP)
            assert written == b"", f"standard error got {written!r}"
        except AssertionError:
            failing(t, "unknown TERM, 40 columns")
            raise


def continued_in_foreground(program):
    """SIGCONT sent to the program while it edits in the foreground (not after a stop) draws
    nothing: the prompt is shown once for the line."""
    t = Terminal(program)
    try:
        t.expect(PROMPT)
        t.type("ab")
        t.expect("ab")
        t.wait_editing()
        os.kill(t.process.pid, signal.SIGCONT)
        t.wait_editing()
        t.type("c")
        t.expect("c")
        t.wait_editing()
        t.type("\r")
        shown = t.expect("Opcao invalida!\n")
        shown = shown[shown.rfind("Menu:"):]
        assert shown.count(PROMPT) == 1, f"after SIGCONT the screen shows {shown!r}"
        t.expect(PROMPT)
        leave(t)
    except AssertionError:
        failing(t, "SIGCONT")
        raise


def read_failure(program):
    """A read that fails at a terminal is told on standard error, and the exit status is 1."""
    t = Terminal(program, stderr=subprocess.PIPE, write_only=True)
    try:
        status = t.finish()
        told = t.process.stderr.read().decode()
        t.process.stderr.close()
        assert status == 1, f"after a failed read the exit status is {status}"
        assert re.fullmatch(r"retangulos: leitura da entrada padrão: [^\n]+\n", told), \
            f"after a failed read standard error got {told!r}"
    except AssertionError:
        failing(t, "read failure")
        raise


class Screen:
    """A real screen: an interactive bash in a tmux server of its own, whose screen is read back
    row by row (trailing spaces cut)."""

    def __init__(self, columns, rows, directory):
        if shutil.which("tmux") is None:
            raise Skipped("tmux is not installed")
        self.directory = tempfile.mkdtemp()
        env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "TMUX"))}
        self.env = dict(env, LANG="C.UTF-8")
        # Given as words, not through a shell, which would drop PS1.
        self.tmux("new-session", "-d", "-x", str(columns), "-y", str(rows), "-c", directory,
                  "env", f"PS1={SHELL_PROMPT}", "HISTFILE=", "bash", "--norc", "--noprofile", "-i")

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-S", os.path.join(self.directory, "socket"), "-f",
                               "/dev/null", *arguments], env=self.env, check=True,
                              stdout=subprocess.PIPE, timeout=DEADLINE_SECONDS).stdout.decode()

    def rows(self):
        return [row.rstrip() for row in self.tmux("capture-pane", "-p").split("\n")]

    def cursor(self):
        x, y = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def modes(self):
        fd = os.open(self.tmux("display-message", "-p", "#{pane_tty}").strip(),
                     os.O_RDWR | os.O_NOCTTY)
        try:
            return termios.tcgetattr(fd)[3] & LOCAL_MODES
        finally:
            os.close(fd)

    def wait(self, ready, what):
        """Polls the screen until ready(rows) holds."""
        until = time.monotonic() + DEADLINE_SECONDS
        while not ready(self.rows()):
            if time.monotonic() > until:
                screen = "\n".join(self.rows()).rstrip()
                raise AssertionError(f"waited {DEADLINE_SECONDS} s for {what}; the cursor at "
                                     f"{self.cursor()}, the screen:\n{screen}")
            time.sleep(0.02)

    def wait_editing(self):
        self.wait(lambda rows: not self.modes() & (termios.ICANON | termios.ECHO),
                  "the editor's terminal modes")

    def close(self):
        subprocess.run(["tmux", "-S", os.path.join(self.directory, "socket"), "kill-server"],
                       env=self.env, stderr=subprocess.DEVNULL, timeout=DEADLINE_SECONDS)
        shutil.rmtree(self.directory, ignore_errors=True)


def drawn_after(rows, marker):
    """The rows after the last one that ends with marker, up to the last row not empty, and the
    index of the first of them."""
    marked = [k for k, row in enumerate(rows) if row.endswith(marker)]
    first = marked[-1] + 1 if marked else len(rows)
    shown = rows[first:]
    while shown and not shown[-1]:
        shown.pop()
    return shown, first


def last_row(rows):
    shown = [row for row in rows if row]
    return shown[-1] if shown else ""


def width(program):
    """On a real screen: after a resize while the program is stopped, and one while it edits, a
    long line is drawn for the new width, once, with the cursor where the keys put it; Up draws
    the recalled line for the width too, and a long line after the menu's prompt is drawn for the
    width after a resize."""
    # Run from its own folder, so that the command the shell shows at fg is one short row
    # whatever the checkout's path: a path longer than the screen would wrap, and the row that
    # marks where the line starts would never be found.
    screen = Screen(80, 40, os.path.dirname(os.path.abspath(program)))
    command = "./" + os.path.basename(program)
    line = "reate 3,0+2,2 abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ"
    menu, batch = PROMPT.strip(), BATCH_PROMPT

    def wait_last(end, what):
        screen.wait(lambda rows: last_row(rows).endswith(end), what)
        screen.wait_editing()

    def wait_drawn(marker, want, row, column, what):
        """Waits until the rows after marker are want, the cursor at column in want[row]."""
        def ready(rows):
            shown, first = drawn_after(rows, marker)
            return shown == want and screen.cursor() == (column, first + row)
        screen.wait(ready, f"{what}: {want}, the cursor at column {column} of {want[row]!r}")

    try:
        screen.wait(lambda rows: last_row(rows) == SHELL_PROMPT.strip(), "the shell's prompt")
        screen.tmux("send-keys", "-l", command)
        screen.tmux("send-keys", "Enter")
        wait_last(menu, "the menu's prompt")
        screen.tmux("send-keys", "1", "Enter")
        wait_last(batch, "the batch prompt")
        screen.tmux("send-keys", "-l", line)
        screen.wait(lambda rows: drawn_after(rows, batch)[0] == [line], "the typed line")
        screen.tmux("send-keys", "C-z")
        screen.wait(lambda rows: any("Stopped" in row for row in rows) and
                    last_row(rows) == SHELL_PROMPT.strip(), "the stop")
        screen.tmux("resize-window", "-x", "40")
        screen.tmux("send-keys", "fg", "Enter")
        wait_drawn(command, [line[:40], line[40:]], 1, 20, "after fg at 40 columns")
        screen.wait_editing()
        screen.tmux("send-keys", "Home", "c")
        line = "c" + line
        wait_drawn(command, [line[:40], line[40:]], 0, 1, "Home and c at 40 columns")

        screen.tmux("resize-window", "-x", "50")
        screen.wait_editing()
        screen.tmux("send-keys", "End")
        want = [line[:50], line[50:]]
        wait_drawn(command, want, 1, len(want[1]), "End after a resize to 50 columns, editing")
        screen.tmux("send-keys", "Enter", "Enter")
        screen.wait(lambda rows: "Retângulo criado com sucesso." in rows, "the created rectangle")
        wait_last(menu, "the menu's prompt")
        screen.tmux("send-keys", "1", "Enter")
        wait_last(batch, "the second batch")
        screen.tmux("send-keys", "Up")
        wait_drawn(batch, want, 1, len(want[1]), "Up at 50 columns")
        screen.tmux("send-keys", "C-c")
        screen.wait(lambda rows: "Lote cancelado: nenhum comando foi executado." in rows,
                    "the dropped batch")
        # At the menu the line starts after the prompt.
        wait_last(menu, "the menu's prompt")
        answer = "9" * 40
        screen.tmux("send-keys", "-l", answer)
        shown = PROMPT + answer
        wait_drawn("4. Sair", [shown[:50], shown[50:]], 1, len(shown) - 50, "a long answer")
        screen.tmux("resize-window", "-x", "40")
        screen.wait_editing()
        screen.tmux("send-keys", "Home", "1")
        shown = PROMPT + "1" + answer
        wait_drawn("4. Sair", [shown[:40], shown[40:]], 0, len(PROMPT) + 1,
                   "Home and 1 after a resize to 40 columns at the menu")
        screen.tmux("send-keys", "Enter")
        screen.wait(lambda rows: last_row(rows) == menu and "Opcao invalida!" in rows,
                    "the answer refused")
        screen.wait_editing()
        screen.tmux("send-keys", "4", "Enter")
        screen.wait(lambda rows: "Saindo..." in rows and last_row(rows) == SHELL_PROMPT.strip(),
                    "the end of the program")
    finally:
        screen.close()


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
               ("an unknown TERM", lambda: unknown_term(program)),
               ("Ctrl-Z and Ctrl-\\ on the whole job", lambda: whole_job(program)),
               ("the width after resizes, on a real screen", lambda: width(program)),
               ("Down keeps the line being typed", lambda: down_keeps_line(program)),
               ("Alt-x and Ctrl-Delete at the menu", lambda: menu_keys(program)),
               ("bracketed paste", lambda: bracketed_paste(program)),
               ("Ctrl-C with TERM=dumb", lambda: without_editor(
                   program, dict(os.environ, TERM="dumb", LANG="C.UTF-8"), "\x04")),
               ("Ctrl-C with TERM unset", lambda: without_editor(
                   program, {k: v for k, v in dict(os.environ, LANG="C.UTF-8").items()
                             if k != "TERM"}, "4\r")),
               ("an unknown TERM at 40 columns", lambda: unknown_term_narrow(program)),
               ("SIGCONT in the foreground", lambda: continued_in_foreground(program)),
               ("a read that fails at a terminal", lambda: read_failure(program))]
    failed = skipped = 0
    for name, check in checks:
        try:
            check()
            print(f"ok: {name}")
        except Skipped as why:
            skipped += 1
            print(f"skipped: {name}: {why}")
        except AssertionError as error:
            failed += 1
            print(f"FAILED: {name}: {error}")
    print(f"{len(checks) - failed - skipped} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
