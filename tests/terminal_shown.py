#!/usr/bin/env python3
"""What the line shows as it is typed, on a real screen read back with its attributes: the rest of
a command's form and a suggestion drawn faint after the text, the marks on typed text, NO_COLOR.

Each check is run by name (CTest runs each as terminal.NAME); terminal_harness.py holds the
terminals, the waits and the runner, and each check says in its first line what it shows.

Usage: terminal_shown.py PROGRAM [CHECK...]    (every check here when none is named)
       terminal_shown.py --list                (the names of the checks here)
"""
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
from terminal_harness import (BATCH_PROMPT, PROMPT, Screen, checks_into, drawn_after, last_row,
                              program_folder, quit_screen, run)

CHECKS = {}
check = checks_into(CHECKS)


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
