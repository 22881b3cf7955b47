/* The module's unpacker, which pack.py puts after the packed glue
 * (pageModuleGlue: Emscripten's glue, gzip-compressed in base64, whose
 * factory is makeUnpackedPageModule) and the packed module (pageModuleWasm,
 * which live.js compiles). makePageModule(settings) is the factory as the
 * page's script calls it: the first call unpacks the glue and runs it as a
 * script of the page, and each call returns the promise of an instance, as
 * Emscripten's factory does. */
/* exported makePageModule */
/* global pageModuleGlue, makeUnpackedPageModule */
"use strict";

let unpackedGlue = null;
function makePageModule(settings) {
    if (unpackedGlue === null) {
        const packed = Uint8Array.from(atob(pageModuleGlue), (c) => c.charCodeAt(0));
        const text = new Blob([packed]).stream().pipeThrough(new window.DecompressionStream("gzip"));
        unpackedGlue = new Response(text).text().then((glue) => {
            const script = document.createElement("script");
            script.textContent = glue;
            document.head.append(script);
            return makeUnpackedPageModule;
        });
    }
    return unpackedGlue.then((make) => make(settings));
}
