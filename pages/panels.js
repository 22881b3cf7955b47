/* The panels beside a drawing, each shown for one step: the code with its
 * highlighted lines (showSource; scrollSource scrolls to them again), the
 * calls running (showFrames), the variables of the running call (showVariables), the output so far
 * (showOutput), the program's end (showStatus) and the walk's stack
 * (showCells); what does not fit a panel is counted in one line
 * (showCounted). Each takes the elements it fills and the step's facts
 * from the trace, in the language given ("en" or "cs"), and returns
 * nothing but what its comment says; each writes only what differs from
 * what it shows already where that spares a layout (writeText). panelsResized(redraw) calls redraw
 * when the panels change size, and focusScrolling(root) lets a keyboard
 * scroll each panel that scrolls. */
/* global czechCount, hex */
/* exported writeText, showSource, scrollSource, showCounted, showFrames, showVariables, showOutput, showStatus, showCells,
   panelsResized, focusScrolling */
"use strict";

// node's text written where it differs: a text written anew, even the
// same, lays the page out anew.
function writeText(node, text) {
    if (node.textContent !== text)
        node.textContent = text;
}

// Shows items in list, first to last, while its panel has room: the items
// that do not fit stand as one, counted(from, to) for items from to to,
// between the first ones and the last. The count stands for two items at
// least, as it takes the room of one. Returns fits(), whether the items
// fit. The panel is measured (the page laid out) only where a count could
// stand, and fits() where the caller asks.
function showCounted(list, items, counted) {
    const panel = list.closest(".panel, .calls");
    const fits = () => !panel || panel.scrollHeight <= panel.clientHeight + 1;
    list.replaceChildren(...items);
    for (let shown = items.length - 3; shown >= 1 && !fits(); --shown)
        list.replaceChildren(...items.slice(0, shown), counted(shown, items.length - 1), items[items.length - 1]);
    return fits;
}

// The calls each list of calls shows, where fewer than three.
const shownFrames = new WeakMap();

// The calls running, innermost first, as the items of list; those that do
// not fit are counted in one item, the calls it stands for in its data:
// those between the innermost ones and main, and when one innermost call is
// left, main too.
function showFrames(list, frames, language) {
    const item = (text) => Object.assign(document.createElement("li"), {textContent: text});
    const counted = (from, to) => {
        const hidden = frames.slice(from, to);
        const line = item(language === "en"
            ? `… ${hidden.length} more calls`
            : `… ${czechCount(hidden.length, "další volání", "další volání", "dalších volání")}`);
        line.className = "more-calls";
        line.dataset.frames = JSON.stringify(hidden);
        return line;
    };
    // Fewer than three are never counted: the same stand as they are.
    const shown = JSON.stringify([frames, language]);
    if (frames.length < 3 && shownFrames.get(list) === shown)
        return;
    shownFrames.set(list, frames.length < 3 ? shown : "");
    const fits = showCounted(list, frames.map(item), counted);
    if (frames.length >= 3 && !fits())
        list.replaceChildren(item(frames[0]), counted(1, frames.length));
}

// The stack's cells, top first, as items of list, each naming its node of
// nodes (the trace's). Cells that do not fit the panel are counted in one
// item between the top ones and the bottom one, the cells it stands for in
// its data.
function showCells(list, cells, nodes, language) {
    const en = language === "en";
    const cellItem = (cell, at) => {
        const item = document.createElement("li");
        item.dataset.offset = String(cell.offset);
        item.dataset.node = String(cell.node);
        item.dataset.link = at + 1 < cells.length ? "↓ link" : "link = NULL";
        // The node's own offset, left out in the large size, where it would wrap the cell.
        const where = Object.assign(document.createElement("span"),
            {className: "node-offset", textContent: ` (${hex(nodes[cell.node].offset)})`});
        const text = document.createElement("span");
        const key = cell.node < 0 ? "" : String(nodes[cell.node].key);
        text.replaceChildren(`${hex(cell.offset)}: ${en ? "node" : "uzel"} ${key}`, where);
        item.replaceChildren(text);
        return item;
    };
    showCounted(list, cells.map(cellItem), (from, to) => {
        const hidden = cells.slice(from, to);
        const more = document.createElement("li");
        more.className = "more-cells";
        more.dataset.cells = JSON.stringify(hidden.map((cell) => [cell.offset, cell.node]));
        more.dataset.link = "↓ link";
        more.textContent = en ? `… ${hidden.length} more cells`
            : `… ${czechCount(hidden.length, "další buňka", "další buňky", "dalších buněk")}`;
        return more;
    });
}

