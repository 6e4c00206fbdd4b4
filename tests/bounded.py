"""Runs a program under bounds, so that a test fails fast when the program runs away: a time
limit, and a cap on what it may write to standard output and standard error, read through
pipes. The program is killed at either bound."""
import subprocess
import threading
import time

OUTPUT_CAP = 16 << 20  # bytes, on each of standard output and standard error


class Result:
    def __init__(self, returncode, stdout, stderr, problem):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        self.problem = problem  # None, or why the program was stopped


def run(command, input_bytes=b"", timeout=20, cap=OUTPUT_CAP):
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    problem = []
    chunks = {"stdout": [], "stderr": []}

    def drain(name, pipe):
        total = 0
        while True:
            data = pipe.read1(65536)
            if not data:
                return
            total += len(data)
            if total > cap:
                problem.append(f"wrote more than {cap} bytes to {name}")
                process.kill()
                return
            chunks[name].append(data)

    def feed():
        try:
            process.stdin.write(input_bytes)
            process.stdin.close()
        except (BrokenPipeError, ValueError):
            pass

    threads = [threading.Thread(target=drain, args=("stdout", process.stdout)),
               threading.Thread(target=drain, args=("stderr", process.stderr)),
               threading.Thread(target=feed)]
    for thread in threads:
        thread.start()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        problem.append(f"still running after {timeout} s")
        process.kill()
        process.wait()
    for thread in threads:
        thread.join()
    return Result(process.returncode, b"".join(chunks["stdout"]), b"".join(chunks["stderr"]),
                  problem[0] if problem else None)
