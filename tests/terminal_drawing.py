#!/usr/bin/env python3
"""The line drawn for the terminal's width on a real screen (tmux): after a resize while stopped
and while editing, wide letters, narrowed and widened, a wrapped line under TERM=vt100.

Each check is run by name (CTest runs each as terminal.NAME); terminal_harness.py holds the
terminals, the waits and the runner, and each check says in its first line what it shows.

Usage: terminal_drawing.py PROGRAM [CHECK...]    (every check here when none is named)
       terminal_drawing.py --list                (the names of the checks here)
"""
import fcntl
import os
import shlex
import struct
import sys
import termios
import time
import unicodedata

sys.dont_write_bytecode = True  # nothing is written into the source tree
from terminal_harness import (BATCH_PROMPT, PROMPT, SHELL_PROMPT, Screen, bytes_written,
                              checks_into, children, drawn_after, last_row, need_proc,
                              program_folder, quit_screen, run, terminal_size, wait_drawn,
                              wait_until, waits_for_input, waits_for_key)

CHECKS = {}
check = checks_into(CHECKS)


@check("width")
def width(program):
    """On a real screen: after a resize while the program is stopped, and one while it edits, a
    long line is drawn for the new width, once, with the cursor where the keys put it; Up draws
    the recalled line for the width too, and a long line after the menu's prompt is drawn for the
    width after a resize."""
    screen = Screen(80, 40, program_folder(program))
    command = "./" + os.path.basename(program)
    line = "reate 3,0+2,2 abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ"
    menu, batch = PROMPT.strip(), BATCH_PROMPT
    screen.start(program)
    screen.tmux("send-keys", "1", "Enter")
    screen.wait_last(batch, "the batch prompt")
    screen.tmux("send-keys", "-l", line)
    screen.wait(lambda rows: drawn_after(rows, batch)[0] == [line], "the typed line")
    screen.tmux("send-keys", "C-z")
    screen.wait(lambda rows: any("Stopped" in row for row in rows) and
                last_row(rows) == SHELL_PROMPT.strip(), "the stop")
    screen.tmux("resize-window", "-x", "40")
    screen.tmux("send-keys", "fg", "Enter")
    wait_drawn(screen, command, [line[:40], line[40:]], 1, 20, "after fg at 40 columns")
    screen.wait_editing()
    screen.tmux("send-keys", "Home", "c")
    line = "c" + line
    wait_drawn(screen, command, [line[:40], line[40:]], 0, 1, "Home and c at 40 columns")

    screen.tmux("resize-window", "-x", "50")
    screen.wait_editing()
    screen.tmux("send-keys", "End")
    want = [line[:50], line[50:]]
    wait_drawn(screen, command, want, 1, len(want[1]), "End after a resize to 50 columns")
    screen.tmux("send-keys", "Enter", "Enter")
    screen.wait(lambda rows: "Retângulo criado com sucesso." in rows, "the created rectangle")
    screen.wait_last(menu, "the menu's prompt")
    screen.tmux("send-keys", "1", "Enter")
    screen.wait_last(batch, "the second batch")
    screen.tmux("send-keys", "Up")
    wait_drawn(screen, batch, want, 1, len(want[1]), "Up at 50 columns")
    screen.tmux("send-keys", "C-c")
    screen.wait(lambda rows: "Lote cancelado: nenhum comando foi executado." in rows,
                "the dropped batch")
    # At the menu the line starts after the prompt.
    screen.wait_last(menu, "the menu's prompt")
    answer = "9" * 40
    screen.tmux("send-keys", "-l", answer)
    shown = PROMPT + answer
    wait_drawn(screen, "4. Sair", [shown[:50], shown[50:]], 1, len(shown) - 50, "a long answer")
    screen.tmux("resize-window", "-x", "40")
    screen.wait_editing()
    screen.tmux("send-keys", "Home", "1")
    shown = PROMPT + "1" + answer
    wait_drawn(screen, "4. Sair", [shown[:40], shown[40:]], 0, len(PROMPT) + 1,
               "Home and 1 after a resize to 40 columns at the menu")
    screen.tmux("send-keys", "Enter")
    screen.wait(lambda rows: last_row(rows) == menu and "Opcao invalida!" in rows,
                "the answer refused")
    quit_screen(screen)


