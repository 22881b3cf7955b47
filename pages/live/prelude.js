/* The module's prelude: every byte its code writes to standard output and
 * to standard error is kept, as a byte, for the page's script to read (the
 * programs write Kamenický, which a text decoder would garble): in
 * Module.written and Module.errors, each {bytes, length}, the bytes in a
 * buffer that grows. Emscripten puts it at the start of its glue, where
 * Module is the instance's. */
/* global Module */
"use strict";
const keptBytes = () => ({bytes: new Uint8Array(1 << 16), length: 0});
const keepByte = (kept, byte) => {
    if (kept.length === kept.bytes.length) {
        const more = new Uint8Array(2 * kept.bytes.length);
        more.set(kept.bytes);
        kept.bytes = more;
    }
    kept.bytes[kept.length++] = byte;
};
Module.written = keptBytes();
Module.errors = keptBytes();
Module.stdout = (byte) => keepByte(Module.written, byte & 255);
Module.stderr = (byte) => keepByte(Module.errors, byte & 255);
