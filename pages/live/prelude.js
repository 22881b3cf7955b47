/* The module's prelude: every byte its code writes to standard output and
 * to standard error is kept, as a byte, for the page's script to read (the
 * programs write Kamenický, which a text decoder would garble): in
 * Module.written and Module.errors, each {bytes, length}, the bytes in a
 * buffer that grows. Emscripten puts it at the start of its glue, where
 * Module and FS are the instance's. */
/* global Module, FS */
"use strict";
const keptBytes = () => ({bytes: new Uint8Array(1 << 16), length: 0});
const keep = (kept, bytes) => {
    if (kept.length + bytes.length > kept.bytes.length) {
        const more = new Uint8Array(Math.max(2 * kept.bytes.length, kept.length + bytes.length));
        more.set(kept.bytes.subarray(0, kept.length));
        kept.bytes = more;
    }
    kept.bytes.set(bytes, kept.length);
    kept.length += bytes.length;
};
Module.written = keptBytes();
Module.errors = keptBytes();
// Emscripten's devices for them hand on a byte at a time; once the runtime
// is up, the streams take each write whole.
Module.stdout = (byte) => keep(Module.written, [byte & 255]);
Module.stderr = (byte) => keep(Module.errors, [byte & 255]);
const keepWhole = (fd, kept) => {
    const stream = FS.getStream(fd);
    stream.stream_ops = Object.assign({}, stream.stream_ops, {
        write: (_, buffer, offset, length) => {
            keep(kept, buffer.subarray(offset, offset + length));
            return length;
        },
    });
};
Module.onRuntimeInitialized = () => {
    keepWhole(1, Module.written);
    keepWhole(2, Module.errors);
};