@check("vt100_wrapped_line")
def vt100_wrapped_line(program):
    """With TERM=vt100, on a real screen, a wrapped line edited at its start and its end is drawn
    as it is, the cursor at its end."""
    screen = Screen(80, 25, program_folder(program))
    screen.start(program, "TERM=vt100 ")
    typed = "abc " + "q" * 70
    screen.tmux("send-keys", "-l", typed)
    shown = PROMPT + typed
    wait_drawn(screen, "4. Sair", [shown[:80], shown[80:]], 1, len(shown) - 80, "the typed line")
    screen.tmux("send-keys", "Home")
    screen.tmux("send-keys", "-l", "HI")
    screen.tmux("send-keys", "End")
    screen.tmux("send-keys", "-l", "E")
    shown = PROMPT + "HI" + typed + "E"
    wait_drawn(screen, "4. Sair", [shown[:80], shown[80:]], 1, len(shown) - 80,
               "Home, HI, End and E")
    screen.tmux("send-keys", "Enter")
    screen.wait(lambda rows: "Opcao invalida!" in rows, "the answer refused")
    screen.wait_last(PROMPT.strip(), "the menu's prompt")
    quit_screen(screen)


def cells(row):
    """The columns row takes on the screen."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in row)


WIDE_LETTERS = "世" * 40


@check("wide_letters_after_resize")
def wide_letters_after_resize(program):
    """On a real screen, 40 wide letters at the menu, a resize to 23 columns and back to 80:
    once the line is drawn again for each width, it is there once, no stale row of it above."""
    screen = Screen(80, 40, program_folder(program))
    screen.start(program)
    pid = screen.program()
    letters = WIDE_LETTERS

    def drawn_once(rows, columns):
        shown = "".join(drawn_after(rows, "4. Sair")[0])
        return shown in (PROMPT + letters, PROMPT.strip() + letters) and \
            all(cells(row) <= columns for row in rows)

    screen.tmux("send-keys", "-l", letters)
    screen.wait(lambda rows: drawn_once(rows, 80), "the letters")
    for columns in (23, 80):
        before = bytes_written(pid)
        screen.tmux("resize-window", "-x", str(columns))
        wait_until(lambda: bytes_written(pid) > before and waits_for_input(pid),
                   f"the line drawn again at {columns} columns")
        # The program asks the terminal where the cursor is before it draws: what the screen
        # shows is waited for.
        screen.wait(lambda rows: drawn_once(rows, columns),
                    f"the line drawn once after the menu at {columns} columns")
    screen.tmux("send-keys", "Enter")
    screen.wait(lambda rows: "Opcao invalida!" in rows, "the answer refused")
    screen.wait_last(PROMPT.strip(), "the menu's prompt")
    quit_screen(screen)


@check("narrowed_and_widened")
def narrowed_and_widened(program):
    """On a real screen, 130 letters at the menu of an 80x40 pane, narrowed to 20 columns and to
    widths from 21 down to 4, widened back to 80 each time: the rows after the menu are the
    prompt and the line alone, no stale copy of the line or of the prompt above them."""
    screen = Screen(80, 40, program_folder(program))
    screen.start(program)
    pid = screen.program()
    letters = "".join(chr(ord("a") + k % 26) for k in range(130))
    shown = PROMPT + letters
    want = [shown[:80], shown[80:]]
    screen.tmux("send-keys", "-l", letters)
    wait_drawn(screen, "4. Sair", want, 1, len(want[1]), "the letters")
    for narrow in (20, 21, 13, 7, 4):
        for columns in (narrow, 80):
            before = bytes_written(pid)
            screen.tmux("resize-window", "-x", str(columns))
            wait_until(lambda: bytes_written(pid) > before and waits_for_input(pid),
                       f"the line drawn again at {columns} columns")
            screen.take_output()
        # The program asks the terminal where the cursor is before it draws: what the screen
        # shows is waited for.
        wait_drawn(screen, "4. Sair", want, 1, len(want[1]),
                   f"narrowed to {narrow} columns and widened to 80, the prompt and the line alone")
    screen.tmux("send-keys", "Enter")
    screen.wait(lambda rows: "Opcao invalida!" in rows, "the answer refused")
    screen.wait_last(PROMPT.strip(), "the menu's prompt")
    quit_screen(screen)



# A line drawn again for every width: what the screen holds once the program has drawn all it will.


def settle(screen, pid, what):
    """Waits until the program has drawn all it will for what it was sent: once it has taken
    everything the terminal holds for it (an answer to a query among it) and waits for a key with
    no time limit (not for an answer that may not come), two round trips through tmux in a row in
    which it wrote nothing. (tmux sends its answer to a
    query when its loop comes to it: after the first round trip it may still be on its way.)
    First the pane's terminal must have been told the pane's size, or the program has not yet
    been told of the resize at all."""
    wait_until(screen.told_size, f"the pane's terminal to be told its size {what}")

    def quiet():
        before = bytes_written(pid)
        screen.take_output()
        return bytes_written(pid) == before and screen.unread() == 0 and waits_for_key(pid)
    wait_twice(quiet, f"the program to be done drawing {what}")


def wait_twice(ready, what):
    """Waits until ready() holds twice in a row."""
    held = [False]

    def again():
        now = ready()
        twice, held[0] = held[0] and now, now
        return twice
    wait_until(again, what)


def line_rows(shown, columns):
    """The rows a line of one column a letter takes at columns: full rows, then the rest, which is
    empty when the full rows hold it all (the cursor then stands on the next row)."""
    return [shown[k:k + columns] for k in range(0, len(shown) + 1, columns)]


def line_fault(screen, shown):
    """What is wrong with the line shown (the prompt and the typed text) where the cursor is on
    the screen, or None: its rows end on the cursor's row, the cursor after its last letter, all
    of it on the screen when it fits and the screen's rows full of it when it does not, and
    nothing below it but the rest of a suggestion or a form, drawn faint."""
    columns, height, x, y = (int(n) for n in screen.tmux(
        "display-message", "-p", "#{pane_width} #{pane_height} #{cursor_x} #{cursor_y}").split())
    styled = screen.styled_rows()
    rows = ["".join(text for text, _ in runs).rstrip() for runs in styled]
    want = line_rows(shown, columns)
    if x == columns and not want[-1]:
        # After the last column: tmux puts the next letter on the next row, as the line wants.
        want.pop()
    if x != len(want[-1]):
        return f"the cursor is at column {x}, not {len(want[-1])}, after {want[-1]!r}"
    if y < min(len(want), height) - 1:
        return f"the cursor is on row {y}: the {len(want)} rows of the line do not fit above it"
    for k, part in enumerate(want):
        row = y - (len(want) - 1 - k)
        if row >= 0 and not (rows[row].startswith(part.rstrip()) if part is want[-1]
                             else rows[row] == part.rstrip()):
            return f"row {row} is {rows[row]!r}, not the line's {part!r}"
    below = [runs for runs in styled[y + 1:] if any("faint" not in style for _, style in runs)]
    if below:
        return f"below the line the screen holds {below}"
    return None


def walk_widths(screen, pid, shown, widths, marker=None):
    """Resizes the screen to each width in turn, or to each size where one is given as (columns,
    rows): at each, the line must be drawn for it. After the last, with marker, the line must
    start on the row after the last one ending with it (what was written before the line kept,
    and no copy of the line above it)."""
    for k, size in enumerate(widths):
        columns, rows = size if isinstance(size, tuple) else (size, None)
        where = f"at {columns} columns" + ("" if rows is None else f" by {rows} rows")
        height = [] if rows is None else ["-y", str(rows)]
        screen.tmux("resize-window", "-x", str(columns), *height)
        settle(screen, pid, where)
        fault = line_fault(screen, shown)
        assert fault is None, f"{where}, after the sizes {widths[:k + 1]}: {fault}"
    if marker is not None:
        expect_line_after(screen, shown, marker, f"after the widths {widths[-3:]}")


def expect_line_after(screen, shown, marker, what):
    """The line where the cursor is starts on the row after the last one that ends with marker."""
    rows, (_, y) = screen.rows(), screen.cursor()
    top = y - (len(line_rows(shown, screen.size()[0])) - 1)
    marked = [k for k, row in enumerate(rows[:top + 1]) if row.endswith(marker)]
    assert marked and marked[-1] == top - 1, \
        f"{what}: the line starts on row {top}, " + \
        (f"the last row ending with {marker!r} is row {marked[-1]}" if marked else
         f"no row above it ends with {marker!r}") + f": {rows[:y + 1]}"


def line_screen(program, answers, keys, shown, ctrl_l):
    """A screen of 80 columns running program, the answers typed at the menu (each then Enter),
    then keys on the line; with ctrl_l the screen is cleared. Gives the screen and the program's
    process once the line shown is drawn."""
    screen = Screen(80, 25, program_folder(program))
    screen.start(program)
    pid = screen.program()
    for answer in answers:
        screen.tmux("send-keys", "-l", answer)
        screen.tmux("send-keys", "Enter")
        settle(screen, pid, f"after {answer!r}")
    screen.tmux("send-keys", "-l", keys)
    if ctrl_l:
        screen.tmux("send-keys", "C-l")
    settle(screen, pid, "the typed line")
    fault = line_fault(screen, shown)
    assert fault is None, f"before any resize: {fault}"
    return screen, pid


LETTERS_130 = "".join(chr(ord("a") + k % 26) for k in range(130))
FORM = "create 1,"  # its form's rest, y+l,h, drawn faint after it
ANSWERED_130 = [LETTERS_130]  # an earlier answer: typing its start draws the rest as a suggestion
CREEPING = [w for narrow in range(14, 2, -1) for w in (narrow, 80)]


# The most widths one screen walks: a walk of more is cut into parts walked at once on screens of
# their own, as each resize is held by tmux for a quarter of a second.
WALKED_AT_ONCE = 48


def walk_parts(widths):
    """A walk of widths cut into contiguous parts of WALKED_AT_ONCE widths at most: each part
    starts at the last width of the part before it, so that every step of the walk is taken, and
    after its own widths goes to the walk's last width, where what follows the walk is checked
    after every part."""
    parts = []
    for start in range(0, len(widths), WALKED_AT_ONCE):
        part = widths[max(start - 1, 0):start + WALKED_AT_ONCE]
        parts.append(part if part[-1] == widths[-1] else part + widths[-1:])
    return parts


def all_at_once(calls):
    """Calls each of calls at once, each on a thread of its own, and waits for them all: where
    any failed, fails with what each of those says."""
    from concurrent.futures import ThreadPoolExecutor
    with ThreadPoolExecutor(max_workers=len(calls)) as pool:
        running = [pool.submit(call) for call in calls]
    faults = []
    for call in running:
        try:
            call.result()
        except AssertionError as error:
            faults.append(str(error))
    assert not faults, "\n".join(faults)


@check("resize_keeps_hinted_line")
def resize_keeps_hinted_line(program):
    """On a real screen, a line with a form, a suggestion or a mark drawn beside it, resized: at
    every width the line is drawn whole where the cursor is (the rows around the cursor when it is
    taller than the screen), the cursor after it, nothing but the hint below it, and once wide
    again it follows what was written before it. After Ctrl-L, narrowed to 3 and widened; at the
    batch prompt narrowed from 14 to 3, widened to 80 after each; a suggestion narrowed one column
    at a time from 30 to 1 and widened to 200; a mark walked through every width from 80 to 1 and
    up to 200. The cases, and the parts of a long walk, run at once, each on a screen of its
    own."""
    from terminal_harness import opened
    menu = "4. Sair"
    cases = [  # the answers, the keys, what the line shows, Ctrl-L, the widths
        (["1"], FORM, FORM, True, [3, 80]),
        (["1"], FORM, FORM, False, CREEPING),
        (ANSWERED_130, "ab", PROMPT + "ab", False, list(range(30, 0, -1)) + [200]),
        (["1"], "craete 1,1", "craete 1,1", False, list(range(79, 0, -1)) + list(range(2, 201))),
    ]

    def walked(answers, keys, shown, ctrl_l, widths):
        screen, pid = line_screen(program, answers, keys, shown, ctrl_l)
        marker = None if ctrl_l else BATCH_PROMPT if answers == ["1"] else menu
        walk_widths(screen, pid, shown, widths, marker)
        screen.tmux("send-keys", "-l", "Z")
        settle(screen, pid, "the key typed after the resizes")
        fault = line_fault(screen, shown + "Z")
        assert fault is None, f"{keys!r}: a key typed after the widths {widths[-3:]}: {fault}"
        screen.close()
        opened.remove(screen)  # not shown when another part fails
    all_at_once([lambda case=case, part=part: walked(*case[:-1], part)
                 for case in cases for part in walk_parts(case[-1])])


@check("narrowed_line_drawn_whole")
def narrowed_line_drawn_whole(program):
    """On a real screen, a line narrowed is drawn again whole, not only its rows still on the
    screen: at the batch prompt after Ctrl-L, 14 letters narrowed from 80 to 3 and 45 from 80 to
    20; 152 letters at the bottom of a full screen narrowed one column at a time from 80 to 1,
    taller than the screen from 7 columns."""
    letters_45 = "qwertyuiopasdfghjklzxcvbnm" + "qwertyuiopasdfghjklzxcvbnm"[:19]
    letters_152 = "".join(chr(ord("a") + k % 26) for k in range(152))
    cases = [  # the answers, the keys, what the line shows, Ctrl-L, the widths
        (["1"], "create 1,1+1,1", "create 1,1+1,1", True, [3]),
        (["1"], letters_45, letters_45, True, [20]),
        (["2"], letters_152, PROMPT + letters_152, False, list(range(79, 0, -1))),
    ]
    for answers, keys, shown, ctrl_l, widths in cases:
        screen, pid = line_screen(program, answers, keys, shown, ctrl_l)
        walk_widths(screen, pid, shown, widths)
        screen.close()



# A link between the screen and the program, as a slow remote one is: the program runs on a
# terminal of its own, its output passed on at once, the screen's size handed on at each resize;
# what the screen sends comes SECONDS late ("late SECONDS"), or comes at once with the answers to
# the cursor's query taken out ("unanswered"). The link writes how many pieces it holds, not yet
# passed on, to the file named first, whenever that changes.
LINK = """
import fcntl, os, pty, re, select, signal, sys, termios, time, tty
state, mode = sys.argv[1], sys.argv[2]
delay = float(sys.argv[3]) if mode == "late" else 0.0
command = sys.argv[4:] if mode == "late" else sys.argv[3:]
pid, fd = pty.fork()
if pid == 0:
    os.execv(command[0], command)
