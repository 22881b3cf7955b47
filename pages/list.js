/* The list page's drawing: for each program the list as its items stand,
 * linked from L, the position (L or an item's link) that the running call
 * works on and the item it looks at, the new item from its allocation on,
 * the pointer just stored; beside each the panels (panels.js): the source
 * line of the function that runs, the calls running and the lines vypis
 * has written. It stands last in the list page's script and starts the
 * page (startListPage): the player with setUpList and listMarks, the
 * predict mode with the list's questions (list-questions.js), and, with
 * the module, the typed keys. */
/* global labelScale, startPredict, startPage, startLive, showPlatform, browserPlatformCs, czechCount, svgElement,
   showSource, showFrames, showVariables, showOutput, showStatus, hex, kamenicky, listQuestions, choiceLetter */
"use strict";

// The rows of a column's drawing: the first row of the list's, the
// distance from one row of items to the next, and how far below the last
// a new item not yet in the list stands (lower under a list over rows, its
// arrow running between them).
const listRows = {row: 26, pitch: 64, aside: 62, asideUnderRows: 64};
// The least scale of a list that wraps, its labels at 12 px: a list of 20
// stands whole in the normal size, smaller, over rows of the column's width.
const listLeastLabel = 12;

// Whether a column draws its new item aside, below the list.
const freshAside = (fresh) => fresh.offset >= 0 && !fresh.linked && !fresh.refused;
// The two programs, a column each.
const listPrograms = ["chainplace", "chainsplice"];

// Where the runs shown were made, and what of them is the platform's.
function listOrigin(trace, language) {
    const en = language === "en";
    const browser = trace.inBrowser;
    const keys = trace.keys.join(" ");
    const bytes = en ? `${trace.pointer} bytes` : czechCount(trace.pointer, "bajt", "bajty", "bajtů");
    if (trace.program && !browser)
        return en ? `These are chainplace's and chainsplice's own runs, recorded by chainplace_recorded and chainsplice_recorded where this page was made (${trace.platform}): their allocations, their order and their offsets (from each run's lowest item) are the programs', and the output is their standard output, byte for byte.`
            : `Toto jsou vlastní běhy programů chainplace a chainsplice, zaznamenané sestaveními chainplace_recorded a chainsplice_recorded tam, kde byla tato stránka vytvořena (${trace.platform}): jejich alokace, jejich pořadí a posuny (od nejnižšího prvku každého běhu) patří programům a výstup je jejich standardní výstup, bajt po bajtu.`;
    if (trace.program)
        return en ? `These are chainplace's and chainsplice's own main, compiled to ${trace.platform} and run in this browser, recorded as their recorded builds record them: the offsets are from the browser's heap, where a pointer has ${bytes}, so sizes and offsets differ from the runs recorded where the page was made (${TRACE.platform}).`
            : `Toto jsou vlastní funkce main programů chainplace a chainsplice, přeložené do ${browserPlatformCs} a spuštěné v tomto prohlížeči, zaznamenané tak, jak je zaznamenávají jejich nahrávací sestavení: posuny jsou z haldy prohlížeče, kde má ukazatel ${bytes}, takže se velikosti a posuny liší od běhů zaznamenaných tam, kde byla stránka vytvořena (${TRACE.platform}).`;
    if (!browser)
        return en ? `This is the list module, built for each strategy and run by list_page over the keys ${keys}, with the programs' steps, where this page was made (${trace.platform}): the offsets (from each run's lowest item) are those of a fresh heap, which the recorder lays out as a simple malloc lays out a new process's, the same at every run of these keys.`
            : `Toto je modul seznamu, sestavený pro každou strategii a spuštěný nástrojem list_page nad klíči ${keys}, s kroky programů, tam, kde byla tato stránka vytvořena (${trace.platform}): posuny (od nejnižšího prvku každého běhu) jsou posuny v nové haldě, kterou záznam rozvrhuje tak, jak jednoduchý malloc rozvrhuje haldu nového procesu, při každém běhu těchto klíčů tytéž.`;
    return en ? `This is the list module, built for each strategy and run over the keys ${keys} by list_page's own code, compiled to ${trace.platform} and run in this browser: the steps are those the tool makes where the page was made, and the offsets those of a fresh heap laid out as the tool lays it out, but where a pointer has ${bytes}, so sizes and offsets differ from those of ${TRACE.platform}.`
        : `Toto je modul seznamu, sestavený pro každou strategii a spuštěný nad klíči ${keys} vlastním kódem nástroje list_page, přeloženým do ${browserPlatformCs} a spuštěným v tomto prohlížeči: kroky jsou tytéž, jaké nástroj dělá tam, kde byla stránka vytvořena, a posuny jsou posuny v nové haldě rozvržené jako u nástroje, ale kde má ukazatel ${bytes}, takže se velikosti a posuny liší od těch na ${TRACE.platform}.`;
}

