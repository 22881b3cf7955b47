/* The module's prelude: every byte its code writes to standard output and
 * to standard error is kept, as a byte, for the page's script to read (the
 * programs write Kamenický, which a text decoder would garble). Emscripten
 * puts it at the start of its glue, where Module is the instance's. */
/* global Module */
"use strict";
Module.written = [];
Module.errors = [];
Module.stdout = (byte) => Module.written.push(byte & 255);
Module.stderr = (byte) => Module.errors.push(byte & 255);
