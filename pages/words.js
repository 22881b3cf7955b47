/* The words every module shares: the Czech plural, an offset as the pages
 * write it, the code page of the programs' Czech and the platform of the
 * pages' module in Czech.
 * Takes nothing; exposes czechPlural, czechCount, hex, kamenicky and
 * browserPlatformCs. It stands first in a page's script. */
/* exported czechPlural, czechCount, hex, kamenicky, browserPlatformCs */
"use strict";

// The Czech word for a count: one for 1, few for 2 to 4, many for the rest
// (0 and 5 on), as a noun (buňka, buňky, buněk) or a verb agrees with it.
const czechPlural = (n, one, few, many) => (n === 1 ? one : n >= 2 && n <= 4 ? few : many);

// A count with its Czech noun: 1 buňka, 2–4 buňky, 5 buněk.
const czechCount = (n, one, few, many) => `${n} ${czechPlural(n, one, few, many)}`;

// An offset as the pages write it: +0x2a0.
const hex = (offset) => `+0x${offset.toString(16)}`;

// The platform of the pages' module (pages/live, live.js) as Czech says
// "compiled to" it; its traces name it in English.
const browserPlatformCs = "32bitového WebAssembly";

// What the output and the code's strings are: the programs write Czech in
// the Kamenický code page.
const kamenicky = {
    en: " The programs write Czech in the Kamenický code page: the output panel shows the letters its bytes stand for, and a string's escapes in the code are those bytes (\\xA0 is á, \\x98 is ý, \\x88 is ě).",
    cs: " Programy píší česky v kódování Kamenických: panel výstupu ukazuje písmena, která jeho bajty znamenají, a únikové sekvence v řetězcích kódu jsou právě tyto bajty (\\xA0 je á, \\x98 je ý, \\x88 je ě).",
};
