#!/usr/bin/env python3
"""The line drawn for the terminal's width on a real screen (tmux): after a resize while stopped
and while editing, wide letters, narrowed and widened, a wrapped line under TERM=vt100.

Each check is run by name (CTest runs each as terminal.NAME); terminal_harness.py holds the
terminals, the waits and the runner, and each check says in its first line what it shows.

Usage: terminal_drawing.py PROGRAM [CHECK...]    (every check here when none is named)
       terminal_drawing.py --list                (the names of the checks here)
"""
import os
import sys
import unicodedata

sys.dont_write_bytecode = True  # nothing is written into the source tree
from terminal_harness import (BATCH_PROMPT, PROMPT, SHELL_PROMPT, Screen, bytes_written,
                              checks_into, drawn_after, last_row, program_folder, quit_screen, run,
                              wait_drawn, wait_until, waits_for_input)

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


if __name__ == "__main__":
    sys.exit(run(CHECKS, sys.argv))
