#!/usr/bin/env python3
"""The program as a person at a terminal uses it, one check by name each (CTest runs each as
terminal.NAME): on a pseudo-terminal of its own, under an interactive bash with job control, and
on a real screen (tmux; skipped when it is missing). terminal_harness.py holds the terminals, the
waits and the runner; each check here says in its first line what it shows.

Usage: terminal_test.py PROGRAM [CHECK...]    (every check when none is named)
       terminal_test.py --list                (the names of the checks)
"""
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unicodedata

sys.dont_write_bytecode = True  # nothing is written into the source tree
from terminal_harness import (BATCH_PROMPT, DEADLINE_SECONDS, DOWN, LEFT, OUTPUT_CAP,
                              PASTE_END, PASTE_OFF, PASTE_ON, PASTE_START, PROMPT, SHELL_PROMPT,
                              UP, Screen, Skipped, Terminal, command_line, drawn_after,
                              expect_sane_modes, last_row, leave, local_modes, process_state,
                              program_under, run, shell_terminal, shown_view, wait_editor_modes,
                              wait_until, waiting_in, waits_for_input)

CHECKS = {}


def check(name):
    """Registers a check under name; it is called with the program's path."""
    def register(function):
        CHECKS[name] = function
        return function
    return register


def session(program, columns, rows):
    """A whole session: a batch, Up at the batch prompt, a batch typed ahead, the view, Ctrl-D; the
    terminal's modes as they were at the end."""
    t = Terminal(program, columns, rows)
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

    # A batch typed ahead at once arrives line by line.
    t.type("1\r")
    t.expect(BATCH_PROMPT)
    start = t.mark
    t.type("create 10,0+2,2\rcreate 20,0+2,2\rcreate 30,0+2,2\r\r")
    t.expect("Gravidade aplicada.\n")
    created = t.text()[start:t.mark].count("Retângulo criado com sucesso.")
    assert created == 3, f"the typed batch created {created} rectangles, not 3"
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
    menus, prompts = screen.count("\nMenu:\n"), screen.count(PROMPT)
    assert menus == prompts == 5, f"{menus} menus but {prompts} prompts shown"


check("session_80x25")(lambda program: session(program, 80, 25))
check("session_132x40")(lambda program: session(program, 132, 40))


@check("histories_tab_ctrl_c")
def keys(program):
    """The menu and the batch prompt keep separate histories; Tab completes keywords at the batch
    prompt and nothing at the menu; Ctrl-C drops the line at the menu and the whole batch at the
    batch prompt, keeping the world."""
    t = Terminal(program, 80, 25)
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
    leave(t)
    screen = t.text()
    assert "Gravidade aplicada." not in screen[screen.find("create 40,0+2,2"):], \
        "the dropped batch ran"


@check("interrupt_piped")
def interrupt_piped(program):
    """With standard input a pipe, SIGINT ends the program as the default action does. The signal
    is sent once the program has read its lines and waits for more: it writes its output just
    before it would wait, and a signal before it runs would prove nothing."""
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        process.stdin.write(b"1\ncreate 1,1+2,2\n")
        process.stdin.flush()
        written = b""
        until = time.monotonic() + DEADLINE_SECONDS
        while BATCH_PROMPT.encode() not in written and time.monotonic() < until:
            if select.select([process.stdout], [], [], until - time.monotonic())[0]:
                written += process.stdout.read1(65536)
        assert BATCH_PROMPT.encode() in written, f"the program wrote only {written!r}"
        wait_until(lambda: waits_for_input(process.pid), "the program to wait for input")
        process.send_signal(signal.SIGINT)
        status = process.wait(timeout=DEADLINE_SECONDS)
        assert status == -signal.SIGINT, f"after SIGINT the exit status is {status}"
    finally:
        if process.poll() is None:
            process.kill()
        process.stdin.close()
        process.stdout.close()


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


def start_under_shell(t, program):
    """Runs the program from the shell on t; gives its process once the menu's prompt is read."""
    t.type(command_line(program) + "\r")
    t.expect(PROMPT)
    pid = program_under(t)
    wait_editor_modes(t)
    return pid


@check("job_control")
def job_control(program):
    """Under an interactive bash, Ctrl-Z stops the program at either prompt, its line kept through
    three stops; Ctrl-\\ quits it, shown as ^\\; after each the shell has its terminal in the
    usual modes."""
    t = shell_terminal()
    t.type(command_line(program) + "\r")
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

    t.type(command_line(program) + "\r")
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


