"""What the terminal checks stand on: the program on a pseudo-terminal of its own (Terminal), an
interactive bash on one (shell_terminal), a real screen in tmux (Screen), the terminal's modes
and the program's state as the kernel shows them, and the runner that runs one check by name.

Every wait is for a state that can be seen (text on the screen, the terminal's modes, the
process asleep or stopped, the input read), with a deadline; a check that times out fails. A
check that cannot run here raises Skipped, and the runner exits with SKIPPED, CTest's skip code.
Whatever a failing check opened is shown (what its terminal showed) and ended by the runner.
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
import traceback

DEADLINE_SECONDS = 15
OUTPUT_CAP = 64 << 20
SKIPPED = 77  # the tests' SKIP_RETURN_CODE
PROMPT = "Escolha uma opcao: "
BATCH_PROMPT = "confirmar):"
SHELL_PROMPT = "SH$ "
UP, DOWN, LEFT = "\x1b[A", "\x1b[B", "\x1b[D"
LOCAL_MODES = termios.ICANON | termios.ECHO | termios.ISIG
PASTE_ON, PASTE_OFF = b"\x1b[?2004h", b"\x1b[?2004l"
PASTE_START, PASTE_END = "\x1b[200~", "\x1b[201~"
CONTROL_SEQUENCE = re.compile(r"\x1b(\[[0-9;?]*[ -/]*[@-~]|[@-Z\\-_])")
SANE_MODES = ("icanon", "isig", "echo", "iexten", "icrnl", "opost", "onlcr")


class Skipped(Exception):
    """A check that cannot run here: it neither passes nor fails."""


# What the running check has opened, for the runner to show and end if the check fails.
opened = []


def visible(raw):
    """Text as the screen was sent it, without control sequences and carriage returns."""
    return CONTROL_SEQUENCE.sub("", raw.decode("utf-8", "replace")).replace("\r", "")


def wait_until(ready, what, poll=None):
    """Calls poll() (or sleeps a moment) until ready() holds, for DEADLINE_SECONDS at most."""
    until = time.monotonic() + DEADLINE_SECONDS
    while not ready():
        if time.monotonic() > until:
            raise AssertionError(f"waited {DEADLINE_SECONDS} s for {what}")
        if poll is not None:
            poll()
        else:
            time.sleep(0.01)


def need_proc(entry, what):
    """Raises Skipped where the system does not show entry of /proc/PID (stat, status, io, fd):
    what the checks see of a process, they see there."""
    if not os.path.exists(f"/proc/self/{entry}"):
        raise Skipped(f"this system does not show {what} (/proc/PID/{entry})")


def process_state(pid):
    """The process's state letter ('R', 'S', 'T', 'Z', ...), or None once it is gone."""
    need_proc("stat", "a process's state")
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None


# The numbers of the system calls a process is seen waiting in, on the machines the checks know.
SYSTEM_CALLS = {"x86_64": {0: "read", 1: "write", 7: "poll", 23: "select", 270: "pselect6",
                           271: "ppoll"},
                "aarch64": {63: "read", 64: "write", 72: "pselect6", 73: "ppoll"}}


def waiting_in(pid):
    """The system call the process is in, by name, and its first argument as /proc shows it (the
    file descriptor of a read or a write), or None when it runs, has ended, or is in another."""
    call = system_call(pid)
    return call[:2] if call else None


def system_call(pid):
    """The system call the process is in, by name, and its arguments as /proc shows them, or
    None when it runs, has ended, or is in another."""
    known = SYSTEM_CALLS.get(os.uname().machine)
    if known is None or not os.path.exists("/proc/self/syscall"):
        raise Skipped("this system does not show what a process waits in (/proc/PID/syscall)")
    try:
        with open(f"/proc/{pid}/syscall") as call:
            shown = call.read().split()
    except PermissionError:
        raise Skipped("this account may not read what a process waits in (/proc/PID/syscall)")
    except (FileNotFoundError, ProcessLookupError):
        return None
    if len(shown) < 2 or not shown[0].isdigit() or int(shown[0]) not in known:
        return None
    return (known[int(shown[0])], *shown[1:])