// The variables of the function whose code is shown, in its running call,
// as the items of list, "name = value"; title names the function. They are
// derived, and stand as they are once the highlighted line has run:
// the title says both.
function showVariables(title, list, name, variables, language) {
    const en = language === "en";
    writeText(title, variables.length === 0
        ? (en ? `Variables of ${name}: none shown` : `Proměnné funkce ${name}: žádné k zobrazení`)
        : (en ? `Variables of ${name} after the highlighted line (derived):`
            : `Proměnné funkce ${name} po zvýrazněném řádku (odvozené):`));
    list.replaceChildren(...variables.map((v) => {
        const item = document.createElement("li");
        item.textContent = `${v.name} = ${v.indeterminate ? (en ? "indeterminate" : "neurčitá") : v.value}`;
        item.dataset.name = v.name;
        return item;
    }));
}

// What a program has written so far in pre, kept at its newest line.
function showOutput(pre, text) {
    writeText(pre, text);
    pre.scrollTop = pre.scrollHeight;
}

// The program's end in line, with its exit status, once it has ended; else
// nothing.
function showStatus(line, ended, status, language) {
    writeText(line, !ended ? ""
        : language === "en" ? `The program has ended: exit status ${status}.`
            : `Program skončil: návratový kód ${status}.`);
}