// Where a trace's items are drawn, perRow of them in a row: {keyWidth,
// itemX(i), itemY(i), across, rows, aside(count), height(count, fresh),
// width}, a key box as wide as the widest key, the items spaced by it, the
// rows below one another; the last link's NULL above it in one row, at its
// right over rows (above it runs the arrow from the row before); a new item
// aside below the last row of count items, the height as many rows.
function listLayout(trace, perRow = Infinity, room = 0) {
    const longest = Math.max(2, ...trace.keys.map((key) => String(key).length));
    const keyWidth = Math.max(40, 12 * longest + 14);
    const gap = 14;
    const pitch = keyWidth + 26 + gap;
    const count = Math.max(1, trace.keys.length);
    const across = Math.max(1, Math.min(count, perRow));
    const rows = Math.ceil(count / across);
    const itemX = (i) => 56 + (i % across) * pitch;
    const itemY = (i) => listRows.row + Math.floor(i / across) * listRows.pitch;
    const lastY = (count) => itemY(Math.max(0, count - 1));
    const aside = (count) => lastY(count) + (rows > 1 ? listRows.asideUnderRows : listRows.aside);
    const width = 56 + across * pitch - gap + (rows > 1 ? 50 : 10);
    // A new item beside the last row where the room has it, its offset at
    // its left, its NULL at its right; else below.
    // (Over rows, past the last link's NULL at its right.)
    const besideX = (count) => itemX(Math.max(0, count - 1)) + (count > 0 ? pitch : 0) + 56 + (rows > 1 ? 40 : 0);
    const beside = (count) => besideX(count) + keyWidth + 26 + 50 <= room;
    const height = (count, fresh) => (fresh && !beside(count) ? aside(count) + 40 : lastY(count) + (fresh ? 68 : 58));
    return {keyWidth, itemX, itemY, across, rows, lastY, aside, beside, besideX, height, room,
        width: (count, fresh) => (fresh && beside(count) ? Math.max(width, besideX(count) + keyWidth + 26 + 50) : width)};
}

// How many items a row of the drawing holds in room px at scale.
function listAcross(trace, room, scale) {
    const {keyWidth} = listLayout(trace, 1);
    const width = listLayout(trace, 1).width(0, false);
    const across = Math.max(1, Math.floor((room / scale - width) / (keyWidth + 40)) + 1);
    // Over rows, the last link's NULL at its right takes room of its own.
    return across >= trace.keys.length ? across : Math.max(1, Math.floor((room / scale - width - 40) / (keyWidth + 40)) + 1);
}

// The room a column's drawing has, in px: the drawing's track where the
// column's own grid sizes the drawing to it, else the column's width less
// the new item's note beside it; the whole width where the note stands
// beneath it (a narrow screen's one column).
function listRoom(panel) {
    const style = getComputedStyle(panel);
    if (style.display === "grid" && style.gridTemplateAreas !== "none")
        return parseFloat(style.gridTemplateColumns);
    const width = panel.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    if (style.display !== "grid")
        return width;
    return width - (parseFloat(style.columnGap) || 0)
        - (parseFloat(getComputedStyle(panel.querySelector(".fresh")).minWidth) || 0);
}

// The layout and scale of the drawings at the room of a column: in one row
// at the labels' size where it fits, else over rows; over more than two
// rows, smaller, its labels at 12 px at least, as few rows as that gives.
function fitListLayout(trace, room, full, least) {
    const across = listAcross(trace, room, full);
    if (Math.ceil(trace.keys.length / across) <= 2 || least >= full)
        return {at: listLayout(trace, across, room / full), scale: full};
    const two = listLayout(trace, Math.ceil(trace.keys.length / 2)).width(0, false);
    const scale = Math.max(least, Math.min(full, room / two));
    return {at: listLayout(trace, listAcross(trace, room, scale), room / scale), scale};
}

