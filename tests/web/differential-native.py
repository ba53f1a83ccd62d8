#!/usr/bin/env python3
"""The other side of the differential run: the native program, each input
in both presentations.

    differential-native.py INPUTS JOBS PROGRAM [ARGUMENT...]

Prints per input and presentation the same lines as differential-wasm.mjs.
On the terminal presentation standard output is a pseudo-terminal in raw
mode, so the bytes read from it are the program's own."""
import base64
import hashlib
import multiprocessing
import os
import sys
import tempfile
import tty


# The program writes no NUL.
END_MARK = b"\0end of the run\0"


def run(command, input_bytes, terminal, work):
    paths = [os.path.join(work, name) for name in ("in", "out", "err")]
    with open(paths[0], "wb") as f:
        f.write(input_bytes)
    actions = [(os.POSIX_SPAWN_OPEN, 0, paths[0], os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, paths[2], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)]
    if terminal:
        master, slave = os.openpty()
        tty.setraw(slave)
        actions += [(os.POSIX_SPAWN_DUP2, slave, 1), (os.POSIX_SPAWN_CLOSE, master), (os.POSIX_SPAWN_CLOSE, slave)]
    else:
        actions.append((os.POSIX_SPAWN_OPEN, 1, paths[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600))
    pid = os.posix_spawn(command[0], command, {}, file_actions=actions)
    _, wait_status = os.waitpid(pid, 0)
    if terminal:
        # Reading the master until the slave's last close can end early:
        # Linux may report the hang-up before the last bytes are passed on.
        # The slave stays open here instead and a mark follows the program's
        # output, which fits in the terminal's buffer while it runs.
        os.write(slave, END_MARK)
        stdout = b""
        while not stdout.endswith(END_MARK):
            stdout += os.read(master, 65536)
        stdout = stdout[:-len(END_MARK)]
        os.close(slave)
        os.close(master)
    else:
        with open(paths[1], "rb") as f:
            stdout = f.read()
    with open(paths[2], "rb") as f:
        stderr = f.read()
    status = os.waitstatus_to_exitcode(wait_status)
    return f"{'terminal' if terminal else 'file'} {hashlib.sha1(stdout).hexdigest()} " \
           f"{hashlib.sha1(stderr).hexdigest()} {status}"


inputs = []


def slice_lines(job):
    command, first, last = job
    with tempfile.TemporaryDirectory(prefix="quentravolis-native-") as work:
        return [run(command, base64.b64decode(line), terminal, work)
                for line in inputs[first:last] for terminal in (True, False)]


def main():
    inputs_path, jobs, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    with open(inputs_path) as f:
        inputs.extend(f.read().removesuffix("\n").split("\n"))
    step = -(-len(inputs) // (jobs * 8))
    slices = [(command, first, first + step) for first in range(0, len(inputs), step)]
    with multiprocessing.Pool(jobs) as pool:
        for lines in pool.imap(slice_lines, slices):
            sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