def size(*_):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, fcntl.ioctl(0, termios.TIOCGWINSZ, b"\\0" * 8))
size()
signal.signal(signal.SIGWINCH, size)
tty.setraw(0)
held, told = [], None
while True:
    if len(held) != told:
        with open(state + ".new", "w") as out:
            out.write(str(len(held)))
        os.replace(state + ".new", state)
        told = len(held)
    wait = max(0.0, held[0][0] - time.monotonic()) if held else None
    try:
        ready, _, _ = select.select([0, fd], [], [], wait)
    except InterruptedError:
        continue
    if 0 in ready:
        sent = os.read(0, 4096)
        if mode == "unanswered":
            sent = re.sub(rb"\\x1b\\[[0-9]+;[0-9]+R", b"", sent)
        held.append((time.monotonic() + delay, sent))
    if fd in ready:
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        os.write(1, data)
    while held and held[0][0] <= time.monotonic():
        os.write(fd, held.pop(0)[1])
"""


class LinkedProgram:
    """The program run behind LINK on a screen, at its menu's prompt."""

    def __init__(self, screen, program, mode):
        link = os.path.join(screen.directory, "link.py")
        with open(link, "w") as out:
            out.write(LINK)
        self.state = os.path.join(screen.directory, "held")
        words = [sys.executable, link, self.state, *mode.split()]
        screen.start(program, " ".join(shlex.quote(word) for word in words) + " ")
        self.screen, self.link = screen, screen.program()
        found = []

        def started():
            found[:] = children(self.link)
            return len(found) == 1
        wait_until(started, "the link to start the program")
        self.pid = found[0]
        need_proc("fd", "a process's open files")
        self.terminal = os.readlink(f"/proc/{self.pid}/fd/0")

    def held(self):
        try:
            with open(self.state) as state:
                return int(state.read() or 0)
        except FileNotFoundError:
            return 0

    def settle(self, what):
        """Waits until the program has drawn all it will: as settle, with nothing held by the
        link (which then waits) and nothing unread on the program's own terminal, once the link
        has handed the pane's size on to the program's terminal."""
        wait_until(lambda: self.screen.told_size() and
                   terminal_size(self.terminal) == self.screen.size(),
                   f"the program's terminal behind the link to be told its size {what}")

        def quiet():
            before = bytes_written(self.pid)
            self.screen.take_output()
            return bytes_written(self.pid) == before and self.screen.unread() == 0 and \
                self.held() == 0 and waits_for_key(self.link) and \
                terminal_unread(self.terminal) == 0 and waits_for_key(self.pid)
        wait_twice(quiet, f"the program behind the link to be done drawing {what}")


