#!/usr/bin/env python3
"""Writes the fuzz target's first inputs into a folder: the recorded builds'
real runs, whole and with each kind of allocation refused, as the target
reads them (page_tools_fuzz.cpp).

usage: make_corpus.py FOLDER TREEPRINT_RECORDED CHAINPLACE_RECORDED CHAINSPLICE_RECORDED
"""

import os
import subprocess
import sys
import tempfile


def recording(program, refuse=None):
    """The recording of one run of a recorded build."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "run.rec")
        env = dict(os.environ, RECORDING=path)
        if refuse:
            env["RECORDING_REFUSE"] = refuse
        subprocess.run([program], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=10, check=False)
        with open(path, "rb") as f:
            return f.read()


def main():
    folder, tree, place, splice = sys.argv[1:5]
    os.makedirs(folder, exist_ok=True)
    inputs = {}
    for refuse in (None, "node:1", "node:5", "cell:1", "cell:10"):
        inputs["tree-%s" % (refuse or "own").replace(":", "")] = b"\0" + recording(tree, refuse)
    for refuse in (None, "item:1", "item:4"):
        first = recording(place, refuse)
        second = recording(splice, refuse)
        name = "list-%s" % (refuse or "own").replace(":", "")
        inputs[name] = b"\1" + len(first).to_bytes(4, "little") + first + second
    for name, data in inputs.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
