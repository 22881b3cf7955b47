"""A program run by a test, bounded: what it writes is read up to a most, it
runs at most so many seconds, and it is ended with the test however that
ends.

run_bounded(command, seconds, most, **popen) runs command with standard
input closed and standard error joined to its output, and returns its
status and at most most + 1 bytes of what it wrote; past seconds it is
killed and the test fails (AssertionError)."""
import os
import select
import subprocess
import time


def run_bounded(command, seconds, most, **popen):
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, **popen)
    said = bytearray()
    deadline = time.monotonic() + seconds
    try:
        while len(said) <= most:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError('%s ran past %d s' % (os.path.basename(command[2]
                                     if len(command) > 2 else command[0]), seconds))
            ready, _, _ = select.select([child.stdout], [], [], left)
            if not ready:
                continue
            data = os.read(child.stdout.fileno(), 65536)
            if not data:
                break
            said += data
        status = child.wait(timeout=max(deadline - time.monotonic(), 1))
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
        child.stdout.close()
    return status, bytes(said)