def terminal_unread(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    try:
        return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
    finally:
        os.close(fd)


SHIFT_F3, CTRL_F3 = "\x1b[1;2R", "\x1b[1;5R"
WRITTEN = "written"  # a step that waits until the program has written for the resize before it


@check("resize_behind_slow_link")
def resize_behind_slow_link(program):
    """On a real screen, behind a link that brings what the screen sends 0.3 s or 0.1 s late, and
    behind one that never brings the answers to the cursor's query: 130 letters at the menu,
    narrowed to 20 and widened to 80, one step drawn before the next, both steps at once, the
    second once the program has written for the first, and each step after Shift-F3 or Ctrl-F3,
    which the link brings while the query is out: the line is drawn whole for each width, and at
    80 it follows the menu, no copy of the prompt and the line above it."""
    shown = PROMPT + LETTERS_130
    for mode in ("late 0.3", "late 0.1", "unanswered"):
        screen = Screen(80, 40, program_folder(program))
        linked = LinkedProgram(screen, program, mode)
        screen.tmux("send-keys", "-l", LETTERS_130)
        linked.settle("the letters")
        for steps in ([[20], [80]], [[20, 80]], [[20, WRITTEN, 80]],
                      [[SHIFT_F3, 20], [CTRL_F3, 80]]):
            for step in steps:
                for action in step:
                    if action == WRITTEN:
                        wait_until(lambda: bytes_written(linked.pid) > before and
                                   waits_for_input(linked.pid), "the program to write")
                    elif isinstance(action, int):
                        before = bytes_written(linked.pid)
                        screen.tmux("resize-window", "-x", str(action))
                    else:
                        screen.tmux("send-keys", "-l", action)
                linked.settle(f"after {step}")
                fault = line_fault(screen, shown)
                assert fault is None, f"behind the link {mode}, after {steps}: {fault}"
            expect_line_after(screen, shown, "4. Sair", f"behind the link {mode}, after {steps}")
        screen.close()


# A line taller than the screen at a narrow width, resized on.


WORDS_27 = "create 1,1+5,3 " + "word " * 27
LETTERS_51 = "".join(chr(ord("a") + k % 26) for k in range(51))


def everything_shown(screen):
    """The history and the screen, a row a line."""
    return [row.rstrip() for row in screen.tmux("capture-pane", "-p", "-S", "-").split("\n")]


def expect_output_kept(screen, what):
    """The menu and the batch's header are still on the screen or in the history."""
    rows = everything_shown(screen)
    for kept in ("4. Sair", BATCH_PROMPT):
        assert any(row.endswith(kept) for row in rows), f"{what}: no row ends with {kept!r}: {rows}"


@check("tall_line_leaves_no_copy")
def tall_line_leaves_no_copy(program):
    """On a real screen, 27 words at the batch prompt narrowed to 1 column and to 3, taller than
    the screen at both, and widened to 80: at each width the line is drawn whole or fills the
    screen, and once wide again it follows the batch's header, no copy of it above it on the
    screen."""
    screen, pid = line_screen(program, ["1"], WORDS_27, WORDS_27, False)
    walk_widths(screen, pid, WORDS_27, [1, 3, 80], BATCH_PROMPT)
    screen.close()


@check("tall_line_keeps_output")
def tall_line_keeps_output(program):
    """On a real screen, 51 letters at the batch prompt, taller than the screen at 2 columns:
    narrowed to 2 and 3 and widened to 80, each drawn before the next and 0.4 s apart, and walked
    through 60, 40, 20, 2, 1, 2, 3, 5 and 80: the menu and the batch's header are kept, on the
    screen or in its history, and the line follows the header."""
    for steps, settled in (([2, 3, 80], True), ([2, 3, 80], False),
                           ([60, 40, 20, 2, 1, 2, 3, 5, 80], True)):
        screen, pid = line_screen(program, ["1"], LETTERS_51, LETTERS_51, False)
        if settled:
            walk_widths(screen, pid, LETTERS_51, steps, BATCH_PROMPT)
        else:
            for columns in steps:
                screen.tmux("resize-window", "-x", str(columns))
                time.sleep(0.4)
            settle(screen, pid, f"after the widths {steps}, 0.4 s apart")
            fault = line_fault(screen, LETTERS_51)
            assert fault is None, f"after the widths {steps}, 0.4 s apart: {fault}"
            expect_line_after(screen, LETTERS_51, BATCH_PROMPT, f"after the widths {steps}")
        expect_output_kept(screen, f"after the widths {steps}")
        screen.close()


@check("tall_line_home_and_end")
def tall_line_home_and_end(program):
    """On a real screen, 51 letters at the batch prompt narrowed to 2 columns, taller than the
    screen: Home shows the line's first rows from the screen's top, the cursor on its first
    letter, and a letter typed there is drawn in place; End shows its last rows, the cursor after
    it; widened to 80 the line follows the batch's header."""
    screen, pid = line_screen(program, ["1"], LETTERS_51, LETTERS_51, False)
    walk_widths(screen, pid, LETTERS_51, [2])
    _, height = screen.size()
    for keys, shown in ((["Home"], LETTERS_51), (["-l", "Z"], "Z" + LETTERS_51)):
        screen.tmux("send-keys", *keys)
        settle(screen, pid, f"after {keys}")
        want = line_rows(shown, 2)[:height]
        rows = screen.rows()[:height]
        assert rows == want, f"after {keys}: the screen is {rows}, not the line's first rows {want}"
        moved = 1 if keys == ["-l", "Z"] else 0
        assert screen.cursor() == (moved, 0), f"after {keys}: the cursor is at {screen.cursor()}"
    screen.tmux("send-keys", "End")
    shown = "Z" + LETTERS_51
    settle(screen, pid, "after End")
    fault = line_fault(screen, shown)
    assert fault is None, f"after End: {fault}"
    walk_widths(screen, pid, shown, [80], BATCH_PROMPT)
    screen.close()


LETTERS_600 = "".join(chr(ord("a") + k % 26) for k in range(600))


@check("tall_line_height_changes")
def tall_line_height_changes(program):
    """On a real screen, 600 letters at the batch prompt, taller than the screen once it is 5 or
    3 rows high: resized in height as well as width (200 columns, then 80 by 5, then 80 by 25;
    and 40 by 5, 40 by 25, 80 by 25, 80 by 3, 200 by 3, 200 by 25, 80 by 25), at each size the line
    is drawn whole or fills the screen, the cursor after it, and once the screen is large again it
    follows the batch's header, no copy of it above it on the screen, the menu and the header
    kept."""
    for steps in ([(200, 25), (80, 5), (80, 25)],
                  [(40, 5), (40, 25), (80, 25), (80, 3), (200, 3), (200, 25), (80, 25)]):
        screen, pid = line_screen(program, ["1"], LETTERS_600, LETTERS_600, False)
        walk_widths(screen, pid, LETTERS_600, steps, BATCH_PROMPT)
        expect_output_kept(screen, f"after {steps}")
        screen.close()


LETTERS_300 = "".join(chr(ord("a") + k % 26) for k in range(300))


@check("fresh_line_narrowed_from_its_start")
def fresh_line_narrowed_from_its_start(program):
    """On a real screen, a line typed at the batch prompt and never resized yet (where it starts
    is known only from the answer to the query sent with its first drawing), the cursor taken to
    its first rows (200 letters and Home, 300 and Left 150 times), narrowed until the cursor's row
    goes above the screen (5 or 10 columns) and widened to 80: End shows the line whole after the
    batch's header, no copy of its rows above it, the menu and the header kept."""
    for letters, keys, narrow in ((LETTERS_300[:200], ["Home"], 5),
                                  (LETTERS_300, ["-N", "150", "Left"], 10)):
        screen, pid = line_screen(program, ["1"], letters, letters, False)
        screen.tmux("send-keys", *keys)
        settle(screen, pid, f"after {keys}")
        for columns in (narrow, 80):
            screen.tmux("resize-window", "-x", str(columns))
            settle(screen, pid, f"at {columns} columns")
        screen.tmux("send-keys", "End")
        settle(screen, pid, "after End")
        fault = line_fault(screen, letters)
        assert fault is None, f"{len(letters)} letters, {keys}, {narrow} then 80: {fault}"
        expect_line_after(screen, letters, BATCH_PROMPT, f"{len(letters)} letters, {keys}")
        expect_output_kept(screen, f"{len(letters)} letters, {keys}")
        screen.close()


def expect_line_after_kept(screen, shown, what):
    """The line where the cursor is follows the batch's header, on the screen or in the history
    above it (which a taller screen need not bring back), and the menu is kept above them."""
    rows = everything_shown(screen)
    history = int(screen.tmux("display-message", "-p", "#{history_size}"))
    top = history + screen.cursor()[1] - (len(line_rows(shown, screen.size()[0])) - 1)
    assert top > 0 and rows[top - 1].endswith(BATCH_PROMPT), \
        f"{what}: the row above the line is {rows[top - 1] if top > 0 else None!r}: {rows}"
    assert any(row.endswith("4. Sair") for row in rows[:top]), f"{what}: no menu above: {rows}"


def letters(count):
    """count letters, a to z and round again."""
    return "".join(chr(ord("a") + k % 26) for k in range(count))


@check("tall_line_low_screens")
def tall_line_low_screens(program):
    """On a real screen, a line at the batch prompt taller than the screen, resized in height and
    width at once to one row or two and back, Home and End between: 82 letters through 48x1, Home,
    41x1, 28x1, 12x6, End and 160x28; 458 letters, the cursor 226 letters back, through 46x2,
    25x2 and 57x13, then End; 620 letters through 141x5, 15x21, Home, 77x5, 70x13, End and
    120x22; 591 letters through 138x30, Home, 101x14, 70x2 and 65x5, then End. At each size
    where the cursor is after the line, the line is drawn whole or fills the screen; at the end it
    follows the batch's header, on the screen or in the history, no copy of it between them, and
    the menu is kept. The walks run at once, each on a screen of its own."""
    from terminal_harness import opened
    walks = [
        (82, [], [(48, 1), "Home", (41, 1), (28, 1), (12, 6), "End", (160, 28)]),
        (458, ["Left"] * 226, [(46, 2), (25, 2), (57, 13), "End"]),
        (620, [], [(141, 5), (15, 21), "Home", (77, 5), (70, 13), "End", (120, 22)]),
        (591, [], [(138, 30), "Home", (101, 14), (70, 2), (65, 5), "End"]),
    ]

    def walked(count, moves, steps):
        shown = letters(count)
        screen, pid = line_screen(program, ["1"], shown, shown, False)
        if moves:
            screen.tmux("send-keys", *moves)
            settle(screen, pid, "after the moves")
        at_end = not moves
        for k, step in enumerate(steps):
            if isinstance(step, tuple):
                screen.tmux("resize-window", "-x", str(step[0]), "-y", str(step[1]))
            else:
                screen.tmux("send-keys", step)
                at_end = step == "End"
            where = f"{count} letters, after {steps[:k + 1]}"
            settle(screen, pid, where)
            fault = line_fault(screen, shown) if at_end else None
            assert fault is None, f"{where}: {fault}"
        expect_line_after_kept(screen, shown, f"{count} letters, after {steps}")
        screen.close()
        opened.remove(screen)  # not shown when another walk fails
    all_at_once([lambda walk=walk: walked(*walk) for walk in walks])


if __name__ == "__main__":
    sys.exit(run(CHECKS, sys.argv))
