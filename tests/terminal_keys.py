#!/usr/bin/env python3
"""What the keys do to the line: whole sessions, the histories and Tab, every editing key of the
table, what a terminal sends on its own, the menu's keys, the C locale and an unknown TERM.

Each check is run by name (CTest runs each as terminal.NAME); terminal_harness.py holds the
terminals, the waits and the runner, and each check says in its first line what it shows.

Usage: terminal_keys.py PROGRAM [CHECK...]    (every check here when none is named)
       terminal_keys.py --list                (the names of the checks here)
"""
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
from terminal_harness import (BATCH_PROMPT, DOWN, LEFT, OUTPUT_CAP, PROMPT, Screen, Terminal, UP,
                              checks_into, last_row, leave, local_modes, messages, program_folder,
                              quit_screen, run, shown_view)

CHECKS = {}
check = checks_into(CHECKS)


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


@check("c1_controls")
def c1_controls(program):
    """An 8-bit CSI (U+009B) is dropped with its parameters and final byte, as ESC [ is; so are an
    8-bit OSC and DCS with their strings, and a C1 control alone."""
    expect_lines_left(program, [("ab\u009b2Jc", "abc"), ("ab\u009b?64;1;2cc", "abc"),
                                ("ab\u009d0;title\x07c", "abc"),
                                ("ab\u0090>|XTerm(388)\x1b\\c", "abc"), ("ab\u0085c", "abc")])



@check("ctrl_l_clears_screen")
def ctrl_l_clears_screen(program):
    """On a real screen, Ctrl-L at either prompt clears the screen and draws the prompt and the
    line on its top row, the cursor where it was in the line; the line is edited on, and Enter
    runs it."""
    screen = Screen(80, 25, program_folder(program))
    screen.start(program)
    for answer, shown in (("", PROMPT + "123"), ("1", "craete")):
        if answer:
            screen.tmux("send-keys", answer, "Enter")
            screen.wait_last(BATCH_PROMPT, "the batch prompt")
        screen.tmux("send-keys", "-l", shown.removeprefix(PROMPT))
        screen.tmux("send-keys", "Left", "Left", "Left", "C-l")
        screen.wait(lambda rows: [row for row in rows if row] == [shown] and
                    screen.cursor() == (len(shown) - 3, 0), f"Ctrl-L: only {shown!r}, on top")
        screen.tmux("send-keys", "-l", "X")
        edited = shown[:-3] + "X" + shown[-3:]
        screen.wait(lambda rows: [row for row in rows if row] == [edited] and
                    screen.cursor() == (len(edited) - 3, 0), f"X typed after Ctrl-L: {edited!r}")
        screen.tmux("send-keys", "Enter")
        if not answer:
            screen.wait(lambda rows: "Opcao invalida!" in rows, "1X23 refused")
            screen.wait_last(PROMPT.strip(), "the menu's prompt")
    screen.tmux("send-keys", "Enter")
    screen.wait(lambda rows: "Comando desconhecido: craXete" in rows and
                last_row(rows) == PROMPT.strip(), "the batch run")
    quit_screen(screen)

if __name__ == "__main__":
    sys.exit(run(CHECKS, sys.argv))