@check("without_locale")
def without_locale(program):
    """With no locale set (the C locale), accented letters are edited and reach the program as
    their UTF-8 bytes, and Backspace and Left move over a whole character."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG"))}
    env["TERM"] = "xterm"
    t = Terminal(program, env=env)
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


CTRL_LEFT, CTRL_RIGHT = "\x1b[1;5D", "\x1b[1;5C"
ALT_LEFT, ALT_RIGHT = "\x1b[1;3D", "\x1b[1;3C"
HOMES = ("\x1b[H", "\x1bOH", "\x1b[1~")
ENDS = ("\x1b[F", "\x1bOF", "\x1b[4~")
DELETE = "\x1b[3~"
UNUSED = ("\x1b[5~", "\x1b[6~", "\x1b[2~", "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~",
          "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~")
SHIFT_LEFT, SHIFT_RIGHT, SHIFT_HOME = "\x1b[1;2D", "\x1b[1;2C", "\x1b[1;2H"
CTRL_DELETE, SHIFT_DELETE, ALT_DELETE = "\x1b[3;5~", "\x1b[3;2~", "\x1b[3;3~"
# Keys that change nothing at the end of a line where nothing is suggested: an unknown sequence,
# and known ones with Shift, Ctrl or Alt, each read whole.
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
    # No earlier line begins with Z: Shift-Right at the end would take a suggestion.
    ("Z" + "".join(NOTHING_AT_END) + "z", "Zz"),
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
    # Alt-x opens nothing. (Alt-X's ESC X starts a string that a terminal sends: REPORT_CASES.)
    ("ab\x1bxc", "abc"),
]
# Strings and reports a terminal sends on its own (a title, a colour, its name, a graphics
# answer, a mouse click, its attributes, a mode's state), each dropped whole between "ab" and
# "c"; rxvt's Shift-Home, whose "$" ends the sequence, still moves.
REPORT_CASES = [
    ("ab\x1b]0;title\x07c", "abc"),
    ("ab\x1b]11;rgb:0000/0000/0000\x1b\\c", "abc"),
    ("ab\x1bP>|XTerm(388)\x1b\\c", "abc"),
    ("ab\x1b_Gi=1;OK\x1b\\c", "abc"),
    ("ab\x1b^note\x1b\\c", "abc"),
    ("ab\x1bXstring\x1b\\c", "abc"),
    ("ab\x1b[M#!!c", "abc"),
    ("\x1b[M !!abc", "abc"),
    ("ab\x1b[?64;1;2;6;9;15;16;17;18;21;22;28cc", "abc"),
    ("ab\x1b[?2004;1$yc", "abc"),
    ("bc\x1b[7$a", "abc"),
]


def expect_lines_left(program, cases):
    """Types each case's keys on a batch line of its own: each line must be the one wanted, as
    the interpreter names its unknown keyword."""
    t = Terminal(program)
    wrong = []
    for keys, want in cases:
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
    leave(t)


@check("editing_keys")
def editing_keys(program):
    """Each editing key of the table leaves the line it should: moves, cuts and the yank, the
    Shift, Ctrl and Alt forms, unknown sequences dropped whole, combining marks, Ctrl-V."""
    expect_lines_left(program, KEY_CASES)


@check("strings_and_reports")
def strings_and_reports(program):
    """OSC, DCS, APC, PM and SOS strings, an X10 mouse report, a long CSI (xterm's attributes)
    and a DECRPM answer leave nothing in the line; rxvt's ESC [ 7 $ is still Shift-Home."""
    expect_lines_left(program, REPORT_CASES)


@check("fresh_lines")
def fresh_lines(program):
    """Ctrl-D in a batch: the batch's output starts on the next line, and the menu's prompt comes
    after it, as piped, with "Saindo..." on a line of its own. An empty line at the menu: the prompt
    is shown again."""
    t = Terminal(program)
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
    assert screen.endswith("4. Sair\n" + PROMPT + "\nSaindo...\n"), \
        f"after the batch's output the screen ends {screen[-60:]!r}"


def blocked_writing(pid):
    """Whether the process waits in a write to its standard output (the terminal not read)."""
    return waiting_in(pid) == ("write", "0x1")


def wait_blocked_writing(t):
    """Waits, reading nothing, until the program's output is held up by the full terminal."""
    wait_until(lambda: blocked_writing(t.process.pid), "the program's output to be held up")


@check("interrupt_while_printing")
def interrupt_while_printing(program):
    """Ctrl-C while the output is blocked (the terminal not read) does not end the program, and
    the world is kept."""
    t = Terminal(program)
    t.expect(PROMPT)
    t.type("1\rcreate 30,0+4,2\r\r")
    t.expect("Gravidade aplicada.\n")
    t.expect(PROMPT)
    t.type("2 " * 400 + "\r")
    wait_blocked_writing(t)
    t.type("\x03")
    t.wait_editing()
    assert t.process.poll() is None, f"Ctrl-C ended the program: {t.process.returncode}"
    t.mark = len(t.text())
    lines = shown_view(t)
    assert lines[-1] == (" " * 30 + "XXXX").ljust(80), f"the floor line is {lines[-1]!r}"
    leave(t)


def unknown_term_errors(program, columns):
    """The program under an unknown TERM, its standard error read into a pipe: the terminal and
    the reader of standard error."""
    env = dict(os.environ, TERM="no-such-terminal", LANG="C.UTF-8")
    errors = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        t = Terminal(program, columns=columns, env=env, stderr=errors.stdin)
    finally:
        errors.stdin.close()
    return t, errors


def expect_no_errors(errors):
    written = errors.stdout.read(OUTPUT_CAP)
    errors.stdout.close()
    errors.wait()
    assert written == b"", f"standard error got {written!r}"


@check("unknown_term")
def unknown_term(program):
    """An unknown TERM: lines are still edited, and standard error stays empty."""
    t, errors = unknown_term_errors(program, 80)
    t.expect(PROMPT)
    t.type("1\r")
    t.expect(BATCH_PROMPT)
    t.type("abc\x1b[DX\r\r")
    t.expect("Comando desconhecido: abXc\n")
    t.expect(PROMPT)
    leave(t)
    expect_no_errors(errors)


@check("unknown_term_narrow")
def unknown_term_narrow(program):
    """An unknown TERM is taken as xterm: at 40 columns, moving left on a longer line, over the
    row's start, does not write the line again; the line is right and standard error stays
    empty."""
    line = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN"
    t, errors = unknown_term_errors(program, 40)
    t.expect(PROMPT)
    t.type("1\r")
    t.expect(BATCH_PROMPT)
    t.type(line)
    t.expect("KLMN")
    t.wait_editing()
    start = len(t.raw)
    t.type(LEFT * 30 + "#@")
    t.expect("#@")
    t.wait_editing()
    # The line's start, left of the cursor, is written again at most once per letter typed (a
    # whole redraw), never for a move.
    copies = t.raw[start:].count(line[:10].encode())
    assert copies <= 2, f"30 Left and 2 letters wrote the line's start {copies} times"
    t.type("\r")
    t.expect("\n")
    t.wait_editing()
    t.type("\r")
    t.expect("Comando desconhecido: " + line[:20] + "#@" + line[20:] + "\n")
    t.expect(PROMPT)
    leave(t)
    expect_no_errors(errors)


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


@check("whole_job")
def whole_job(program):
    """Under a wrapper script, Ctrl-Z stops the whole job at the first press, at either prompt, and
    fg brings the line back; Ctrl-\\ sends the whole job its signal, as the terminal's key
    would: the program quits, and the wrapper, which traps it, goes on. Bracketed paste is off at
    each."""
    t = shell_terminal()
    script = f'trap "echo wrapper-quit" QUIT; {command_line(program)}; echo wrapper-done'
    wrapper = "bash -c " + command_line(script)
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


@check("down_keeps_line")
def down_keeps_line(program):
    """Down on the line being typed keeps it; Up shows the line typed before, and Down brings
    the typed one back."""
    t = Terminal(program)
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


@check("menu_keys")
def menu_keys(program):
    """At the menu: Ctrl-C right after Alt-x drops the line; Ctrl-Delete is one key, so that "3"
    and Ctrl-Delete answer 3 once."""
    t = Terminal(program)
    t.expect(PROMPT)
    t.type("1\rcreate 10,0+3,2\r\r")
    t.expect("Gravidade aplicada.\n")
    t.expect(PROMPT)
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


PASTED_TAB = "cre\tx 1,1+2,2"


def paste(text):
    return PASTE_START + text + PASTE_END


@check("bracketed_paste")
def bracketed_paste(program):
    """Bracketed paste is on while a line is read and off for every output and at the end; a
    paste is text: its line ends are Enter, once each, its Tab a Tab; its lines are shown."""
    t = Terminal(program)
    t.expect(PROMPT)
    t.wait_for(lambda: last_switch(t.raw) == PASTE_ON, "bracketed paste on at the menu")
    t.wait_editing()
    start = t.mark
    t.type(paste("1\r\ncreate 1,1+2,2\r\ncreate 5,0+2,2\r\n\r\n"))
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
    t.type(paste(PASTED_TAB + "\r"))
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
    t.finish()
    for text in ("Menu:", "Insira os comandos", "Retângulo criado com sucesso.",
                 "Gravidade aplicada.", "Comando desconhecido", "Saindo..."):
        expect_output_paste_off(t.raw, text)
    assert last_switch(t.raw) == PASTE_OFF, \
        f"the program ended with bracketed paste on: {t.raw[-40:]!r}"


def without_editor(program, env, ending):
    """With TERM dumb or unset the terminal edits the line itself, and Ctrl-C still drops the line
    at the menu and the batch in a batch, keeping the world; the program ends with status 0."""
    t = Terminal(program, env=env, editor=False)
    t.expect(PROMPT)
    t.type("1\r")
    t.expect(BATCH_PROMPT)
    t.type("create 10,0+3,2\r\r")
    t.expect("Gravidade aplicada.\n")
    t.expect(PROMPT)
    t.type("12")
    t.expect("12")
    t.wait_read_all()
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
    t.wait_read_all()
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


check("dumb_term")(lambda program: without_editor(
    program, dict(os.environ, TERM="dumb", LANG="C.UTF-8"), "\x04"))
check("unset_term")(lambda program: without_editor(
    program, {k: v for k, v in dict(os.environ, LANG="C.UTF-8").items() if k != "TERM"}, "4\r"))


@check("interrupt_output_redirected")
def interrupt_output_redirected(program):
    """With standard input a terminal and the output a file, the terminal edits the line itself,
    and Ctrl-C drops the line at the menu and the batch in a batch, keeping the world; the
    program ends with status 0."""
    with tempfile.TemporaryFile() as out:
        t = Terminal(program, stdout=out, editor=False)

        def written():
            """The file as the program has written it. Read where it is, without a seek: the
            program writes through the same open file, at the same offset, and a seek back to
            the start would have its next output written over the first."""
            return os.pread(out.fileno(), os.fstat(out.fileno()).st_size, 0).decode()

        def answer(keys, wanted):
            """Types keys once the program has read every whole line typed and waits for more
            (a Ctrl-C sooner would throw away the lines the terminal still holds, the batch's
            "1" among them), and waits until the file holds wanted once more."""
            count = written().count(wanted)
            t.wait_read_all()
            t.type(keys)
            t.wait_for(lambda: written().count(wanted) > count and t.asleep(),
                       f"{wanted!r} written once more")

        answer("1\rcreate 10,0+3,2\r\r", "Gravidade aplicada.\n")
        for keys, dropped in (("12", PROMPT), ("1\rcreate 20,0+2,2\rcreate 30",
                                               "Lote cancelado: nenhum comando foi executado.\n")):
            t.type(keys)
            t.expect(keys.rsplit("\r", 1)[-1])  # as the terminal echoes it
            answer("\x03", dropped)
        answer("2\r", "\nMenu:\n")
        floor = [line for line in written().split("\n") if line.startswith(" " * 10 + "XXX")]
        assert floor == [(" " * 10 + "XXX").ljust(80)] * 2, f"the plane's lines are {floor}"
        t.type("4\r")
        status = t.finish()
        assert status == 0, f"exit status {status}"
        assert written().endswith("Saindo...\n"), f"the output ends {written()[-80:]!r}"


@check("continued_in_foreground")
def continued_in_foreground(program):
    """SIGCONT sent to the program while it edits in the foreground (not after a stop) draws
    nothing: the prompt is shown once for the line."""
    t = Terminal(program)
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


@check("read_failure")
def read_failure(program):
    """A read that fails at a terminal is told on standard error, and the exit status is 1."""
    t = Terminal(program, stderr=subprocess.PIPE, write_only=True)
    status = t.finish()
    told = t.process.stderr.read().decode()
    t.process.stderr.close()
    assert status == 1, f"after a failed read the exit status is {status}"
    assert re.fullmatch(r"retangulos: leitura da entrada padrão: [^\n]+\n", told), \
        f"after a failed read standard error got {told!r}"


def wait_drawn(screen, marker, want, row, column, what):
    """Waits until the rows after marker are want, the cursor at column in want[row]."""
    def ready(rows):
        shown, first = drawn_after(rows, marker)
        return shown == want and screen.cursor() == (column, first + row)
    screen.wait(ready, f"{what}: {want}, the cursor at column {column} of {want[row]!r}")


def program_folder(program):
    return os.path.dirname(os.path.abspath(program))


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


def quit_screen(screen):
    """Answers 4 at the menu and waits for the shell."""
    screen.wait_editing()
    screen.tmux("send-keys", "4", "Enter")
    screen.wait(lambda rows: "Saindo..." in rows and last_row(rows) == SHELL_PROMPT.strip(),
                "the end of the program")


# How long the program waits, in a paste, for more before it takes the paste as ended without its
# end marker (docs/input.md).
PASTE_QUIET_SECONDS = 1


@check("paste_cut_by_ctrl_c")
def paste_cut_by_ctrl_c(program):
    """Ctrl-C while a long pasted run of answers runs: the terminal throws away what it still
    held (the paste's end marker among it), the program drops the rest of the paste (its last
    batch, which would make a second rectangle, never runs), what ran stays run, and the next
    line is edited with keys again: Backspace edits, Ctrl-C drops the batch."""
    t = Terminal(program)
    t.expect(PROMPT)
    t.type(paste("1\rcreate 0,0+2,2\r\r" + "2\r" * 3000 + "1\rcreate 40,0+2,2\r\r"))
    t.expect("Gravidade aplicada.\n")
    t.expect("\nMenu:\n")
    t.wait_for(lambda: not t.unsent, "the paste to reach the terminal")
    wait_blocked_writing(t)
    t.type("\x03")
    t.wait_editing()
    views = t.text().count("Menu:") - 1
    assert views < 3000, f"after Ctrl-C the pasted run went on: {views} views shown"
    t.mark = len(t.text())
    t.type("12\x7f\r")
    t.expect(BATCH_PROMPT)
    t.type("create 9")
    t.expect("create 9")
    t.wait_editing()
    t.type("\x03")
    t.expect("Lote cancelado: nenhum comando foi executado.\n")
    t.expect(PROMPT)
    lines = shown_view(t)
    assert lines[-1] == "XX".ljust(80), \
        f"after Ctrl-C cut the paste the floor line is {lines[-1]!r}, not its first rectangle alone"
    leave(t)


@check("paste_cut_by_ctrl_z")
def paste_cut_by_ctrl_z(program):
    """Ctrl-Z while a long pasted run of answers runs, under an interactive bash: the terminal
    throws away what it still held, the paste's end marker among it; after fg the pasted answers
    run to the last, and the next line is edited with keys again."""
    views = 3000
    t = shell_terminal()
    pid = start_under_shell(t, program)
    t.type(paste("2\r" * views + "3\r"))
    t.expect("\nMenu:\n")
    t.wait_for(lambda: not t.unsent, "the paste to reach the terminal")
    wait_until(lambda: blocked_writing(pid), "the program's output to be held up")
    t.type("\x1a")
    t.expect("Stopped")
    t.expect(SHELL_PROMPT)
    t.type("fg\r")
    # The terminal threw away the output it held too: the last pasted answer is the one seen.
    t.expect("Mundo dos retângulos resetado.\n")
    t.expect(PROMPT)
    wait_editor_modes(t)
    t.type("12\x7f\r")
    t.expect(BATCH_PROMPT)
    wait_editor_modes(t)
    t.type("\x03")
    t.expect("Lote cancelado: nenhum comando foi executado.\n")
    t.expect(PROMPT)
    wait_editor_modes(t)
    t.type("4\r")
    t.expect(SHELL_PROMPT)


def batch_line_after(t, keys, pause_after, rest):
    """Types keys on a batch line, waits until the program has read them, waits pause_after
    seconds, types rest, and gives the line the interpreter names as unknown."""
    t.expect(PROMPT)
    t.type("1\r")
    t.expect(BATCH_PROMPT)
    start = t.mark
    t.type(keys)
    t.wait_read_all()
    time.sleep(pause_after)
    t.type(rest)
    t.expect("Gravidade aplicada.\n")
    return re.findall(r"Comando desconhecido: (.*)\n", t.text()[start:t.mark])


@check("paste_end_late")
def paste_end_late(program):
    """An end marker cut by a pause of 0.3 s (a slow link) still ends the paste: the keys after
    it are keys."""
    t = Terminal(program)
    got = batch_line_after(t, PASTE_START + "abc" + PASTE_END[:4], 0.3,
                           PASTE_END[4:] + "d" + LEFT + "X\r\r")
    assert got == ["abcXd"], f"a paste of abc, its end marker cut, d, Left and X left {got}"
    t.expect(PROMPT)
    leave(t)


@check("paste_never_ended")
def paste_never_ended(program):
    """A paste whose end marker never comes ends once nothing has come for a while: the keys
    typed after that are keys, and Ctrl-D at the menu ends the program."""
    t = Terminal(program)
    got = batch_line_after(t, PASTE_START + "abc", 2 * PASTE_QUIET_SECONDS,
                           "d" + LEFT + "X\r\r")
    assert got == ["abcXd"], f"a paste of abc never ended, then d, Left and X left {got}"
    t.expect(PROMPT)
    leave(t)


@check("ctrl_c_in_paste")
def ctrl_c_in_paste(program):
    """Ctrl-C inside a paste whose end marker has not come drops the batch, none of it run, and
    what is typed next is keys."""
    t = Terminal(program)
    t.expect(PROMPT)
    t.type("1\r")
    t.expect(BATCH_PROMPT)
    t.type(PASTE_START + "create 1,1+2,2\rcreate 5")
    t.wait_read_all()  # the program holds the paste and waits for its end
    t.type("\x03")
    t.expect("Lote cancelado: nenhum comando foi executado.\n")
    t.expect(PROMPT)
    lines = shown_view(t)
    assert lines[-1] == " " * 80, f"after the dropped paste the floor line is {lines[-1]!r}"
    leave(t)


@check("ctrl_d_in_pasted_run")
def ctrl_d_in_pasted_run(program):
    """A Ctrl-D typed while a pasted run of answers runs ends the input once the pasted lines
    before it have run: every view is shown, then "Saindo...", status 0."""
    views = 1000  # far more than the terminal holds, so that the output is held up
    t = Terminal(program)
    t.expect(PROMPT)
    t.type(paste("1\rcreate 0,0+2,2\r\r" + "2\r" * views))
    t.expect("Gravidade aplicada.\n")
    t.expect("\nMenu:\n")
    t.wait_for(lambda: not t.unsent, "the paste to reach the terminal")
    wait_blocked_writing(t)
    # Ctrl-D reaches the terminal while the run is held up, long before its end: once the last
    # pasted line is taken, the terminal is switched to the editor's modes, which turn an
    # end-of-file mark that comes in the instant before into a NUL, the byte Ctrl-Space sends,
    # which is no key's. The terminal takes what is typed a moment after it is sent, so the check
    # reads no more output (the run goes no further) until the terminal holds the mark.
    t.type("\x04")
    wait_until(lambda: not t.unsent and t.holds_input(), "the terminal to hold Ctrl-D")
    t.expect("Saindo...\n")
    status = t.finish()
    assert status == 0, f"exit status {status}"
    shown = t.text().split("\n").count("XX".ljust(80)) // 2
    assert shown == views, f"{shown} of the {views} pasted views were shown"


@check("paste_not_echoed")
def paste_not_echoed(program):
    """A pasted run of 20,000 answers is read whole before the answers run: the terminal echoes
    none of it, each answer is shown once after its prompt, and the end marker never shows."""
    answers = 20000
    t = Terminal(program)
    t.expect(PROMPT)
    t.type(paste("9\r" * answers))
    t.wait_for(lambda: t.raw.count(b"Opcao invalida!") >= answers, f"{answers} answers")
    t.expect(PROMPT)
    t.wait_editing()
    shown = t.text()
    bare = len(re.findall(r"^9$", shown, re.M))
    nines = shown.count("9")
    assert (nines, bare) == (answers, 0) and "[201~" not in shown, \
        f"{answers} pasted answers showed {nines} nines, {bare} on lines of their own, " \
        f"the end marker {'shown' if '[201~' in shown else 'not shown'}"
    leave(t)


def stopped_again(pid):
    """Whether the program, continued in the background, is stopped again or waits."""
    return process_state(pid) in ("T", "t", "S")


@check("stop_bg_fg")
def stop_bg_fg(program):
    """Ctrl-Z, then bg (the program stops again as it touches the terminal), then fg: editing
    goes on in the editor's modes; the same after kill -STOP and kill -CONT from outside while the
    shell holds it stopped."""
    t = shell_terminal()
    pid = start_under_shell(t, program)
    for how in ("bg", "kill -STOP, kill -CONT"):
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        wait_editor_modes(t)
        t.type("abcd" + LEFT)
        t.expect("abcd")
        t.type("\x1a")
        t.expect("Stopped")
        t.expect(SHELL_PROMPT)
        if how == "bg":
            t.type("bg\r")
            t.expect("bg\n")
            t.expect(SHELL_PROMPT)
        else:
            os.kill(pid, signal.SIGSTOP)
            os.kill(pid, signal.SIGCONT)
        t.wait_for(lambda: stopped_again(pid), "the program to stop again in the background")
        t.type("fg\r")
        t.expect("fg\n")
        t.expect("abcd")
        wait_editor_modes(t)
        start = t.mark
        t.type("X" + LEFT + "Y\r\r")
        t.expect("Gravidade aplicada.\n")
        got = re.findall(r"Comando desconhecido: (.*)\n", t.text()[start:t.mark])
        assert got == ["abcYXd"], f"after Ctrl-Z, {how} and fg, X, Left and Y left {got}"
        t.expect(PROMPT)
        wait_editor_modes(t)
    t.type("4\r")
    t.expect(SHELL_PROMPT)
    expect_sane_modes(t)


@check("kill_stopped")
def kill_stopped(program):
    """kill %1 on the program stopped by Ctrl-Z ends it at once, as it ends cat, and the shell
    has its terminal in the usual modes."""
    t = shell_terminal()
    pid = start_under_shell(t, program)
    t.type("ab")
    t.expect("ab")
    t.type("\x1a")
    t.expect("Stopped")
    t.expect(SHELL_PROMPT)
    start = t.mark
    t.type("kill %1\r")
    t.wait_for(lambda: process_state(pid) in (None, "Z"), "the stopped program to end")
    # Typed before the shell's next prompt, a command would be echoed by the terminal as well.
    t.expect(SHELL_PROMPT)
    expect_sane_modes(t)
    shown = t.text()[start:]
    assert "Terminated" in shown, f"the shell did not tell the program's end: {shown!r}"


def expect_terminal_given_back(t):
    """The program ended by SIGTERM, the terminal in the modes it was given, with bracketed paste
    off."""
    status = t.finish(close=False)
    assert status == -signal.SIGTERM, f"after SIGTERM the exit status is {status}"
    after = local_modes(t)
    assert after == t.initial_modes, \
        f"after SIGTERM the terminal's local modes {t.initial_modes:#x} are {after:#x}"


@check("terminate_at_prompt")
def terminate_at_prompt(program):
    """SIGTERM while a line is edited ends the program with the terminal's modes given back and
    bracketed paste off."""
    t = Terminal(program)
    t.expect(PROMPT)
    t.type("1\r")
    t.expect(BATCH_PROMPT)
    t.type("ab")
    t.expect("ab")
    t.wait_editing()
    os.kill(t.process.pid, signal.SIGTERM)
    expect_terminal_given_back(t)
    assert last_switch(t.raw) == PASTE_OFF, \
        f"after SIGTERM bracketed paste is on: {t.raw[-40:]!r}"


@check("terminate_output_paused")
def terminate_output_paused(program):
    """SIGTERM while the terminal's output is paused (Ctrl-S, Scroll Lock) ends the program at
    once, with the terminal's modes given back."""
    t = Terminal(program)
    t.expect(PROMPT)
    t.type("ab")
    t.expect("ab")
    t.wait_editing()
    fd = os.open(t.slave_name, os.O_RDWR | os.O_NOCTTY)
    try:
        termios.tcflow(fd, termios.TCOOFF)
        os.kill(t.process.pid, signal.SIGTERM)
        t.wait_for(lambda: t.process.poll() is not None, "the program to end")
    finally:
        termios.tcflow(fd, termios.TCOON)
        os.close(fd)
    expect_terminal_given_back(t)


@check("stop_from_outside")
def stop_from_outside(program):
    """A SIGSTOP from outside stops the program, the shell gets its terminal in the usual modes,
    and fg (SIGCONT) draws the prompt and the line again, editing going on."""
    t = shell_terminal()
    pid = start_under_shell(t, program)
    t.type("1\r")
    t.expect(BATCH_PROMPT)
    wait_editor_modes(t)
    t.type("create 0,0")
    t.expect("create 0,0")
    os.kill(pid, signal.SIGSTOP)
    t.expect("Stopped")
    t.expect(SHELL_PROMPT)
    expect_sane_modes(t)
    t.type("fg\r")
    t.expect("fg\n")
    t.expect("\ncreate 0,0")
    wait_editor_modes(t)
    t.type("+2,2\r\r")
    t.expect("Retângulo criado com sucesso.\n")
    t.expect(PROMPT)
    wait_editor_modes(t)
    t.type("4\r")
    t.expect(SHELL_PROMPT)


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


def bytes_written(pid):
    """The bytes the process has written so far, as the kernel counts them."""
    if not os.path.exists("/proc/self/io"):
        raise Skipped("this system does not count what a process writes (/proc/PID/io)")
    try:
        with open(f"/proc/{pid}/io") as io:
            return int(re.search(r"^wchar: (\d+)$", io.read(), re.M).group(1))
    except PermissionError:
        raise Skipped("this account may not read what a process writes (/proc/PID/io)")
    except (FileNotFoundError, ProcessLookupError):
        raise AssertionError(f"the program ({pid}) has ended")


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


# The faults of a terminal layer that a hostile user found: each check types what they typed.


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


@check("pasted_batch_cut_by_ctrl_c")
def pasted_batch_cut_by_ctrl_c(program):
    """Ctrl-C while the lines of a long pasted batch are taken, typed once while the output is
    held up and once as soon as the lines are taken in the editor's modes, drops the batch and the
    rest of the paste at once: none of the batch runs (no gravity), the batch pasted after it
    makes nothing, and the menu reads keys."""
    t = Terminal(program)
    pid = t.process.pid
    t.expect(PROMPT)
    for held_up in (True, False):
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        start = t.mark
        t.type(paste(PASTED_BATCH + "\r1\rcreate 40,0+2,2\r\r"))
        type_while_pasted_run(t, pid, start, held_up, "\x03")
        how = "at a held-up write" if held_up else "in the editor's modes"
        shown = wait_reading_keys(t, start, f"Ctrl-C in a pasted batch {how}")
        taken = len(re.findall(PASTED_BATCH_LINE, shown, re.M))
        assert "Gravidade aplicada." not in shown and "Lote cancelado" in shown, \
            f"after Ctrl-C {how} in a pasted batch {taken} of its {PASTED_LINES} lines were " \
            f"shown, then {shown.count('Gravidade aplicada.')} gravity and " \
            f"{shown.count('Lote cancelado')} batches dropped"
        t.mark = len(t.text()) - len(PROMPT)
        made = empty_world(t)
        assert not made, f"after Ctrl-C {how} in a pasted batch the world holds {made}"
    leave(t)


@check("pasted_batch_stopped_at_once")
def pasted_batch_stopped_at_once(program):
    """Ctrl-Z while the lines of a long pasted batch are taken, under an interactive bash, typed
    once while the output is held up and once as soon as the lines are taken in the editor's
    modes, stops the program before the next line: once it is seen stopped, all but the few
    lines it had taken are taken after fg, and then the batch runs."""
    t = shell_terminal()
    pid = start_under_shell(t, program)
    for held_up in (True, False):
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        wait_editor_modes(t)
        start = t.mark
        t.type(paste(PASTED_BATCH + "\r"))
        type_while_pasted_run(t, pid, start, held_up, "\x1a")
        how = "at a held-up write" if held_up else "in the editor's modes"
        shown = wait_reading_keys(t, start, f"Ctrl-Z {how} in a pasted batch",
                                  lambda shown: process_state(pid) == "T" or shown.endswith(PROMPT))
        assert process_state(pid) == "T", \
            f"Ctrl-Z {how} in a pasted batch did not stop the program, which reads keys again: " \
            f"{shown[-200:]!r}"
        t.expect("Stopped")
        t.expect(SHELL_PROMPT)
        t.type("fg\r")
        t.expect("fg\n")
        shown = wait_reading_keys(t, t.mark, f"Ctrl-Z {how} in a pasted batch, and fg")
        after = len(re.findall(PASTED_BATCH_LINE, shown, re.M))
        assert after > PASTED_LINES // 2 and "Gravidade aplicada." in shown, \
            f"Ctrl-Z {how} stopped the pasted batch only after {PASTED_LINES - after} of its " \
            f"{PASTED_LINES} lines; after fg {shown.count('Gravidade aplicada.')} gravity"
        wait_editor_modes(t)
    t.type("4\r")
    t.expect(SHELL_PROMPT)


@check("ctrl_d_then_key_in_pasted_run")
def ctrl_d_then_key_in_pasted_run(program):
    """A Ctrl-D typed while a pasted run runs, then 3 and Enter: the Ctrl-D ends the input,
    whatever follows it; the program ends with status 0 and the world is never reset."""
    t = Terminal(program)
    t.expect(PROMPT)
    t.type(paste("1\rcreate 0,0+2,2\r\r" + "2\r" * 1000))
    t.expect("Gravidade aplicada.\n")
    start = t.mark
    t.expect("\nMenu:\n")
    t.wait_for(lambda: not t.unsent, "the paste to reach the terminal")
    wait_blocked_writing(t)
    t.type("\x04")
    wait_until(lambda: not t.unsent and t.holds_input(), "the terminal to hold Ctrl-D")
    t.type("3\r")
    shown = wait_reading_keys(t, start, "Ctrl-D, 3 and Enter")
    assert t.process.poll() is not None, \
        f"after Ctrl-D, 3 and Enter the program goes on, the world reset " \
        f"{shown.count('Mundo dos retângulos resetado.')} times: {shown[-120:]!r}"
    status = t.finish()
    shown = t.text()[start:]
    assert status == 0 and shown.endswith("Saindo...\n") and "resetado" not in shown, \
        f"after Ctrl-D, 3 and Enter the program ended with status {status}: {shown[-120:]!r}"


@check("paste_holding_ctrl_c")
def paste_holding_ctrl_c(program):
    """A paste that holds a Ctrl-C byte, short or far longer than one read, runs none of its
    lines: the batch is dropped, nothing of the rest is an answer, and nothing is made."""
    t = Terminal(program)
    t.expect(PROMPT)
    for filler in (0, 3000):
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        start = t.mark
        creates = "".join(f"create {k % 70},{k % 20}+1,1\r" for k in range(filler))
        t.type(paste("create 1,1+1,1\rcre\x03ate 2,2+1,1\r" + creates +
                     "\r1\rcreate 40,1+3,3\r\r"))
        shown = wait_reading_keys(t, start, "a paste holding Ctrl-C", lambda shown: shown.endswith(
            PROMPT) and "Lote cancelado" in shown)
        ran = {text: shown.count(text) for text in ("Opcao invalida!", "Retângulo criado",
                                                    "Gravidade aplicada.", "Lote cancelado")}
        assert ran == {"Opcao invalida!": 0, "Retângulo criado": 0, "Gravidade aplicada.": 0,
                       "Lote cancelado": 1} and shown.endswith(PROMPT), \
            f"a paste of {filler + 6} lines holding Ctrl-C gave {ran}, the screen ending " \
            f"{shown[-60:]!r}"
        t.mark = len(t.text()) - len(PROMPT)
        made = empty_world(t)
        assert not made, f"a paste of {filler + 6} lines holding Ctrl-C made {made}"
    leave(t)


def signal_pending(pid, number):
    """Whether the signal is sent to the process and not yet taken by it."""
    with open(f"/proc/{pid}/status") as status:
        masks = re.findall(r"^(?:SigPnd|ShdPnd):\s*([0-9a-f]+)$", status.read(), re.M)
    return any(int(mask, 16) >> (number - 1) & 1 for mask in masks)


@check("interrupt_signal_while_editing")
def interrupt_signal_while_editing(program):
    """kill -INT while a batch line is edited acts at once as Ctrl-C there (the batch dropped,
    the menu again), and is not kept: a pasted batch of three creates after it runs whole."""
    t = Terminal(program)
    t.expect(PROMPT)
    t.type("1\r")
    t.expect(BATCH_PROMPT)
    t.type("create 9")
    t.expect("create 9")
    t.wait_editing()
    pid = t.process.pid
    before = bytes_written(pid)
    os.kill(pid, signal.SIGINT)
    t.wait_for(lambda: not signal_pending(pid, signal.SIGINT) and t.asleep(),
               "the program to take SIGINT and wait for keys again")
    assert bytes_written(pid) > before, \
        "kill -INT while a batch line was edited was taken, and nothing was written: " \
        "the program waits for keys on the same line"
    t.expect("Lote cancelado: nenhum comando foi executado.\n")
    t.expect(PROMPT)
    t.type("1\r")
    t.expect(BATCH_PROMPT)
    start = t.mark
    t.type(paste("create 0,0+2,2\rcreate 10,0+2,2\rcreate 20,0+2,2\r\r"))
    shown = wait_reading_keys(t, start, "kill -INT and a pasted batch")
    outcomes = messages(shown)
    assert outcomes == ["Retângulo criado com sucesso."] * 3 and "Gravidade aplicada." in shown, \
        f"after kill -INT a pasted batch of three creates gave {outcomes} and " \
        f"{shown.count('Gravidade aplicada.')} gravity: {shown[-120:]!r}"
    t.expect(PROMPT)
    leave(t)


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


# A shell of the fewest parts, which runs the program as a job of its own on its terminal and takes
# commands from the named pipe given first, a line each, answering "done" on the second once it
# has made each: "take" takes the terminal back from the stopped program; "bg" continues it in
# the background; "fg" gives it the terminal and continues it. Unlike bash, whose fg continues a
# job only once it has seen it stopped, its fg always continues the program.
JOB_SHELL = """
import os, signal, sys
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
program = os.fork()
if program == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpid())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(sys.argv[3], sys.argv[3:])
try:
    os.setpgid(program, program)
except OSError:
    pass  # the program has already run it
os.tcsetpgrp(0, program)
commands = open(sys.argv[1])
done = open(sys.argv[2], "w", buffering=1)
for command in commands:
    for word in command.split():
        if word == "take":
            os.tcsetpgrp(0, os.getpgrp())
        elif word == "fg":
            os.tcsetpgrp(0, program)
        if word in ("bg", "fg"):
            os.killpg(program, signal.SIGCONT)
    done.write("done\\n")
os.waitpid(program, 0)
"""


class JobShell:
    """JOB_SHELL on a terminal of its own, running program."""

    def __init__(self, program, directory):
        paths = [os.path.join(directory, name) for name in ("commands", "done")]
        for path in paths:
            os.mkfifo(path)
        self.terminal = Terminal([sys.executable, "-c", JOB_SHELL, *paths, program])
        self.commands = open(paths[0], "w", buffering=1)
        self.done = os.open(paths[1], os.O_RDONLY)

    def order(self, command):
        """Has the shell make command, and waits until it has."""
        self.commands.write(command + "\n")
        answer = b""
        until = time.monotonic() + DEADLINE_SECONDS
        while not answer.endswith(b"done\n"):
            left = until - time.monotonic()
            assert left > 0 and select.select([self.done], [], [], left)[0], \
                f"waited {DEADLINE_SECONDS} s for the shell to make {command!r}"
            answer += os.read(self.done, 64)

    def close(self):
        self.commands.close()
        os.close(self.done)


@check("bg_fg_at_once")
def bg_fg_at_once(program):
    """Ctrl-Z, then bg and fg, many times, at once or one order after the other, so that fg may
    land while the program, continued in the background, takes the terminal back; each time it
    ends up reading keys in the foreground, never stopped again once fg has continued it, and
    the line is kept."""
    rounds = 20
    with tempfile.TemporaryDirectory() as directory:
        shell = JobShell(program, directory)
        t = shell.terminal
        pid = program_under(t)
        t.expect(PROMPT)
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        t.type("ab")
        t.expect("ab")
        for k in range(rounds):
            t.wait_editing()
            t.type("\x1a")
            t.wait_for(lambda: process_state(pid) == "T", "the program to stop")
            shell.order("take")
            for orders in (["bg fg"] if k % 2 else ["bg", "fg"]):
                shell.order(orders)
            t.wait_for(lambda: process_state(pid) == "T" or
                       (waits_for_input(pid) and not local_modes(t) & termios.ICANON),
                       "the program to read keys in the foreground")
            assert process_state(pid) != "T", \
                f"round {k + 1}: after bg and fg the program stopped again"
            t.type("X")
            t.expect("X")
        t.wait_editing()
        start = t.mark
        t.type("\r\r")
        t.expect("Gravidade aplicada.\n")
        got = re.findall(r"Comando desconhecido: (.*)\n", t.text()[start:t.mark])
        assert got == ["ab" + "X" * rounds], f"after {rounds} stops the line left {got}"
        t.expect(PROMPT)
        t.type("4\r")
        t.expect("Saindo...\n")
        shell.close()
        status = t.finish()
    assert status == 0, f"the shell's exit status {status}"


@check("c1_controls")
def c1_controls(program):
    """An 8-bit CSI (U+009B) is dropped with its parameters and final byte, as ESC [ is; so are an
    8-bit OSC and DCS with their strings, and a C1 control alone."""
    expect_lines_left(program, [("ab\u009b2Jc", "abc"), ("ab\u009b?64;1;2cc", "abc"),
                                ("ab\u009d0;title\x07c", "abc"),
                                ("ab\u0090>|XTerm(388)\x1b\\c", "abc"), ("ab\u0085c", "abc")])


@check("paste_keeps_modes")
def paste_keeps_modes(program):
    """A pasted run of 3,000 answers is taken with no change of the terminal's modes between its
    lines: under strace, the whole session sets the modes a few times (taken at the first
    prompt, given back at the end), not once or twice a line."""
    if shutil.which("strace") is None:
        raise Skipped("strace is not installed")
    answers = 3000
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "ioctl")
        probe = subprocess.run(["strace", "-o", os.devnull, "true"], stderr=subprocess.PIPE)
        if probe.returncode != 0:
            raise Skipped(f"strace cannot trace here: {probe.stderr.decode().strip()}")
        # A sanitizer build's leak check cannot run under a tracer: it is left out.
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8",
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        t = Terminal(["strace", "-o", log, "-e", "trace=ioctl", program], env=env)
        t.expect(PROMPT)
        t.wait_editing()
        t.type(paste("9\r" * answers))
        t.wait_for(lambda: t.raw.count(b"Opcao invalida!") >= answers, f"{answers} answers")
        t.expect(PROMPT)
        leave(t)
        with open(log) as traced:
            sets = sum(1 for line in traced if re.match(r"ioctl\(0, [^,]*\bTCSETS", line))
    assert 0 < sets <= 4, f"{answers} pasted lines set the terminal's modes {sets} times"


