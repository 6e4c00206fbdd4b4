#!/usr/bin/env python3
"""Runs the examples of one page of the documentation: each command the page shows after "$ ",
whose output (standard output and standard error together, as a terminal shows them) must be,
byte for byte, the lines the page shows below it up to the next "$ " or the example's end.

A line of three dots alone, "...", is the one elision mark: it stands for any number of whole
lines the page leaves out (none included). Every other line is compared whole, trailing spaces
too.

In Markdown an example is a fenced block whose first line starts with "$ ". In a manual page it
is a no-fill block (.nf to .fi) whose first text line does; its requests are skipped and its
escapes read as groff prints them (\\e a backslash, \\- a minus, \\(a~ an a with a tilde, ...).
A manual page must also name the project's version in its footer, hold nothing but ASCII (its
letters written as escapes) and pass mandoc's lint, style notes included; without mandoc the
lint is left out and the test reports itself skipped once the examples have passed.

The commands run with bash in an empty scratch folder in which build/program/retangulos is the
program under test, as is retangulos on PATH, so that they run as written; standard input is
empty.
Usage: docs_examples.py PROGRAM PAGE [VERSION]
"""
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

import bounded

MARK = "..."
SKIPPED = 77  # CTest's SKIP_RETURN_CODE for this test

# The groff escapes a page may use in an example, and the text each stands for.
ESCAPES = {
    "e": "\\", "-": "-", "&": "", "(aq": "'", "(dq": '"', "(ga": "`", "(ti": "~", "(ha": "^",
    "('a": "á", "(`a": "à", "(^a": "â", "(~a": "ã", "(,c": "ç", "('e": "é", "(^e": "ê",
    "('i": "í", "('o": "ó", "(^o": "ô", "(~o": "õ", "('u": "ú",
}
# An escape: a font change (\fB, \fR, ...), which prints nothing, a named character or one letter.
ESCAPE = re.compile(r"\\(f(?:\(..|\[[^]]*\]|.)|\(..|\[[^]]*\]|.)")


class Example:
    def __init__(self, line, command):
        self.line = line  # where the command stands in the page
        self.command = command
        self.expected = []


def markdown_examples(text):
    examples = []
    block = None
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("```"):
            block = [] if block is None else None
            continue
        if block is None:
            continue
        if not block and not line.startswith("$ "):
            block = False  # a fenced block that shows no command and its output
        if block is False:
            continue
        block.append(line)
        if line.startswith("$ "):
            examples.append(Example(number, line[2:]))
        else:
            examples[-1].expected.append(line)
    return examples


def groff_text(line, number):
    def replace(match):
        name = match.group(1)
        if name.startswith("f"):
            return ""
        if name not in ESCAPES:
            sys.exit(f"line {number}: the escape \\{name} is not one this test can read")
        return ESCAPES[name]

    return ESCAPE.sub(replace, line)


def manual_examples(text):
    examples = []
    filled = True
    started = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith((".", "'")):
            request = line[1:].split()[:1]
            if request == ["nf"]:
                filled, started = False, False
            elif request == ["fi"]:
                filled = True
            continue
        if filled:
            continue
        text_line = groff_text(line, number)
        if text_line.startswith("$ "):
            started = True
            examples.append(Example(number, text_line[2:]))
        elif started:
            examples[-1].expected.append(text_line)
    return examples


def pattern(expected):
    """A regular expression of the bytes the lines stand for, the mark for any whole lines."""
    parts = [rb"(?:[^\n]*\n)*?" if line == MARK else re.escape((line + "\n").encode())
             for line in expected]
    return re.compile(b"".join(parts), re.DOTALL)


def run(example):
    done = bounded.run(["bash", "-c", "exec 2>&1\n" + example.command], timeout=60)
    if done.problem:
        return None, done.problem
    return done.stdout, None


def check(examples):
    failures = 0
    for example in examples:
        output, problem = run(example)
        if problem is None and pattern(example.expected).fullmatch(output):
            continue
        failures += 1
        print(f"line {example.line}: $ {example.command}")
        if problem is not None:
            print(f"  {problem}")
            continue
        got = output.decode(errors="replace").split("\n")
        if got[-1] == "":
            got.pop()
        else:
            got[-1] += "  (no newline at the end)"
        diff = difflib.unified_diff(example.expected, got, "the page (... for lines left out)",
                                    "the program", lineterm="", n=2)
        print("\n".join(f"  {line}" for line in diff))
    return failures


def scratch_folder(program, folder):
    """Makes the program answer to the names the examples call it by."""
    for name in ("build/program/retangulos", "bin/retangulos"):
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path))
        os.symlink(os.path.abspath(program), path)
    os.environ["PATH"] = os.path.join(folder, "bin") + os.pathsep + os.environ.get("PATH", "")
    os.chdir(folder)


def manual_problems(text, version):
    problems = []
    for number, line in enumerate(text.split("\n"), 1):
        if not line.isascii():
            problems.append(f"line {number} holds a letter that is not ASCII: write it as an "
                            f"escape ({line.strip()})")
    header = [shlex.split(line) for line in text.split("\n") if line.startswith(".TH ")]
    footer = header[0][4] if header and len(header[0]) > 4 else None
    if version is not None and footer != f"retangulos {version}":
        problems.append(f"the footer names {footer!r}, not the version retangulos {version}")
    return problems


def examples_of(count):
    return f"{count} example" + ("" if count == 1 else "s")


def main():
    program, page = sys.argv[1], os.path.abspath(sys.argv[2])
    version = sys.argv[3] if len(sys.argv) > 3 else None
    with open(page, encoding="utf-8") as f:
        text = f.read()
    manual = not page.endswith(".md")
    examples = manual_examples(text) if manual else markdown_examples(text)
    if not examples:
        sys.exit(f"{page} shows no command with its output")
    with tempfile.TemporaryDirectory() as folder:
        scratch_folder(program, folder)
        failures = check(examples)
        os.chdir("/")
    problems = manual_problems(text, version) if manual else []
    for problem in problems:
        print(problem)
    if failures or problems:
        sys.exit(f"{page}: {failures} of {examples_of(len(examples))} print something else, "
                 f"{len(problems)} other problems")
    print(f"{page}: the program prints what the page shows, in {examples_of(len(examples))}")
    if manual:
        if shutil.which("mandoc") is None:
            print("mandoc is not installed: the manual page's lint is left out")
            sys.exit(SKIPPED)
        lint = subprocess.run(["mandoc", "-Tlint", page], capture_output=True, text=True,
                              check=False)
        if lint.returncode != 0 or lint.stdout or lint.stderr:
            sys.exit(f"mandoc -Tlint:\n{lint.stdout}{lint.stderr}")


if __name__ == "__main__":
    main()