def waits_for_input(pid):
    """Whether the process is asleep waiting for its standard input: in a read of it, or a poll."""
    call = waiting_in(pid)
    return process_state(pid) == "S" and call is not None and \
        (call[0] in ("poll", "ppoll", "select", "pselect6") or call == ("read", "0x0"))


# Where each waiting call takes its time limit, which /proc shows as 0x0 when there is none.
TIME_LIMITS = {"ppoll": 3, "select": 5, "pselect6": 5}


def waits_for_key(pid):
    """Whether the process is asleep waiting for its standard input with no time limit: it has
    nothing left to do until something comes (a timed wait is for an answer, or a cut key)."""
    call = system_call(pid)
    if process_state(pid) != "S" or call is None:
        return False
    if call[0] == "read":
        return call[1] == "0x0"
    if call[0] == "poll":
        return int(call[3], 16) & 0xFFFFFFFF == 0xFFFFFFFF
    limit = TIME_LIMITS.get(call[0])
    return limit is not None and len(call) > limit and call[limit] == "0x0"


def processes(field, value):
    """The processes whose field of /proc/PID/stat after the name (1: the parent, 2: the process
    group) is value."""
    need_proc("stat", "a process's parent and group")
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    if int(stat.read().rsplit(")", 1)[1].split()[field]) == value:
                        found.append(int(entry))
            except (FileNotFoundError, ProcessLookupError, IndexError):
                pass
    return found


def children(pid):
    """The processes whose parent is pid."""
    return processes(1, pid)