# What the line shows as it is typed, on a real screen read back with its attributes: the rest of
# a command's form and a suggestion drawn faint after the text, the marks on typed text, NO_COLOR.
PLAIN = frozenset()


def styled_after(screen, marker):
    """The rows after the last one that ends with marker, as runs of (text, attributes)."""
    rows = screen.rows()
    first = drawn_after(rows, marker)[1]
    styled = screen.styled_rows()[first:]
    while styled and not styled[-1]:
        styled.pop()
    return styled, first


def wait_shown(screen, marker, want, column, what):
    """Waits until the line after marker is the one row of runs want (text and attributes), the
    cursor at column; want's attributes may be a function that says whether they are right."""
    # The screen's plain trailing spaces are cut (styled_runs), so the wanted ones are too.
    if want and want[-1][1] == PLAIN:
        want = want[:-1] + [(want[-1][0].rstrip(), PLAIN)]

    def right(runs):
        return len(runs) == len(want) and all(
            text == wanted and (style(attributes) if callable(style) else attributes == style)
            for (text, attributes), (wanted, style) in zip(runs, want))

    def ready(rows):
        shown, first = styled_after(screen, marker)
        return len(shown) == 1 and right(shown[0]) and screen.cursor() == (column, first)
    screen.wait(ready, f"{what}: {want}, the cursor at column {column}; shown "
                f"{styled_after(screen, marker)[0]}")


