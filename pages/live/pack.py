#!/usr/bin/python3
"""pack.py GLUE WASM OUT: the pages' module as one script a page carries:
Emscripten's glue (GLUE, which defines makePageModule) as it is, and the
WebAssembly module (WASM), gzip-compressed in base64, as pageModuleWasm,
which the page's script decompresses and compiles (live.js)."""
import base64
import gzip
import sys

glue_path, wasm_path, out_path = sys.argv[1:4]
with open(glue_path, encoding="utf-8") as glue_file:
    glue = glue_file.read()
with open(wasm_path, "rb") as wasm_file:
    wasm = base64.b64encode(gzip.compress(wasm_file.read(), 9, mtime=0)).decode("ascii")
with open(out_path, "w", encoding="utf-8") as out:
    out.write(f"{glue.rstrip()}\nconst pageModuleWasm = \"{wasm}\";\n")