// An arrow from (x1, y1) to (x2, y2) with the column's arrowhead.
function listArrow(svg, program, x1, y1, x2, y2) {
    return svgElement("line", {x1, y1, x2, y2, class: "arrow", "marker-end": `url(#head-${program})`}, svg);
}

// An arrow along path d with the column's arrowhead.
function listPath(svg, program, d) {
    return svgElement("path", {d, class: "arrow", fill: "none", "marker-end": `url(#head-${program})`}, svg);
}

// A mark at (x, y), of class, saying text: NULL, or ? for a link the code
// has not set yet.
function listMark(svg, x, y, kind) {
    svgElement("text", {x, y, class: kind}, svg).textContent = kind.startsWith("null") ? "NULL" : "?";
}

// The classes of a box at position (0 for L, i + 1 for item i's link):
// the position worked on, the pointer just stored.
function boxClass(column, position, extra) {
    const classes = ["box", extra];
    if (column.position === position)
        classes.push("position");
    if (column.stored === position)
        classes.push("stored");
    return classes.filter(Boolean).join(" ");
}

// The column's arrowhead and L, with its arrow to the first item or NULL.
function drawListHead(svg, program, column, at) {
    const {row} = listRows;
    const marker = svgElement("marker", {id: `head-${program}`, viewBox: "0 0 10 10", refX: 9, refY: 5,
        markerWidth: 7, markerHeight: 7, orient: "auto-start-reverse"}, svgElement("defs", {}, svg));
    svgElement("path", {d: "M 0 0 L 10 5 L 0 10 z", class: "head"}, marker);
    svgElement("rect", {x: 10, y: row, width: 34, height: 34, class: boxClass(column, 0, ""), "data-position": 0}, svg);
    svgElement("text", {x: 27, y: row - 6, class: "label"}, svg).textContent = "L";
    if (column.items.length === 0)
        listMark(svg, 27, row + 52, "null");
    else
        listArrow(svg, program, 27, row + 17, at.itemX(0) - 2, row + 17);
}

// The items of the list, each with its key (? for the new one's not set
// yet), its link and its offset.
function drawListItems(svg, program, column, at) {
    const {keyWidth} = at;
    column.items.forEach((item, i) => {
        const x = at.itemX(i);
        const row = at.itemY(i);
        const fresh = item.offset === column.fresh.offset;
        const classes = ["item"];
        if (fresh)
            classes.push("new");
        if (column.looked === i)
            classes.push("looked");
        const group = svgElement("g", {class: classes.join(" "), "data-offset": item.offset}, svg);
        svgElement("rect", {x, y: row, width: keyWidth, height: 34, class: "box"}, group);
        svgElement("text", {x: x + keyWidth / 2, y: row + 22, class: "key"}, group).textContent =
            fresh && !column.fresh.keySet ? "?" : String(item.key);
        svgElement("rect", {x: x + keyWidth, y: row, width: 26, height: 34, class: boxClass(column, i + 1, "link"),
            "data-position": i + 1}, group);
        svgElement("text", {x: x + (keyWidth + 26) / 2, y: row + 52, class: "address"}, group).textContent =
            hex(item.offset);
        if (i + 1 < column.items.length && at.itemY(i + 1) === row)
            listArrow(group, program, x + keyWidth + 13, row + 17, at.itemX(i + 1) - 2, row + 17);
        else if (i + 1 < column.items.length)
            // To the next row: from the link's right, down between the rows and back to its start.
            listPath(group, program, `M ${x + keyWidth + 26} ${row + 17} h 7 V ${row + 60} H 46 V ${at.itemY(i + 1) + 17} `
                + `H ${at.itemX(i + 1) - 2}`);
        else if (at.rows > 1)
            listMark(group, x + keyWidth + 30, row + 22, `${fresh && column.fresh.link === -2 ? "unset" : "null"} at-right`);
        else
            listMark(group, x + keyWidth + 13, row - 6, fresh && column.fresh.link === -2 ? "unset" : "null");
    });
}