def faint(attributes):
    return "faint" in attributes


def marked(attributes):
    return "underline" in attributes or "colour" in attributes


def batch_screen(program, environment=""):
    screen = Screen(80, 25, program_folder(program))
    screen.start(program, environment)
    screen.tmux("send-keys", "1", "Enter")
    screen.wait_last(BATCH_PROMPT, "the batch prompt")
    return screen


def type_anew(screen, keys):
    """Clears the line (Ctrl-U) and types keys."""
    screen.tmux("send-keys", "C-u")
    screen.tmux("send-keys", "-l", keys)


@check("form_shown")
def form_shown(program):
    """At the batch prompt, once a command's keyword and a space are typed, the rest of its form is
    drawn faint after the cursor, what is typed taken out of it, nothing once it is complete; it
    is never inserted (Enter runs what was typed and draws the line without it), and the part that
    does not fit the row is cut, the row's last column left free."""
    screen = batch_screen(program)
    cases = [("create ", "x,y+l,h"), ("create 10,", "y+l,h"), ("create 10,-", "y+l,h"),
             ("moveleft ", "x,y+p"), ("moveright 1,1", "+p"), ("merge ", "x1,y1+x2,y2"),
             ("mergePossivel 1,1+", "x2,y2")]
    for typed, rest in cases:
        type_anew(screen, typed)
        wait_shown(screen, BATCH_PROMPT, [(typed, PLAIN), (rest, faint)], len(typed), typed)
    type_anew(screen, "create 0,0+1,1")
    wait_shown(screen, BATCH_PROMPT, [("create 0,0+1,1", PLAIN)], 14, "a complete form")
    type_anew(screen, "create 0,0+1")
    wait_shown(screen, BATCH_PROMPT, [("create 0,0+1", PLAIN), (",h", faint)], 12, "the last field")
    screen.tmux("send-keys", "Enter")
    screen.wait(lambda rows: styled_after(screen, BATCH_PROMPT)[0][:1] == [[
        ("create 0,0+1", PLAIN)]], "the entered line without its form")
    # Cut at the row's end: the line and what fits of its form on one row of 80 columns, the last
    # column free, nothing below.
    long = "create" + " " * 71
    screen.tmux("send-keys", "-l", long)
    wait_shown(screen, "create 0,0+1", [(long, PLAIN), ("x,", faint)], 77, "the form cut")
    screen.tmux("send-keys", "C-u", "Enter")
    screen.wait(lambda rows: "Erro: Formato de comando 'create' inválido. Use: create x,y+l,h"
                in rows and last_row(rows) == PROMPT.strip(), "the line run as typed")
    quit_screen(screen)


