#!/usr/bin/env python3
"""Job control: Ctrl-Z and fg at either prompt and in a pasted run, bg, stops and continues from
outside, Ctrl-\ under a shell and a wrapper, kill of a stopped program.

Each check is run by name (CTest runs each as terminal.NAME); terminal_harness.py holds the
terminals, the waits and the runner, and each check says in its first line what it shows.

Usage: terminal_jobs.py PROGRAM [CHECK...]    (every check here when none is named)
       terminal_jobs.py --list                (the names of the checks here)
"""
import os
import re
import select
import signal
import sys
import tempfile
import termios
import time

sys.dont_write_bytecode = True  # nothing is written into the source tree
from terminal_harness import (BATCH_PROMPT, DEADLINE_SECONDS, LEFT, PASTED_BATCH, PASTED_BATCH_LINE,
                              PASTED_LINES, PASTE_OFF, PASTE_ON, PROMPT, SHELL_PROMPT, Terminal,
                              blocked_writing, checks_into, command_line, expect_sane_modes,
                              last_switch, leave, local_modes, paste, process_state, program_under,
                              run, shell_terminal, start_under_shell, type_while_pasted_run,
                              wait_editor_modes, wait_reading_keys, wait_until, waits_for_input)

CHECKS = {}
check = checks_into(CHECKS)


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


def expect_paste_off_before(raw, end, start=0):
    """The program turned bracketed paste on after start, to edit, and off again before end."""
    switched = last_switch(raw[start:end])
    assert switched == PASTE_OFF, \
        f"the last paste mode switch before {raw[end:end + 20]!r} is {switched!r}, not off"
    assert PASTE_ON in raw[start:end], f"bracketed paste was never on before {raw[end:end + 20]!r}"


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


def wait_seen_stopped(t, pid):
    """Waits until the program, continued in the background, has stopped again and the shell has
    seen it stop (jobs says so). bash's fg continues only a job it has seen stopped, and the kernel
    shows a process stopped a moment before it tells the parent: a fg typed in that moment gives
    the terminal to a program that stays stopped."""
    t.wait_for(lambda: process_state(pid) == "T", "the program to stop again in the background")
    until = time.monotonic() + DEADLINE_SECONDS
    while True:
        start = t.mark
        t.type("jobs\r")
        t.expect("jobs\n")
        shown = t.expect(SHELL_PROMPT)[start:]
        if "Stopped" in shown:
            return
        assert time.monotonic() < until, \
            f"waited {DEADLINE_SECONDS} s for the shell to see the program stopped: {shown!r}"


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
        wait_seen_stopped(t, pid)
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


if __name__ == "__main__":
    sys.exit(run(CHECKS, sys.argv))