// A new item not yet in the list, below it, with its link once set.
function drawFreshItem(svg, program, column, at) {
    const fresh = column.fresh;
    if (!freshAside(fresh))
        return;
    const {keyWidth} = at;
    const count = column.items.length;
    const beside = at.beside(count);
    const aside = beside ? at.lastY(count) : at.aside(count);
    const x = beside ? at.besideX(count) : at.itemX(0) + 10;
    const group = svgElement("g", {class: "item new unlinked", "data-offset": fresh.offset}, svg);
    svgElement("rect", {x, y: aside, width: keyWidth, height: 34, class: "box"}, group);
    svgElement("text", {x: x + keyWidth / 2, y: aside + 22, class: "key"}, group).textContent =
        fresh.keySet ? String(fresh.key) : "?";
    svgElement("rect", {x: x + keyWidth, y: aside, width: 26, height: 34, class: "box link"}, group);
    // Its offset at its left, under L, and its NULL at its right.
    svgElement("text", {x: x - 4, y: aside + 22, class: "address at-left"}, group).textContent = hex(fresh.offset);
    const target = column.items.findIndex((item) => item.offset === fresh.link);
    if (target >= 0)
        freshArrow(group, program, at, {x: x + keyWidth + 13, y: aside, beside, count}, target);
    else if (fresh.link === -1)
        listMark(group, x + keyWidth + 52, aside + 22, "null");
}

// The new item's link to the item target: from below it where the new
// item stands below the list, to the target's bottom, straight where the
// target is in the last row, else along the left and between the rows;
// from beside the last row, between it and the row below.
function freshArrow(group, program, at, from, target) {
    const [toX, toY] = [at.itemX(target) + at.keyWidth / 2, at.itemY(target) + 36];
    const inLast = at.itemY(target) === at.lastY(from.count);
    if (from.beside && inLast)
        listPath(group, program, `M ${from.x} ${from.y + 34} V ${from.y + 60} H ${toX} V ${toY}`);
    else if (from.beside)
        listPath(group, program, `M ${from.x} ${from.y + 34} V ${from.y + 60} H 48 V ${toY + 24} H ${toX} V ${toY}`);
    else if (inLast)
        listArrow(group, program, from.x, from.y, toX, toY);
    else
        listPath(group, program, `M ${from.x} ${from.y} V ${from.y - 4} H 48 V ${toY + 24} H ${toX} V ${toY}`);
}


// The predict mode's marks in program's drawing: each position of
// positions (0 L, i the link of the i-th item) lettered on its box, from
// left to right as the list runs, without the letters of skipped, in the
// box's group so that it stands over the arrow leaving the box; none
// given, taken away. choose(id) answers, from the letter or the box.
function markListPositions(program, positions, choose, skipped) {
    const svg = document.querySelector(`[data-program="${program}"] svg.list`);
    for (const old of document.querySelectorAll("svg.list .target"))
        old.remove();
    for (const box of document.querySelectorAll("svg.list .box.choosable")) {
        box.classList.remove("choosable");
        box.onclick = null;
    }
    positions.forEach((position, letter) => {
        const box = svg.querySelector(`rect[data-position="${position}"]`);
        const [x, y] = ["x", "y"].map((name) => Number(box.getAttribute(name)));
        const [cx, cy] = [x + Number(box.getAttribute("width")) / 2, y + Number(box.getAttribute("height")) / 2];
        const target = svgElement("g", {class: "target", "aria-hidden": "true", "data-choice": String(position)},
            box.parentNode);
        svgElement("circle", {cx, cy, r: 11}, target);
        svgElement("text", {x: cx, y: cy + 6}, target).textContent = choiceLetter(letter, skipped);
        target.addEventListener("click", () => choose(String(position)));
        box.classList.add("choosable");
        box.onclick = () => choose(String(position));
    });
}

// What a column's drawing shows, for a reader of the screen.
function listLabel(program, column, language) {
    const keys = column.items.map((item) =>
        item.offset === column.fresh.offset && !column.fresh.keySet ? "?" : item.key).join(", ");
    return language === "en" ? `${program}'s list: ${keys || "empty"}.`
        : `Seznam programu ${program}: ${keys || "prázdný"}.`;
}

// The note on the new item, fresh: refused, allocated and not yet in the
// list, or in it; a field is shown from the step that stores it on.
function freshNote(fresh, language) {
    const en = language === "en";
    const link = fresh.link === -2 ? (en ? "not set yet" : "zatím nenastaven")
        : fresh.link === -1 ? "NULL" : hex(fresh.link);
    const key = fresh.keySet ? `${fresh.key} ` : "";
    const itsKey = fresh.keySet ? "" : (en ? "; its key: not set yet" : "; jeho klíč: zatím nenastaven");
    if (fresh.refused)
        return en ? "The new item's allocation is refused: the list stays as it was."
            : "Alokace nového prvku je odmítnuta: seznam zůstává, jak byl.";
    if (fresh.offset < 0)
        return "";
    if (!fresh.linked)
        return en ? `New item ${key}at ${hex(fresh.offset)}, allocated, not yet in the list${itsKey}; its link: ${link}.`
            : `Nový prvek ${key}na ${hex(fresh.offset)}, alokovaný, ještě mimo seznam${itsKey}; jeho ukazatel link: ${link}.`;
    return en ? `The new item ${key}(${hex(fresh.offset)}) is in the list${itsKey}.`
        : `Nový prvek ${key}(${hex(fresh.offset)}) je v seznamu${itsKey}.`;
}

