#!/usr/bin/python3
"""pack.py GLUE WASM UNPACKER OUT: the pages' module as one script a page
carries: Emscripten's glue (GLUE, whose factory is makeUnpackedPageModule)
and the WebAssembly module (WASM), each gzip-compressed in base64, as
pageModuleGlue and pageModuleWasm, then the unpacker (UNPACKER), whose
makePageModule runs the glue once unpacked; the page's script decompresses
and compiles the module (live.js). Compressed, the glue takes a third of
its bytes."""
import base64
import gzip
import sys

glue_path, wasm_path, unpacker_path, out_path = sys.argv[1:5]


def packed(data):
    return base64.b64encode(gzip.compress(data, 9, mtime=0)).decode("ascii")


with open(glue_path, "rb") as glue_file:
    glue = packed(glue_file.read().rstrip() + b"\n")
with open(wasm_path, "rb") as wasm_file:
    wasm = packed(wasm_file.read())
with open(unpacker_path, encoding="utf-8") as unpacker_file:
    unpacker = unpacker_file.read()
with open(out_path, "w", encoding="utf-8") as out:
    out.write(f"const pageModuleGlue = \"{glue}\";\nconst pageModuleWasm = \"{wasm}\";\n{unpacker}")