// A line of code as nodes that break only between its words: the spaces
// as text, each word a span kept whole; inside, each word may break too
// after ( or , and before -> (a <wbr> between its pieces).
function codeWords(text, inside) {
    const span = (piece) => Object.assign(document.createElement("span"), {className: "word", textContent: piece});
    return text.split(/(\s+)/).flatMap((part) => (/^\s*$/.test(part) ? [document.createTextNode(part)]
        : (inside ? part.split(/(?<=[(,])|(?=->)/) : [part]).flatMap((piece, at) =>
            (at > 0 ? [document.createElement("wbr"), span(piece)] : [span(piece)]))));
}

// A source line as the code panel shows it, its number first; highlighted
// (active), it wraps rather than leave its end out of view, each further
// part indented past the line's number and a little of its own
// indentation. It breaks between words.
function sourceRow(source, line, at, active) {
    const row = document.createElement("span");
    row.textContent = `${String(source.first + at).padStart(4)}  ${line}`;
    row.dataset.line = String(at);
    if (active) {
        const indent = 6 + Math.min(line.search(/\S|$/), 4) + 4;
        row.style.paddingLeft = `${indent}ch`;
        row.style.textIndent = `-${indent}ch`;
        row.replaceChildren(...codeWords(row.textContent, false));
        row.className = "active";
    }
    return row;
}

// What each code panel shows (pre: the key of showSource's arguments and
// of the room it had), and the count of the panels' changes of size.
const shownSources = new WeakMap();
let panelsResizes = 0;

// The source of one function in pre, its title in title, the given lines
// (indexes within the function) highlighted and scrolled into view inside
// pre (unless scrolled is false: the caller scrolls once the panels around
// it are filled): all of them, centred, where they fit, else the first.
// Where pre shows them already, in a room of the same size and with no
// line offered as a choice, they stand as they are: the rows made anew
// would lay the page out anew.
function showSource(title, pre, source, lines, language, scrolled = true) {
    const shown = JSON.stringify([source, lines, language, panelsResizes, document.body.className,
        window.innerWidth, window.innerHeight]);
    if (shownSources.get(pre) === shown && !pre.querySelector(".choosable")) {
        if (scrolled)
            scrollSource(pre);
        return;
    }
    shownSources.set(pre, shown);
    title.textContent = `${source.name} ${language === "en" ? "in" : "v"} ${source.file}`;
    const active = new Set(lines);
    pre.replaceChildren(...source.lines.map((line, at) => sourceRow(source, line, at, active.has(at))));
    pre.scrollLeft = 0;
    // A word wider than a highlighted line's room breaks inside, after an
    // opening parenthesis or a comma or before ->; one wider still anywhere.
    const rows = [...pre.querySelectorAll(".active")];
    for (const row of rows) {
        const wide = () => row.scrollWidth > row.clientWidth + 1;
        if (wide())
            row.replaceChildren(...codeWords(row.textContent, true));
        if (wide())
            row.replaceChildren(row.textContent);
    }
    // What the highlighted lines take beyond a row each, for the panel to
    // keep its seven lines whole beside them (--wrapped).
    const plain = pre.querySelector("span[data-line]:not(.active)");
    const extra = plain ? rows.reduce((sum, r) => sum + Math.max(0, r.offsetHeight - plain.offsetHeight), 0) : 0;
    if (pre.parentElement.style.getPropertyValue("--wrapped") !== `${extra}px`) // set anew, it lays the page out anew
        pre.parentElement.style.setProperty("--wrapped", `${extra}px`);
    if (scrolled)
        scrollSource(pre);
}

// The highlighted lines of pre scrolled into view: all of them, centred,
// where they fit, else the first; the panel's top at a line's top, so that
// no line is cut above them and as many as the room holds stand whole.
function scrollSource(pre) {
    const rows = [...pre.querySelectorAll(".active")];
    if (rows.length === 0)
        return;
    const first = rows[0];
    const last = rows[rows.length - 1];
    const span = last.offsetTop + last.offsetHeight - first.offsetTop;
    const room = pre.clientHeight - span;
    const wanted = Math.max(0, first.offsetTop - (room > 0 ? room / 2 : pre.clientHeight / 6));
    // The line's top nearest to the place wanted that keeps the highlighted
    // lines in view, where they fit.
    const keeps = (top) => room < 0 || (top <= first.offsetTop && top + pre.clientHeight >= first.offsetTop + span);
    const tops = [...pre.children].map((row) => row.offsetTop).filter(keeps);
    pre.scrollTop = tops.reduce((best, top) => (Math.abs(top - wanted) < Math.abs(best - wanted) ? top : best),
        tops.length > 0 ? tops[0] : wanted);
}

// Panels of another size (another window, About opened), a code panel or
// a question of another size among them lay the step out anew (redraw,
// once a frame): the calls that fit, where the panels scroll and where the
// code's lines wrap depend on their size.
function panelsResized(redraw) {
    let resizing = 0;
    const panels = document.querySelector(".panels, .columns");
    if (!panels || !window.ResizeObserver)
        return;
    const later = () => {
        ++panelsResizes; // the code's lines wrap anew
        window.cancelAnimationFrame(resizing);
        resizing = window.requestAnimationFrame(redraw);
    };
    const observer = new ResizeObserver(later);
    observer.observe(panels);
    // A code panel of another width wraps its lines anew; one of another
    // height only scrolls.
    const widths = new WeakMap();
    const code = new ResizeObserver((entries) => {
        const wider = entries.filter((entry) => widths.get(entry.target) !== entry.contentRect.width);
        for (const entry of entries)
            widths.set(entry.target, entry.contentRect.width);
        if (wider.length > 0)
            later();
    });
    for (const pre of panels.querySelectorAll(".source"))
        code.observe(pre);
    const question = document.getElementById("question");
    if (question)
        observer.observe(question);
}

// Each panel under root that scrolls takes the focus, so that a keyboard
// can scroll it too.
function focusScrolling(root) {
    for (const node of root.querySelectorAll("*")) {
        const style = window.getComputedStyle(node);
        if ([style.overflowX, style.overflowY].some((o) => o === "auto" || o === "scroll") && node.tabIndex < 0)
            node.tabIndex = 0;
    }
}
