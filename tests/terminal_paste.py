#!/usr/bin/env python3
"""Bracketed paste: on while a line is read and off for every output, a paste taken as text and
read whole, an end marker late or never come, a Ctrl-D in a pasted run, the modes kept between
pasted lines.

Each check is run by name (CTest runs each as terminal.NAME); terminal_harness.py holds the
terminals, the waits and the runner, and each check says in its first line what it shows.

Usage: terminal_paste.py PROGRAM [CHECK...]    (every check here when none is named)
       terminal_paste.py --list                (the names of the checks here)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing is written into the source tree
from terminal_harness import (BATCH_PROMPT, DEADLINE_SECONDS, LEFT, PASTE_END, PASTE_OFF, PASTE_ON,
                              PASTE_START, PROMPT, Skipped, Terminal, checks_into, last_switch,
                              leave, messages, paste, run, shown_view, wait_blocked_writing,
                              wait_reading_keys, wait_until)

CHECKS = {}
check = checks_into(CHECKS)


def expect_output_paste_off(raw, text):
    """Each time text was written after bracketed paste was first turned on, paste was off."""
    first_on = raw.find(PASTE_ON)
    assert first_on >= 0, "bracketed paste was never turned on"
    found = raw.find(text.encode(), first_on)
    assert found >= 0, f"{text!r} was not written after bracketed paste was first on"
    while found >= 0:
        assert last_switch(raw[:found]) == PASTE_OFF, f"{text!r} was written with paste on"
        found = raw.find(text.encode(), found + 1)


PASTED_TAB = "cre\tx 1,1+2,2"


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


# How long the program waits, in a paste, for more before it takes the paste as ended without its
# end marker (docs/input.md).
PASTE_QUIET_SECONDS = 1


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


if __name__ == "__main__":
    sys.exit(run(CHECKS, sys.argv))