class Terminal:
    def __init__(self, program, columns=80, rows=25, env=None, stdout=None, stderr=None,
                 write_only=False, editor=True):
        """Runs program (a path, or a command as a list) on a new pseudo-terminal, its controlling
        terminal, with TERM=xterm and LANG=C.UTF-8 unless env says otherwise; standard output
        and standard error go to the terminal too, unless given. With write_only, standard input
        is the terminal opened for writing only: still a terminal, but one that cannot be read.
        Without editor, the program is expected to leave the line to the terminal's own
        editing."""
        self.editor = editor
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        env = env if env is not None else dict(os.environ, TERM="xterm", LANG="C.UTF-8")
        # Read before the program starts, since it changes them as soon as it edits a line.
        self.initial_modes = termios.tcgetattr(slave)[3] & LOCAL_MODES

        slave_name = os.ttyname(slave)

        # Through the terminal opened for reading and writing: Linux makes a terminal the
        # controlling one without privilege only through such a descriptor.
        def become_terminal_owner():
            fd = os.open(slave_name, os.O_RDWR | os.O_NOCTTY)
            fcntl.ioctl(fd, termios.TIOCSCTTY, 0)
            os.close(fd)

        command = program if isinstance(program, list) else [program]
        given = os.open(slave_name, os.O_WRONLY | os.O_NOCTTY) if write_only else slave
        self.process = subprocess.Popen(command, stdin=given,
                                        stdout=slave if stdout is None else stdout,
                                        stderr=slave if stderr is None else stderr,
                                        env=env, start_new_session=True,
                                        preexec_fn=become_terminal_owner)
        self.slave_name = slave_name
        os.close(slave)
        if write_only:
            os.close(given)
        self.master = master
        self.raw = bytearray()
        self.mark = 0
        self.unsent = b""  # typed and not yet taken by the terminal
        self.shown = ""  # the text of raw up to its last line end
        self.shown_to = 0
        opened.append(self)

    def text(self):
        """What the screen was sent, without control sequences and carriage returns. A line end
        is never inside a control sequence or a letter, so the text before the last one is kept
        and only what follows it is read again."""
        last = self.raw.rfind(b"\n") + 1
        if last > self.shown_to:
            self.shown += visible(self.raw[self.shown_to:last])
            self.shown_to = last
        return self.shown + visible(self.raw[self.shown_to:])

    def read_some(self, until):
        """Reads what the program wrote and hands the terminal what was typed, until something
        came or until, then reads on while more is there at once. Whether anything came."""
        came = 0
        while True:
            writing = [self.master] if self.unsent else []
            ready, ready_out, _ = select.select([self.master], writing, [],
                                                max(0.0, until - time.monotonic()))
            if ready_out:
                self.send_unsent()
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:  # the program has ended and closed the terminal
                    data = b""
                self.raw += data
                if len(self.raw) > OUTPUT_CAP:
                    raise AssertionError(f"the program wrote more than {OUTPUT_CAP} bytes")
                if not data:
                    return came > 0
                came += len(data)
                if came > 1 << 18:
                    return True
                until = 0  # what is there at once, no more
            elif came or not ready_out or time.monotonic() >= until:
                return came > 0

    def send_unsent(self):
        fcntl.fcntl(self.master, fcntl.F_SETFL, os.O_NONBLOCK)
        try:
            self.unsent = self.unsent[os.write(self.master, self.unsent):]
        except BlockingIOError:
            pass
        finally:
            fcntl.fcntl(self.master, fcntl.F_SETFL, 0)

    def expect(self, wanted):
        """Waits until wanted appears after the mark, then moves the mark past it. After a
        prompt, also until the editor reads keys: the editor draws its prompt a moment before it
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
        """Types keys, as much as the terminal takes now; the rest goes while the output is read
        (a long paste fills the terminal's input queue)."""
        self.unsent += keys.encode() if isinstance(keys, str) else keys
        self.send_unsent()

    def wait_editing(self):
        """Waits until the editor reads a key: the terminal out of canonical mode, the program
        asleep. A batch line has no prompt to wait for, and a control key typed ahead while the
        terminal is between lines is the terminal's (Ctrl-D its end-of-file mark, Ctrl-C its
        signal), not the editor's."""
        self.wait_for(lambda: self.asleep() and not local_modes(self) & termios.ICANON,
                      "the editor to read a key")

    def wait_read_all(self):
        """Waits until the program has read everything typed and sleeps: a key cut short is then
        in the program's hands, not the terminal's. In the terminal's own modes, every whole line:
        the terminal echoes a line before it wakes the program, and a Ctrl-C would throw away the
        lines it still holds."""
        self.wait_for(lambda: not self.unsent and self.unread() == 0 and self.asleep(),
                      "the program to read what was typed")

    def unread(self):
        """The bytes typed that the program has not read yet (in the terminal's own modes, those
        of whole lines only)."""
        fd = os.open(self.slave_name, os.O_RDWR | os.O_NOCTTY)
        try:
            return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
        finally:
            os.close(fd)

    def holds_input(self):
        """Whether the terminal has input for the program to read: in its own modes, a whole line
        or its end-of-file mark (Ctrl-D); a line not yet ended is not counted."""
        fd = os.open(self.slave_name, os.O_RDWR | os.O_NOCTTY)
        try:
            return bool(select.select([fd], [], [], 0)[0])
        finally:
            os.close(fd)

    def asleep(self):
        """Whether the process the terminal's input goes to (of its foreground process group: the
        program, or the one a shell runs) waits for it: not running, and not held in a write."""
        try:
            group = os.tcgetpgrp(self.master)
        except OSError:  # the program has ended
            return False
        return any(waits_for_input(pid) for pid in processes(2, group))

    def wait_for(self, ready, what):
        """Reads the output until ready() holds."""
        wait_until(ready, what, lambda: self.read_some(time.monotonic() + 0.01))

    def finish(self, close=True):
        """Waits for the program to end, reading what it writes, and gives its exit status."""
        until = time.monotonic() + DEADLINE_SECONDS
        while self.process.poll() is None and time.monotonic() < until:
            self.read_some(min(until, time.monotonic() + 0.05))
        if self.process.poll() is None:
            raise AssertionError(f"the program did not end in {DEADLINE_SECONDS} s")
        while self.read_some(time.monotonic() + 0.05):
            pass
        if close:
            self.close()
        return self.process.returncode

    def close(self):
        if self.master is not None:
            os.close(self.master)
            self.master = None

    def show_failure(self):
        print(f"--- what the terminal showed:\n{self.text()}\n---")
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.close()


def local_modes(terminal):
    """Echo, the terminal's own line editing and its signal keys, as the terminal has them."""
    fd = os.open(terminal.slave_name, os.O_RDWR | os.O_NOCTTY)
    try:
        return termios.tcgetattr(fd)[3] & LOCAL_MODES
    finally:
        os.close(fd)


def wait_editor_modes(t):
    """Waits until the terminal is in the editor's modes (no echo, no canonical mode): for a
    program under a shell, whose process is not t's."""
    t.wait_for(lambda: not local_modes(t) & (termios.ICANON | termios.ECHO),
               "the editor's terminal modes")


def leave(t):
    """Ctrl-D at the menu: the program says goodbye and ends with status 0."""
    t.wait_editing()
    t.type("\x04")
    t.expect("Saindo...\n")
    status = t.finish()
    assert status == 0, f"exit status {status}"


def shown_view(t):
    """Types answer 2 and returns the 25 lines of the plane it shows."""
    t.type("2\r")
    t.expect("2\n")
    start = t.mark
    shown = t.expect("\nMenu:\n")[start:t.mark - len("\nMenu:\n")]
    t.expect(PROMPT)
    return shown.split("\n")[:-1]


def command_line(program):
    """The program's path as a shell reads it, whatever letters the path holds."""
    return shlex.quote(program)


def shell_terminal():
    """An interactive bash, with job control, on a new terminal: its prompt is SHELL_PROMPT."""
    if shutil.which("bash") is None:
        raise Skipped("bash is not installed")
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG"))}
    env.update(TERM="xterm", LANG="C.UTF-8", PS1=SHELL_PROMPT, HISTFILE="")
    t = Terminal(["bash", "--norc", "--noprofile", "-i"], env=env)
    t.expect(SHELL_PROMPT)
    return t


def program_under(t):
    """The one process that the shell on t runs, once it runs."""
    found = []

    def started():
        found[:] = children(t.process.pid)
        return len(found) == 1
    t.wait_for(started, "the shell to start the program")
    return found[0]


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


class Screen:
    """A real screen: an interactive bash in a tmux server of its own, whose screen is read back
    row by row (trailing spaces cut)."""

    def __init__(self, columns, rows, directory):
        if shutil.which("tmux") is None:
            raise Skipped("tmux is not installed")
        if shutil.which("bash") is None:
            raise Skipped("bash is not installed")
        self.directory = tempfile.mkdtemp()
        env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "TMUX"))}
        self.env = dict(env, LANG="C.UTF-8")
        # Given as words, not through a shell, which would drop PS1.
        self.tmux("new-session", "-d", "-x", str(columns), "-y", str(rows), "-c", directory,
                  "env", f"PS1={SHELL_PROMPT}", "HISTFILE=", "bash", "--norc", "--noprofile", "-i")
        opened.append(self)

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-S", os.path.join(self.directory, "socket"), "-f",
                               "/dev/null", *arguments], env=self.env, check=True,
                              stdout=subprocess.PIPE, timeout=DEADLINE_SECONDS).stdout.decode()

    def rows(self):
        return [row.rstrip() for row in self.tmux("capture-pane", "-p").split("\n")]

    def styled_rows(self):
        """The screen's rows as runs of text and the attributes it is drawn with (styled_runs)."""
        return [styled_runs(row) for row in self.tmux("capture-pane", "-p", "-e", "-N").split("\n")]

    def cursor(self):
        x, y = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def pane_terminal(self):
        """The path of the terminal the pane's shell and its programs run on."""
        if not hasattr(self, "pane_path"):
            self.pane_path = self.tmux("display-message", "-p", "#{pane_tty}").strip()
        return self.pane_path

    def size(self):
        """The pane's columns and rows."""
        columns, rows = self.tmux("display-message", "-p", "#{pane_width} #{pane_height}").split()
        return int(columns), int(rows)

    def told_size(self):
        """Whether the pane's terminal has been told the pane's size: tmux hands a new size to it
        up to a quarter of a second after the pane has it, and only then signals the program."""
        return terminal_size(self.pane_terminal()) == self.size()

    def unread(self):
        """The bytes the pane's terminal holds for the program that it has not read yet."""
        fd = os.open(self.pane_terminal(),
                     os.O_RDWR | os.O_NOCTTY)
        try:
            return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
        finally:
            os.close(fd)

    def modes(self):
        fd = os.open(self.pane_terminal(),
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
                raise AssertionError(f"waited {DEADLINE_SECONDS} s for {what}; the cursor at "
                                     f"{self.cursor()}")
            time.sleep(0.02)

    def wait_editing(self):
        self.wait(lambda rows: not self.modes() & (termios.ICANON | termios.ECHO),
                  "the editor's terminal modes")

    def wait_last(self, end, what):
        """Waits until the last row that is not empty ends with end, and the editor reads keys."""
        self.wait(lambda rows: last_row(rows).endswith(end), what)
        self.wait_editing()

    def start(self, program, environment=""):
        """Runs program from the shell, from its own folder, so that the command the shell shows
        at fg is one short row whatever the checkout's path (a path longer than the screen would
        wrap); waits for the menu's prompt."""
        self.wait(lambda rows: last_row(rows) == SHELL_PROMPT.strip(), "the shell's prompt")
        self.tmux("send-keys", "-l", environment + "./" + shlex.quote(os.path.basename(program)))
        self.tmux("send-keys", "Enter")
        self.wait_last(PROMPT.strip(), "the menu's prompt")

    def program(self):
        """The process that the pane's shell runs, once it runs."""
        shell = int(self.tmux("display-message", "-p", "#{pane_pid}"))
        found = []

        def started():
            found[:] = children(shell)
            return len(found) == 1
        wait_until(started, "the shell to start the program")
        return found[0]

    def take_output(self):
        """Waits until tmux has drawn everything written to the pane so far: a title set through
        the pane's terminal after it comes back from tmux once all before it is drawn."""
        self.titles = getattr(self, "titles", 0) + 1
        title = f"drawn-{self.titles}"
        fd = os.open(self.pane_terminal(),
                     os.O_WRONLY | os.O_NOCTTY)
        try:
            os.write(fd, f"\x1b]2;{title}\x07".encode())
        finally:
            os.close(fd)
        wait_until(lambda: self.tmux("display-message", "-p", "#{pane_title}").strip() == title,
                   "tmux to draw what the pane was sent")

    def show_failure(self):
        try:
            screen = "\n".join(self.rows()).rstrip()
            print(f"--- the screen, the cursor at {self.cursor()}:\n{screen}\n---")
        except (subprocess.SubprocessError, OSError):
            pass
        self.close()

    def close(self):
        subprocess.run(["tmux", "-S", os.path.join(self.directory, "socket"), "kill-server"],
                       env=self.env, stderr=subprocess.DEVNULL, timeout=DEADLINE_SECONDS)
        shutil.rmtree(self.directory, ignore_errors=True)


SGR = re.compile(r"\x1b\[([0-9;:]*)m")
ATTRIBUTES = {1: "bold", 2: "faint", 3: "italic", 4: "underline", 5: "blink", 7: "reverse"}


def styled_runs(row):
    """A row as tmux's capture-pane -e gives it, as runs of (text, attributes), the attributes a
    frozenset of "bold", "faint", "italic", "underline", "blink", "reverse" and "colour" (any
    foreground or background colour); trailing spaces drawn plain are cut."""
    runs = []
    attributes, foreground, background = set(), None, None
    at = 0
    for sgr in list(SGR.finditer(row)) + [None]:
        text = row[at:sgr.start() if sgr else len(row)]
        if text:
            style = frozenset(attributes | ({"colour"} if foreground or background else set()))
            if runs and runs[-1][1] == style:
                runs[-1] = (runs[-1][0] + text, style)
            else:
                runs.append((text, style))
        if sgr is None:
            break
        at = sgr.end()
        numbers = [int(n) if n else 0 for n in re.split("[;:]", sgr.group(1))]
        while numbers:
            n = numbers.pop(0)
            if n == 0:
                attributes, foreground, background = set(), None, None
            elif n in ATTRIBUTES:
                attributes.add(ATTRIBUTES[n])
            elif n == 22:
                attributes -= {"bold", "faint"}
            elif 23 <= n <= 27:
                attributes.discard(ATTRIBUTES.get(n - 20))
            elif n in (38, 48):
                # 38;5;N or 38;2;R;G;B
                taken = numbers[:2] if numbers[:1] == [5] else numbers[:4]
                del numbers[:len(taken)]
                foreground, background = (n, background) if n == 38 else (foreground, n)
            elif 30 <= n <= 37 or 90 <= n <= 97:
                foreground = n
            elif 40 <= n <= 47 or 100 <= n <= 107:
                background = n
            elif n == 39:
                foreground = None
            elif n == 49:
                background = None
    if runs and not runs[-1][1]:
        runs[-1] = (runs[-1][0].rstrip(), runs[-1][1])
        if not runs[-1][0]:
            runs.pop()
    return runs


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


def checks_into(checks):
    """The decorator that registers a check in checks under name; it is called with the
    program's path."""
    def check(name):
        def register(function):
            assert name not in checks, f"two checks named {name}"
            checks[name] = function
            return function
        return register
    return check


# What checks of more than one topic stand on: the shell's job, the program's output held up, the
# paste mode's switches and a paste, a real screen's line and its end, a long pasted batch.


def start_under_shell(t, program):
    """Runs the program from the shell on t; gives its process once the menu's prompt is read."""
    t.type(command_line(program) + "\r")
    t.expect(PROMPT)
    pid = program_under(t)
    wait_editor_modes(t)
    return pid


def blocked_writing(pid):
    """Whether the process waits in a write to its standard output (the terminal not read)."""
    return waiting_in(pid) == ("write", "0x1")


def wait_blocked_writing(t):
    """Waits, reading nothing, until the program's output is held up by the full terminal."""
    wait_until(lambda: blocked_writing(t.process.pid), "the program's output to be held up")


def last_switch(raw):
    """The last bracketed-paste mode switch in raw: PASTE_ON, PASTE_OFF, or None."""
    on, off = raw.rfind(PASTE_ON), raw.rfind(PASTE_OFF)
    return None if on == off == -1 else PASTE_ON if on > off else PASTE_OFF


def messages(text):
    """The command outcome lines in text."""
    return re.findall(r"^(?:Comando desconhecido|Erro|Retângulo)[^\n]*", text, re.M)


def paste(text):
    return PASTE_START + text + PASTE_END


def wait_drawn(screen, marker, want, row, column, what):
    """Waits until the rows after marker are want, the cursor at column in want[row]."""
    def ready(rows):
        shown, first = drawn_after(rows, marker)
        return shown == want and screen.cursor() == (column, first + row)
    screen.wait(ready, f"{what}: {want}, the cursor at column {column} of {want[row]!r}")


def terminal_size(path):
    """The columns and rows the terminal at path has been told it has."""
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    try:
        rows, columns = struct.unpack("hh", fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8)[:4])
        return columns, rows
    finally:
        os.close(fd)