@check("marks_shown")
def marks_shown(program):
    """At the batch prompt a keyword that is no command's is marked once a space follows it, and
    the arguments from the first character that the command's form cannot take, wherever the
    cursor is; the line entered is left unmarked."""
    screen = batch_screen(program)
    cases = [("craete ", "", "craete "), ("craete 1,1+1,1", "", "craete 1,1+1,1"),
             ("create 1,a", "create 1,", "a"), ("create 1;2+3", "create 1", ";2+3"),
             ("moveleft 2147483648", "moveleft 214748364", "8")]
    for typed, right, wrong in cases:
        type_anew(screen, typed)
        want = ([(right, PLAIN)] if right else []) + [(wrong, marked)]
        wait_shown(screen, BATCH_PROMPT, want, len(typed), typed)
    # Moved left, the cursor inside the mark: the mark stays.
    screen.tmux("send-keys", "Left", "Left")
    wait_shown(screen, BATCH_PROMPT, [("moveleft 214748364", PLAIN), ("8", marked)], 17,
               "the cursor moved into the line")
    # Entered, the line is left as typed, unmarked.
    screen.tmux("send-keys", "Enter")
    screen.wait(lambda rows: styled_after(screen, BATCH_PROMPT)[0][:1] == [[
        ("moveleft 2147483648", PLAIN)]], "the entered line unmarked")
    screen.tmux("send-keys", "C-c")
    screen.wait(lambda rows: "Lote cancelado: nenhum comando foi executado." in rows and
                last_row(rows) == PROMPT.strip(), "the dropped batch")
    quit_screen(screen)


