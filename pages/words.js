/* The words every module shares: the Czech plural, an offset as the pages
 * write it, input quoted in a message, the code page of the programs' Czech
 * and the platform of the pages' module in Czech.
 * Takes nothing; exposes czechPlural, czechCount, hex, quotedInput,
 * kamenicky and browserPlatformCs. It stands first in a page's script. */
/* exported czechPlural, czechCount, hex, quotedInput, kamenicky, browserPlatformCs */
"use strict";

// The Czech word for a count: one for 1, few for 2 to 4, many for the rest
// (0 and 5 on), as a noun (buňka, buňky, buněk) or a verb agrees with it.
const czechPlural = (n, one, few, many) => (n === 1 ? one : n >= 2 && n <= 4 ? few : many);

// A count with its Czech noun: 1 buňka, 2–4 buňky, 5 buněk.
const czechCount = (n, one, few, many) => `${n} ${czechPlural(n, one, few, many)}`;

// An offset as the pages write it: +0x2a0.
const hex = (offset) => `+0x${offset.toString(16)}`;

// The most characters of the input a message quotes.
const quotedMost = 60;

// The characters above ASCII that are controls, show nothing, or look like a
// plain space though they are none: the ranges the tools' messages escape
// too (record/quoted.cpp), with the noncharacters of every plane.
const invisibleRanges = [
    [0x0080, 0x00A0], [0x00AD, 0x00AD], [0x034F, 0x034F], [0x061C, 0x061C], [0x115F, 0x1160],
    [0x17B4, 0x17B5], [0x180B, 0x180F], [0x2000, 0x200F], [0x2028, 0x202F], [0x205F, 0x206F],
    [0x3000, 0x3000], [0x3164, 0x3164], [0xFE00, 0xFE0F], [0xFEFF, 0xFEFF], [0xFFA0, 0xFFA0],
    [0xFFF0, 0xFFFB], [0xFDD0, 0xFDEF], [0x1D173, 0x1D17A], [0xE0000, 0xE0FFF], [0xD800, 0xDFFF],
];
const invisible = (code) => (code & 0xFFFE) === 0xFFFE ||
    invisibleRanges.some(([first, last]) => code >= first && code <= last);

// One character as a message shows it: a control of ASCII as \x1b, the
// backslash as \\, an invisible character as U+200B (a lone surrogate too),
// any other as it is.
function shownCharacter(character) {
    const code = character.codePointAt(0);
    if (code < 0x20 || code === 0x7F)
        return `\\x${code.toString(16).padStart(2, "0")}`;
    if (character === "\\")
        return "\\\\";
    if (code >= 0x80 && invisible(code))
        return `U+${code.toString(16).toUpperCase().padStart(4, "0")}`;
    return character;
}

// Input quoted in a message of language ("en": “…”, "cs": „…“), so that it
// stays short and shows what was typed: each character as shownCharacter
// shows it; a text of more than quotedMost characters by its first and its
// last quotedMost / 2, with "…" between them outside the quotes.
function quotedInput(text, language) {
    const [open, close] = language === "cs" ? ["„", "“"] : ["“", "”"];
    const characters = Array.from(text);
    const shown = (part) => part.map(shownCharacter).join("");
    if (characters.length <= quotedMost)
        return `${open}${shown(characters)}${close}`;
    const half = quotedMost / 2;
    return `${open}${shown(characters.slice(0, half))}${close}…${open}${shown(characters.slice(-half))}${close}`;
}

// The platform of the pages' module (pages/live, live.js) as Czech says
// "compiled to" it; its traces name it in English.
const browserPlatformCs = "32bitového WebAssembly";

// What the output and the code's strings are: the programs write Czech in
// the Kamenický code page.
const kamenicky = {
    en: " The programs write Czech in the Kamenický code page: the output panel shows the letters its bytes stand for, and a string's escapes in the code are those bytes (\\xA0 is á, \\x98 is ý, \\x88 is ě).",
    cs: " Programy píší česky v kódování Kamenických: panel výstupu ukazuje písmena, která jeho bajty znamenají, a únikové sekvence v řetězcích kódu jsou právě tyto bajty (\\xA0 je á, \\x98 je ý, \\x88 je ě).",
};