def program_folder(program):
    return os.path.dirname(os.path.abspath(program))


def quit_screen(screen):
    """Answers 4 at the menu and waits for the shell."""
    screen.wait_editing()
    screen.tmux("send-keys", "4", "Enter")
    screen.wait(lambda rows: "Saindo..." in rows and last_row(rows) == SHELL_PROMPT.strip(),
                "the end of the program")


def bytes_written(pid):
    """The bytes the process has written so far, as the kernel counts them."""
    need_proc("io", "what a process has written")
    try:
        with open(f"/proc/{pid}/io") as io:
            return int(re.search(r"^wchar: (\d+)$", io.read(), re.M).group(1))
    except PermissionError:
        raise Skipped("this account may not read what a process writes (/proc/PID/io)")
    except (FileNotFoundError, ProcessLookupError):
        raise AssertionError(f"the program ({pid}) has ended")


def empty_world(t):
    """Views the world, which must hold nothing; gives the rows that hold something."""
    return [line for line in shown_view(t) if line.strip()]


def wait_typed_held(t):
    """Waits, reading nothing, until the terminal holds the key typed last for the program, or has
    made it a signal (its signal keys on): the terminal takes what is typed a moment after it is
    sent, and the program, held up in a write, cannot have read it."""
    wait_until(lambda: not t.unsent and (t.holds_input() or local_modes(t) & termios.ISIG),
               "the terminal to hold the key")