@check("suggestion_taken")
def suggestion_taken(program):
    """The newest earlier line of the same prompt that begins with what is typed is drawn faint
    after it, instead of the form; it goes at a key that does not match it and comes back when the
    text matches again; Alt-f takes a word of it, Right the rest, End and Ctrl-F all of it, and
    Enter runs what was taken."""
    screen = batch_screen(program)
    for line in ("create 3,0+2,2", "create 9,0+1,1"):
        screen.tmux("send-keys", "-l", line)
        screen.tmux("send-keys", "Enter")
    screen.tmux("send-keys", "Enter")
    screen.wait(lambda rows: rows.count("Retângulo criado com sucesso.") == 2 and
                last_row(rows) == PROMPT.strip(), "the first batch run")
    screen.wait_editing()
    screen.tmux("send-keys", "1", "Enter")
    screen.wait_last(BATCH_PROMPT, "the second batch")
    screen.tmux("send-keys", "-l", "create 3")
    wait_shown(screen, BATCH_PROMPT, [("create 3", PLAIN), (",0+2,2", faint)], 8, "an older line")
    type_anew(screen, "cr")
    wait_shown(screen, BATCH_PROMPT, [("cr", PLAIN), ("eate 9,0+1,1", faint)], 2, "the newest")
    screen.tmux("send-keys", "-l", "x")
    wait_shown(screen, BATCH_PROMPT, [("crx", PLAIN)], 3, "a key that does not match")
    screen.tmux("send-keys", "BSpace")
    wait_shown(screen, BATCH_PROMPT, [("cr", PLAIN), ("eate 9,0+1,1", faint)], 2, "back again")
    screen.tmux("send-keys", "M-f")
    wait_shown(screen, BATCH_PROMPT, [("create", PLAIN), (" 9,0+1,1", faint)], 6, "Alt-f")
    screen.tmux("send-keys", "Right")
    wait_shown(screen, BATCH_PROMPT, [("create 9,0+1,1", PLAIN)], 14, "Right")
    for key in ("End", "C-f"):
        type_anew(screen, "create 3")
        wait_shown(screen, BATCH_PROMPT, [("create 3", PLAIN), (",0+2,2", faint)], 8, key)
        screen.tmux("send-keys", key)
        wait_shown(screen, BATCH_PROMPT, [("create 3,0+2,2", PLAIN)], 14, key)
    screen.tmux("send-keys", "Enter", "Enter")
    screen.wait(lambda rows: "Erro: Já existe um retângulo nessas coordenadas." in rows and
                last_row(rows) == PROMPT.strip(), "the taken line run")
    quit_screen(screen)


