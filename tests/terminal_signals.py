#!/usr/bin/env python3
"""Ctrl-C and the signals: Ctrl-C at the menu, in a batch, in a paste and in a pasted run, while
the output is held up and where the terminal edits the line itself; SIGINT sent from outside;
SIGTERM with the terminal given back.

Each check is run by name (CTest runs each as terminal.NAME); terminal_harness.py holds the
terminals, the waits and the runner, and each check says in its first line what it shows.

Usage: terminal_signals.py PROGRAM [CHECK...]    (every check here when none is named)
       terminal_signals.py --list                (the names of the checks here)
"""
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time

sys.dont_write_bytecode = True  # nothing is written into the source tree
from terminal_harness import (BATCH_PROMPT, DEADLINE_SECONDS, PASTED_BATCH, PASTED_BATCH_LINE,
                              PASTED_LINES, PASTE_OFF, PASTE_START, PROMPT, Terminal, bytes_written,
                              checks_into, empty_world, last_switch, leave, local_modes, messages,
                              need_proc, paste, run, shown_view, type_while_pasted_run,
                              wait_blocked_writing, wait_reading_keys, wait_until, waits_for_input)

CHECKS = {}
check = checks_into(CHECKS)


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
    need_proc("status", "the signals sent to a process")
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



@check("interrupt_signal_in_pasted_batch")
def interrupt_signal_in_pasted_batch(program):
    """kill -INT while the lines of a long pasted batch are taken, sent once while the output is
    held up and once while it flows, does what Ctrl-C does there: the batch and the rest of the
    paste are dropped at once, none of the batch runs, the batch pasted after it makes nothing
    and no pasted line is taken as an answer at the menu."""
    t = Terminal(program)
    pid = t.process.pid
    t.expect(PROMPT)
    for held_up in (True, False):
        t.type("1\r")
        t.expect(BATCH_PROMPT)
        start = t.mark
        t.type(paste(PASTED_BATCH + "\r1\rcreate 40,0+2,2\r\r"))
        if held_up:
            t.wait_for(lambda: not t.unsent, "the paste to reach the terminal")
            wait_blocked_writing(t)
        else:
            t.wait_for(lambda: len(re.findall(PASTED_BATCH_LINE, t.text()[start:], re.M)) > 20,
                       "the pasted lines to be taken")
        os.kill(pid, signal.SIGINT)
        how = "at a held-up write" if held_up else "while the output flows"
        shown = wait_reading_keys(t, start, f"kill -INT in a pasted batch {how}")
        ran = {text: shown.count(text) for text in ("Lote cancelado", "Gravidade aplicada.",
                                                    "Opcao invalida!", "Retângulo criado")}
        assert ran == {"Lote cancelado": 1, "Gravidade aplicada.": 0, "Opcao invalida!": 0,
                       "Retângulo criado": 0}, \
            f"kill -INT {how} in a pasted batch gave {ran}, after " \
            f"{len(re.findall(PASTED_BATCH_LINE, shown, re.M))} of its {PASTED_LINES} lines"
        t.mark = len(t.text()) - len(PROMPT)
        made = empty_world(t)
        assert not made, f"after kill -INT {how} in a pasted batch the world holds {made}"
    leave(t)

if __name__ == "__main__":
    sys.exit(run(CHECKS, sys.argv))