def wait_reading_keys(t, start, after, settled=lambda shown: shown.endswith(PROMPT)):
    """Waits until the program has ended, or has read all that was typed and waits for a key with
    the screen since start settled (by default, on the menu's prompt); gives that screen. A wait
    for the program alone could end before the terminal hands it the last bytes typed."""
    def ready():
        return t.process.poll() is not None or (
            not t.unsent and t.unread() == 0 and t.asleep() and settled(t.text()[start:]))
    try:
        t.wait_for(ready, "the program to read keys")
    except AssertionError:
        raise AssertionError(f"waited {DEADLINE_SECONDS} s for the program to read keys after "
                             f"{after}; the screen ends {t.text()[start:][-200:]!r}") from None
    return t.text()[start:]


# A long pasted batch: the echo of its lines alone is far more than the terminal holds.
PASTED_LINES = 10000


PASTED_BATCH = "".join(f"create {k % 80},{k % 20}+1,1\r" for k in range(PASTED_LINES))


PASTED_BATCH_LINE = r"^create \d+,\d+\+1,1$"


def type_while_pasted_run(t, pid, start, held_up, key):
    """Types key while the program takes a paste's lines: once its output is held up, or as soon
    as it takes them in the editor's modes; then waits, reading nothing, until the terminal holds
    the key for the program or has made it a signal, or the program, held up in a write or
    waiting for keys, may have taken it."""
    if held_up:
        t.wait_for(lambda: not t.unsent, "the paste to reach the terminal")
        wait_until(lambda: blocked_writing(pid), "the program's output to be held up")
        t.type(key)
        wait_typed_held(t)
        return
    t.wait_for(lambda: not t.unsent and not local_modes(t) & termios.ICANON and
               t.text()[start:].count("\n") > 100, "pasted lines taken in the editor's modes")
    t.type(key)
    wait_until(lambda: t.holds_input() or local_modes(t) & termios.ISIG or
               blocked_writing(pid) or waits_for_input(pid), "the terminal to hold the key")