@check("no_color")
def no_color(program):
    """The form drawn faint and a mark underlined: in colour at a terminal that has it, with
    NO_COLOR set and not empty without colour; with TERM=vt100, which has no faint text and no
    colour, the marks underlined and no form at all."""
    def shown(environment, form, mark):
        screen = batch_screen(program, environment)
        screen.tmux("send-keys", "-l", "create ")
        want = [("create ", PLAIN)] + ([("x,y+l,h", form)] if form else [])
        wait_shown(screen, BATCH_PROMPT, want, 7, f"{environment}the form")
        type_anew(screen, "craete ")
        wait_shown(screen, BATCH_PROMPT, [("craete ", mark)], 7, f"{environment}the mark")
        screen.tmux("send-keys", "C-c")
        screen.wait(lambda rows: last_row(rows) == PROMPT.strip(), "the menu's prompt")
        quit_screen(screen)
        screen.close()
    shown("", lambda a: {"faint", "colour"} <= a, lambda a: {"underline", "colour"} <= a)
    shown("NO_COLOR= ", lambda a: {"faint", "colour"} <= a, lambda a: {"underline", "colour"} <= a)
    shown("NO_COLOR=1 ", frozenset({"faint"}), frozenset({"underline"}))
    shown("TERM=vt100 ", None, frozenset({"underline"}))


if __name__ == "__main__":
    sys.exit(run(CHECKS, sys.argv))