// A column's words and panels: the note on the new item, the caption and
// the note of its step, its variables, its end and its output.
function showColumnPanels(panel, trace, program, column, language) {
    const en = language === "en";
    const note = panel.querySelector(".fresh");
    const fresh = column.fresh;
    note.textContent = freshNote(fresh, language);
    note.dataset.keySet = String(fresh.keySet);
    note.dataset.allocated = String(fresh.offset >= 0 ? 1 : 0);
    note.dataset.linked = String(fresh.linked);
    note.dataset.refused = String(fresh.refused);
    panel.querySelector(".said").textContent = en ? column.en : column.cs;
    panel.querySelector(".derived").textContent = en ? column.noteEn : column.noteCs;
    showVariables(panel.querySelector(".variables-title"), panel.querySelector(".variables"),
        trace.functions[column.function].name, column.variables, language);
    // The status first: its line takes room from the output, kept at its newest line.
    showStatus(panel.querySelector(".status"), column.frames.length === 0, trace.status[program], language);
    const written = trace.output[program].slice(0, column.written);
    showOutput(panel.querySelector(".terminal"), written);
    // The output's least room: its four newest lines, or as many as it has.
    panel.style.setProperty("--output-lines", String(Math.max(1, Math.min(4, written.split("\n").filter(Boolean).length))));
}

// A program's column at a step: its drawing and its panels but the code
// and the calls.
function drawColumn(panel, trace, {at, scale}, program, column, language) {
    const svg = panel.querySelector("svg");
    svg.replaceChildren();
    const aside = freshAside(column.fresh);
    const height = at.height(column.items.length, aside);
    const width = at.width(column.items.length, aside);
    svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
    drawListHead(svg, program, column, at);
    drawListItems(svg, program, column, at);
    drawFreshItem(svg, program, column, at);
    svg.setAttribute("width", String(Math.ceil(width * scale)));
    svg.setAttribute("height", String(Math.ceil(height * scale)));
    svg.setAttribute("aria-label", listLabel(program, column, language));
    showColumnPanels(panel, trace, program, column, language);
}

// A line of code as a statement: without its comment, its braces and a
// leading else, its spaces closed up ("" for a line of braces only).
const statementOf = (line) => line.replace(/\/\/.*$/, "").replace(/[{}]/g, " ").replace(/^\s*else\b/, "")
    .replace(/\s+/g, " ").trim();

// The statements in which the programs differ, computed from the sources of
// the functions each runs in the trace (the functions its steps show): for
// each program, by function index, the indexes of the lines whose statement
// the other program's functions do not have.
function differingLines(trace) {
    const runs = (program) => new Set(trace.steps.map((step) => step[program].function));
    const statements = (program) => new Set([...runs(program)].flatMap((at) => trace.functions[at].lines.map(statementOf)));
    const differing = {};
    for (const program of listPrograms) {
        const others = statements(listPrograms.find((other) => other !== program));
        differing[program] = new Map([...runs(program)].map((at) => [at, new Set(trace.functions[at].lines
            .map((line, index) => [statementOf(line), index])
            .filter(([statement]) => statement !== "" && !others.has(statement)).map(([, index]) => index))]));
    }
    return differing;
}

// The code panel's lines that the other program does not have, marked.
function markDiffering(pre, lines) {
    for (const row of pre.querySelectorAll("span[data-line]"))
        row.classList.toggle("differs", lines.has(Number(row.dataset.line)));
}

// The item a column's step is about: the one looked at, the one whose
// link was stored or is worked on, the new one.
function listAbout(column) {
    return [column.looked, column.stored - 1, column.position - 1,
        column.items.findIndex((item) => item.offset === column.fresh.offset)].find((i) => i >= 0);
}