def run(checks, arguments):
    """Runs the checks named in arguments (after the program's path), or every check; --list
    prints their names. Exits 0 when all passed, 1 when one failed, SKIPPED when none failed and
    one could not run."""
    if arguments[1:] == ["--list"]:
        print("\n".join(checks))
        return 0
    if len(arguments) < 2:
        print(f"usage: {arguments[0]} PROGRAM [CHECK...] | --list", file=sys.stderr)
        return 2
    program = os.path.abspath(arguments[1])
    names = arguments[2:] or list(checks)
    unknown = [name for name in names if name not in checks]
    if unknown:
        print(f"no such check: {', '.join(unknown)}", file=sys.stderr)
        return 2
    # Every program a check starts inherits these: run from a script's background job, the
    # runner itself would have them ignored, and so would the program, which then keeps them so.
    for which in (signal.SIGINT, signal.SIGQUIT):
        signal.signal(which, signal.SIG_DFL)
    failed = skipped = 0
    for name in names:
        opened.clear()
        try:
            checks[name](program)
            print(f"ok: {name}")
        except Skipped as why:
            skipped += 1
            print(f"skipped: {name}: {why}")
        except AssertionError as error:
            failed += 1
            for thing in opened:
                thing.show_failure()
            print(f"FAILED: {name}: {error}")
            traceback.print_exc(limit=-3, file=sys.stdout)
        finally:
            for thing in opened:
                if isinstance(thing, Screen):
                    thing.close()
                else:
                    if thing.process.poll() is None:
                        thing.process.kill()
                        thing.process.wait()
                    thing.close()
    sys.stdout.flush()
    return 1 if failed else SKIPPED if skipped else 0