// A trace's columns, and the page's words of its origin. Returns
// render(step, index, language).
function setUpList(trace) {
    let fit = {at: listLayout(trace), scale: 1};
    const differing = differingLines(trace);
    const origin = document.getElementById("origin");
    origin.dataset.en = listOrigin(trace, "en") + kamenicky.en;
    origin.dataset.cs = listOrigin(trace, "cs") + kamenicky.cs;
    if (typeof showPlatform === "function") // a page with the module (live.js)
        showPlatform(trace);
    const panelOf = (program) => document.querySelector(`[data-program="${program}"]`);
    // The layout for the room of the column shown, from the labels drawn.
    const fitted = () => {
        const panel = listPrograms.map(panelOf).find((shown) => shown.getClientRects().length > 0);
        if (!panel)
            return fit;
        const code = panel.querySelector(".source");
        const full = labelScale(panel.querySelector("svg"), code);
        return fitListLayout(trace, listRoom(panel), full, listLeastLabel * full / parseFloat(getComputedStyle(code).fontSize));
    };
    return (step, index, language) => {
        const drawBoth = () => {
            for (const program of listPrograms)
                drawColumn(panelOf(program), trace, fit, program, step[program], language);
        };
        drawBoth();
        const now = fitted();
        if (now.scale !== fit.scale || now.at.across !== fit.at.across || Math.abs(now.at.room - fit.at.room) > 0.5) {
            fit = now;
            drawBoth();
        }
        const {at} = fit;
        // The columns share their rows, so one column's texts resize the
        // other's panels: the scrolling, and the calls that fit, are set
        // once both are drawn.
        for (const program of listPrograms) {
            const panel = panelOf(program);
            showSource(panel.querySelector(".source-title"), panel.querySelector(".source"),
                trace.functions[step[program].function], step[program].lines, language);
            markDiffering(panel.querySelector(".source"), differing[program].get(step[program].function));
            showFrames(panel.querySelector(".frames"), step[program].frames, language);
            const terminal = panel.querySelector(".terminal");
            terminal.scrollTop = terminal.scrollHeight;
        }
        // Both lists scroll alike, so that they stay aligned, kept at the
        // item either step is about.
        const focus = Math.max(0, ...listPrograms.map((program) => listAbout(step[program])).filter((i) => i >= 0));
        for (const program of listPrograms) {
            const drawing = panelOf(program).querySelector(".drawing");
            drawing.scrollLeft = Math.max(0, at.itemX(focus) * fit.scale - drawing.clientWidth / 3);
        }
    };
}

// Where the phases of the runs begin: the start, each insertion, the
// release and the end.
function listMarks(trace) {
    const marks = [];
    trace.steps.forEach((step, index) => {
        if (index > 0 && step.segment === trace.steps[index - 1].segment)
            return;
        const key = trace.keys[step.segment - 1];
        if (step.segment === 0)
            marks.push({step: index, en: "start", cs: "začátek"});
        else if (step.segment <= trace.keys.length)
            marks.push({step: index, en: `insert ${key}`, cs: `vložení ${key}`});
        else
            marks.push({step: index, en: "the release and the end", cs: "uvolnění a konec"});
    });
    return marks;
}

// The list page started: the player, the button that shows the other
// program where the large size shows one at a time, the predict mode and,
// in a page with the module, the typed keys.
function startListPage() {
    // Shows a program's column, where the large size shows one at a time,
    // drawn anew: a column drawn while hidden is drawn to its room.
    const columns = document.querySelector(".columns");
    const showProgram = (program) => {
        if (columns.dataset.shown !== program) {
            columns.dataset.shown = program;
            page.redraw();
        }
    };
    document.getElementById("other-program").addEventListener("click", () =>
        showProgram(columns.dataset.shown === "chainplace" ? "chainsplice" : "chainplace"));
    document.body.classList.add("list-page");
    const page = startPage(setUpList, listMarks);
    startPredict(page, (trace, hard) => listQuestions(trace, hard, showProgram, markListPositions));
    if (typeof startLive === "function")
        // The list's programs draw no keys (tool.drawnKeys): the page's random keys are its own choice.
        startLive(page, {tool: TRACE.tool, drawn: TRACE.tool.drawnKeys || {least: 0, greatest: 99}, own: TRACE.keys,
            refused: TRACE.refusedInsertion.chainplace === TRACE.refusedInsertion.chainsplice
                ? TRACE.refusedInsertion.chainplace : 0});
}

startListPage();
