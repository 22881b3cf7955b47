/* The page of a learner's run (learner/page.py writes it): each step a line
 * of the learner's code, or of the project's where the project's function
 * runs, as gdb saw it about to run. It draws the step's structure (the
 * trace's shapes: the tree from bvs or the list from L, the blocks reached
 * from nowhere apart, each node's column and row given) and, at the first
 * difference, the program's structure beside it with the nodes that differ
 * marked; beside them the panels (panels.js): the file with its line, the
 * variables as read, the calls, the output, the walk's cells, the end and
 * the blocks never released, each linked to the step that allocated it.
 * A list module's two runs are one page, a button for each (the address's
 * run=chainsplice). It stands last in the page's script and starts the
 * page (startLearnerPage): the player with setUpRun and the trace's marks.
 * It computes layout and words only; every fact is the trace's
 * (doc/trace.md, "The learner page's trace"). */
/* global startPage, writeAddress, svgElement, labelScale, showSource, scrollSource, showFrames, showOutput, showCounted,
   writeText, czechCount */
"use strict";

// A run's steps as the trace's description has them: each step an object
// (the player makes TRACE's so), each value many steps share (sharedKeys)
// put back from the run's shared values.
function learnerSteps(run) {
    if (run.stepKeys)
        run.steps = run.steps.map((row) => Object.fromEntries(run.stepKeys.map((key, at) => [key, row[at]])));
    delete run.stepKeys;
    // The calls' lists, each shared one read from the frame table once.
    const calls = new Map();
    const frames = (list) => {
        if (!calls.has(list))
            calls.set(list, list.map((at) => run.frameTable[at]));
        return calls.get(list);
    };
    for (const step of run.steps) {
        for (const key of run.sharedKeys || [])
            step[key] = run.shared[step[key]];
        if (run.frameTable)
            step.frames = frames(step.frames);
    }
    delete run.shared;
    delete run.frameTable;
    return run;
}

// The runs, by program: TRACE's (the page's own) and the others'.
const learnerRuns = {[TRACE.program]: learnerSteps(TRACE)};
for (const [name, run] of Object.entries(TRACE.others || {}))
    learnerRuns[name] = Object.assign(learnerSteps(run), {title: TRACE.title});

// What a link holds that is no drawn node: the trace's codes.
const linkNull = -1;
const linkReleased = -2;

// A node's pill, as wide as its key; a list's item, its key's part and its
// link's (linkPart); the rows of a drawing.
const learnerPill = (key) => Math.max(36, 12 * String(key).length + 12);
const linkPart = 40;
// The least size of the labels, in px, of drawings made smaller to fit.
const leastLabel = 12;
const boxWidth = (key, kind) => learnerPill(key) + (kind === "list" ? linkPart : 0);
// A node's key as drawn: the trace's shorter form where it gives one (a
// key never stored, its filling bytes), else the key.
const drawnKey = (node) => node[8] || node[1];
// (bottom: beneath the deepest row, brokenBottom where a link of it is
// broken, its mark drawn beneath the node).
const learnerRows = {top: 24, pitch: 50, apartGap: 40, bottom: 24, brokenBottom: 56};

// Where each node of a shape stands: {x, y, width, height, apartX}, the
// nodes across by their column (each as wide as its key), down by their
// row; the nodes apart after the others, beyond a gap with their label.
function shapeLayout(shape, kind) {
    const xs = new Map();
    const headless = !shape.nodes.some((node) => node[0] === shape.root);
    let right = kind === "list" ? 70 : headless ? 130 : 10;
    let apartX = -1;
    let deepest = 0;
    let widest = right;
    for (const node of shape.nodes) {
        const [block, , , , , row, apart] = node;
        const width = boxWidth(drawnKey(node), kind);
        if (apart && apartX < 0) {
            // A tree's apart beside it; a list's in the row beneath, from its start.
            right = kind === "list" ? 70 : right + learnerRows.apartGap;
            apartX = right;
        }
        xs.set(block, right + width / 2);
        // A list's item before its NULL leaves the word its room.
        right += width + (kind === "list" ? (node[3] === linkNull ? 52 : 18) : 10);
        widest = Math.max(widest, right);
        deepest = Math.max(deepest, row);
    }
    // A tree's nodes apart a little lower, beneath their label; a list's in
    // the row beneath the list.
    const lower = kind === "tree" ? 24 : 12; // the apart nodes' drop, beneath their label
    const y = (row, apart) => learnerRows.top + (apart ? lower : 0) + row * learnerRows.pitch;
    // The label of the nodes apart, about 9 units a letter, as wide as the drawing at most.
    const width = Math.max(widest + 10, 120, apartX >= 0 ? apartX + 150 : 0);
    const anyApart = apartX >= 0 ? lower : 0;
    const broken = shape.nodes.some((node) => (node[2] < linkNull || node[3] < linkNull) &&
        (node[5] === deepest || (node[6] && kind === "tree" && deepest < 2)));
    const bottom = broken ? learnerRows.brokenBottom : learnerRows.bottom;
    return {x: (block) => xs.get(block), y, width, height: learnerRows.top + deepest * learnerRows.pitch + bottom + anyApart,
        apartX};
}

// The mark of a link to no live node: a released block, or an address in
// no block, a short red stroke and its cross.
function drawBrokenLink(svg, x, y, side, code) {
    const tx = x + side * 28;
    svgElement("line", {class: "edge broken", x1: x, y1: y + 18, x2: tx, y2: y + 44}, svg);
    const cross = svgElement("text", {class: "broken-mark", x: tx, y: y + 50}, svg);
    cross.textContent = code === linkReleased ? "✗" : "?";
}

// The edges of a shape: a tree's from each node to its sons, a list's from
// L and each item to the next, each link to NULL as NULL at a list's end.
function drawLinks(svg, shape, kind, at) {
    const drawn = new Set(shape.nodes.map((node) => node[0]));
    for (const node of shape.nodes) {
        const [block, , left, right, , row, apart] = node;
        const key = drawnKey(node);
        const x = at.x(block);
        const y = at.y(row, apart);
        const sons = kind === "tree" ? [[left, -1], [right, 1]] : [[right, 1]];
        for (const [son, side] of sons) {
            const sonNode = shape.nodes.find((node) => node[0] === son);
            const end = x + boxWidth(key, kind) / 2; // a list item's right edge
            const ends = {"data-from": block, "data-to": son, "data-side": side < 0 ? "left" : "right"};
            if (drawn.has(son) && kind === "tree")
                svgElement("line", {class: "edge", x1: x, y1: y, x2: at.x(son), y2: at.y(sonNode[5], sonNode[6]), ...ends}, svg);
            else if (drawn.has(son))
                svgElement("line", {class: "edge arrow", "marker-end": "url(#arrow-head)", x1: end - linkPart / 2, y1: y, x2: at.x(son) - boxWidth(drawnKey(sonNode), kind) / 2 - 2,
                    y2: at.y(sonNode[5], sonNode[6]), ...ends}, svg);
            else if (son < linkNull)
                drawBrokenLink(svg, kind === "list" ? end - linkPart / 2 : x, y, side, son);
            else if (kind === "list")
                svgElement("text", {class: "null at-left", x: end + 6, y: y + 6}, svg).textContent = "NULL";
        }
    }
}

// The head of a list (L) or of a tree (bvs) where it is NULL or no node:
// the list's L box with its arrow; the tree's "bvs = NULL".
function drawHead(svg, shape, kind, at) {
    const first = shape.nodes.find((node) => node[0] === shape.root);
    if (kind === "list") {
        svgElement("rect", {class: "head-box", x: 6, y: learnerRows.top - 18, width: 36, height: 36}, svg);
        svgElement("text", {class: "head-label", x: 24, y: learnerRows.top + 6}, svg).textContent = "L";
        if (first)
            svgElement("line", {class: "edge arrow", "marker-end": "url(#arrow-head)", x1: 42, y1: learnerRows.top, x2: at.x(first[0]) - boxWidth(drawnKey(first), kind) / 2 - 2,
                y2: learnerRows.top}, svg);
        else
            svgElement("text", {class: "null at-left", x: 50, y: learnerRows.top + 6}, svg).textContent = headWords(shape, kind).slice(4);
    } else if (!first) {
        svgElement("text", {class: "null at-left", x: 10, y: learnerRows.top + 6}, svg).textContent = headWords(shape, kind);
    }
}

// Where the head points to no node: NULL, a released block (✗) or no
// block (?), as the links' marks say.
function headWords(shape, kind) {
    const name = kind === "tree" ? "bvs" : "L";
    return shape.root === linkNull ? `${name} = NULL` : `${name} → ${shape.root === linkReleased ? "✗" : "?"}`;
}

// A shape drawn into svg, marked: the nodes that differ (differs, labels),
// those a variable points to (pointed, blocks); apart, labelled in
// language. Returns the drawing's size in its own units.
function drawShape(svg, shape, kind, marks, language) {
    svg.replaceChildren();
    if (!shape)
        return {width: 0, height: 0};
    const at = shapeLayout(shape, kind);
    const head = svgElement("marker", {id: "arrow-head", viewBox: "0 0 10 10", refX: 9, refY: 5, markerWidth: 8,
        markerHeight: 8, orient: "auto"}, svgElement("defs", {}, svg));
    svgElement("path", {d: "M 0 0 L 10 5 L 0 10 z", fill: "#333"}, head);
    drawLinks(svg, shape, kind, at);
    drawHead(svg, shape, kind, at);
    if (at.apartX >= 0) {
        const words = language === "en" ? `not in the ${kind === "tree" ? "tree" : "list"}` : `mimo ${kind === "tree" ? "strom" : "seznam"}`;
        const highest = Math.min(...shape.nodes.filter((node) => node[6]).map((node) => at.y(node[5], true)));
        svgElement("text", {class: "apart-label", x: at.apartX, y: highest - 24}, svg).textContent = words;
    }
    for (const node of shape.nodes) {
        const [block, key, , , , row, apart, label] = node;
        const classes = ["node", apart ? "apart" : "", marks.differs.includes(label) ? "differs" : "",
            marks.pointed.includes(block) ? "pointed" : ""].filter((c) => c !== "").join(" ");
        const group = svgElement("g", {class: classes, "data-block": block, "data-key": key, "data-label": label || ""}, svg);
        const width = boxWidth(drawnKey(node), kind);
        const x = at.x(block);
        const y = at.y(row, apart);
        svgElement("rect", {x: x - width / 2, y: y - 18, width, height: 36, rx: kind === "tree" ? 18 : 3}, group);
        svgElement("text", {x: x - (kind === "list" ? linkPart / 2 : 0), y: y + 6}, group).textContent = drawnKey(node);
        if (drawnKey(node) !== key)
            svgElement("title", {}, group).textContent = key;
        if (kind === "list")
            svgElement("line", {class: "divider", x1: x + width / 2 - linkPart, y1: y - 18, x2: x + width / 2 - linkPart, y2: y + 18}, group);
    }
    return {width: at.width, height: at.height};
}

// The drawing's size: its labels as large as the code's text, times
// shrink (1: as large).
function fitShape(svg, size, shrink = 1) {
    const scale = labelScale(svg, document.getElementById("source")) * shrink;
    svg.setAttribute("viewBox", `0 0 ${size.width} ${size.height}`);
    svg.setAttribute("width", String(Math.ceil(size.width * scale)));
    svg.setAttribute("height", String(Math.ceil(size.height * scale)));
}

// Whether what svg draws (its nodes and its words) stands within the
// width of its drawing's box.
function drawnWithin(svg) {
    const right = svg.parentElement.getBoundingClientRect().right;
    return [...svg.querySelectorAll("rect, text")].every((e) => e.getBoundingClientRect().right <= right + 1);
}

// The drawings shown (sized: [[svg, size]]) made smaller, together, where
// the structures' box (or a drawing's own) cannot hold them at the text's
// size, or where they
// would make a window that does not scroll (the stage's) taller than
// itself: the largest size that fits, found by halving (the box's height
// and where the drawings wrap follow what it holds), its labels at
// leastLabel px at least.
function fitShapes(sized) {
    const box = document.querySelector(".structures");
    const page = document.documentElement;
    const stage = getComputedStyle(document.body).overflowY === "hidden";
    const fits = (shrink) => {
        for (const [svg, size] of sized)
            fitShape(svg, size, shrink);
        const across = sized.every(([svg]) => drawnWithin(svg));
        return across && box.scrollHeight <= box.clientHeight + 1 && box.scrollWidth <= box.clientWidth + 1 &&
            (!stage || page.scrollHeight <= window.innerHeight + 1);
    };
    if (fits(1))
        return;
    let [low, high] = [leastLabel / parseFloat(getComputedStyle(document.getElementById("source")).fontSize), 1];
    for (let tries = 0; tries < 7; ++tries) {
        const middle = (low + high) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle;
    }
    fits(low);
}

// What a drawing shows, for a reader of the screen.
function shapeLabel(shape, kind, language) {
    const shown = shape.nodes.filter((node) => !node[6]).map((node) => node[1]);
    const apart = shape.nodes.filter((node) => node[6]).map((node) => node[1]);
    const en = language === "en";
    const what = kind === "tree" ? (en ? "The tree" : "Strom") : (en ? "The list" : "Seznam");
    const held = shown.length === 0 ? (en ? "empty" : "prázdný") : shown.join(", ");
    const away = apart.length === 0 ? "" : en ? `; not in it: ${apart.join(", ")}` : `; mimo něj: ${apart.join(", ")}`;
    return `${what}: ${held}${away}.`;
}

// The variables of the innermost call, as read before its line runs:
// "name = words", the type in the item's title.
function showReadVariables(title, list, step, language) {
    const en = language === "en";
    writeText(title, step.variables.length === 0
        ? (en ? `Variables of ${step.function}: none in scope` : `Proměnné funkce ${step.function}: žádné v oboru`)
        : (en ? `Variables of ${step.function}, read before the highlighted line runs:`
            : `Proměnné funkce ${step.function}, přečtené před provedením zvýrazněného řádku:`));
    list.replaceChildren(...step.variables.map(([name, wordsEn, wordsCs, type]) => {
        const item = document.createElement("li");
        item.textContent = `${name} = ${en ? wordsEn : wordsCs}`;
        item.dataset.name = name;
        item.title = type;
        return item;
    }));
}

// The file a step stands in, its line highlighted; the title names it as
// the learner's or the project's, with the function that runs.
function showStepSource(trace, step, language) {
    const source = trace.sources[step.source];
    const shown = {name: step.function, file: source.name, first: 1, lines: source.lines};
    showSource(document.getElementById("source-title"), document.getElementById("source"), shown, [step.line - 1],
        language, false);
    const en = language === "en";
    writeText(document.getElementById("source-title"), source.yours
        ? (en ? `${step.function}, in your file ${source.name}` : `${step.function} ve vašem souboru ${source.name}`)
        : (en ? `The project's ${step.function}, in ${source.name}` : `${step.function} projektu, v souboru ${source.name}`));
}

// The walk's cells, top first, each naming its node by its key read at
// the step; those that do not fit counted in one (showCounted).
function showStepCells(shape, language) {
    const en = language === "en";
    // The cells the stack's room holds at least (the top one, the count and
    // the bottom one), for the stack's panel and the stage's rows.
    const stage = document.querySelector(".panels").style;
    if (stage.getPropertyValue("--cells") !== String(Math.min(3, shape.cells.length)))
        stage.setProperty("--cells", String(Math.min(3, shape.cells.length)));
    const keys = new Map(shape.nodes.map((node) => [node[0], node[1]]));
    const cell = ([block, node], at) => {
        const item = document.createElement("li");
        item.dataset.block = String(block);
        item.dataset.link = at + 1 < shape.cells.length ? "↓ link" : "link = NULL";
        const held = node >= 0 ? keys.get(node) || "?" : {[linkNull]: "NULL", [linkReleased]: "✗"}[node] || "?";
        item.textContent = en ? `the cell holding node ${held}` : `buňka s uzlem ${held}`;
        return item;
    };
    showCounted(document.getElementById("stack"), shape.cells.map(cell), (from, to) => {
        const n = to - from;
        return Object.assign(document.createElement("li"), {className: "more-cells",
            textContent: en ? `… ${n} more cells` : `… ${czechCount(n, "další buňka", "další buňky", "dalších buněk")}`});
    });
}

// The output written by the step, its newest line last; the panel holds
// four lines, or as many as are written where fewer (--output-lines).
function showStepOutput(trace, step) {
    const text = trace.output.slice(0, step.written);
    const lines = String(Math.max(1, Math.min(4, text.replace(/\n$/, "").split("\n").length)));
    const panel = document.querySelector(".terminal-panel");
    if (panel.style.getPropertyValue("--output-lines") !== lines)
        panel.style.setProperty("--output-lines", lines);
    showOutput(document.getElementById("terminal"), text);
}

// The run's end at its last step: its words, and the blocks never
// released, each with a link to the step that allocated it (the address
// of that step of this run, the preferences as they are).
function showEnd(trace, last, language) {
    showEndBlocks(trace, last, language);
    const status = document.getElementById("status");
    writeText(status, last ? trace.end[language] : "");
    // The room they take beneath the output's least lines.
    const panel = document.querySelector(".terminal-panel");
    const list = document.getElementById("unreleased");
    const end = last ? `${status.offsetHeight + list.offsetHeight}px` : "0px";
    if (panel.style.getPropertyValue("--end") !== end)
        panel.style.setProperty("--end", end);
}

// The blocks never released, at the last step.
function showEndBlocks(trace, last, language) {
    const en = language === "en";
    const list = document.getElementById("unreleased");
    if (!last || trace.unreleased.length === 0) {
        list.replaceChildren();
        return;
    }
    const head = Object.assign(document.createElement("li"), {className: "unreleased-head", textContent: en
        ? `Never released: ${trace.unreleased.length === 1 ? "one block" : `${trace.unreleased.length} blocks`}`
        : `Nikdy neuvolněno: ${czechCount(trace.unreleased.length, "blok", "bloky", "bloků")}`});
    list.replaceChildren(head, ...trace.unreleased.map((block) => {
        const item = document.createElement("li");
        const run = trace.program === TRACE.program ? "" : `run=${trace.program}`;
        const link = Object.assign(document.createElement("a"), {href: writeAddress(run, block.step, ""),
            textContent: en ? `step ${block.step + 1}` : `krok ${block.step + 1}`});
        item.append(`${block[language]}, ${en ? "allocated at" : "alokovaný v"} ${block.at}, `, link);
        return item;
    }));
}

// The first difference's words at its step (where there is none, that
// the run does what the program does, at the last), and the
// program's structure beside the learner's at its step: returns the
// drawing and its size where it is drawn ([[svg, size]]), else [].
function showDifference(trace, index, language) {
    const first = trace.first;
    const here = first !== null && index === first.step;
    const judged = document.getElementById("judged");
    const same = trace.same !== null && index === trace.steps.length - 1;
    judged.hidden = !here && !same;
    if (same) {
        writeText(document.getElementById("judged-head"), trace.same[language]);
        document.getElementById("judged-lines").replaceChildren();
    } else if (!judged.hidden) {
        const en = language === "en";
        writeText(document.getElementById("judged-head"), en && first.judged
            ? `${first.en} The judge: ${first.judged}.` : first[language]);
        // In English the judge's own words say what the lines would.
        const lines = en && first.judged ? [] : first.lines;
        document.getElementById("judged-lines").replaceChildren(...lines.map((line) =>
            Object.assign(document.createElement("li"), {textContent: line[language]})));
    }
    const theirs = document.querySelector(".structure.theirs");
    theirs.hidden = !here || !first.theirs;
    const svg = document.getElementById("theirs");
    if (theirs.hidden) {
        svg.replaceChildren();
        return [];
    }
    const size = drawShape(svg, first.theirs, trace.kind, {differs: first.differs, pointed: []}, language);
    fitShape(svg, size);
    svg.setAttribute("aria-label", shapeLabel(first.theirs, trace.kind, language));
    writeText(document.getElementById("theirs-title"), language === "en" ? `${trace.program}'s, the same moment`
        : `Program ${trace.program} v tomtéž okamžiku`);
    return [[svg, size]];
}

// The headings of the structure's panel, and the buttons of the runs and
// of the first difference, in language.
function showHeads(trace, language) {
    const en = language === "en";
    const kind = trace.kind === "tree" ? (en ? "The tree (bvs)" : "Strom (bvs)") : (en ? "The list (L)" : "Seznam (L)");
    writeText(document.getElementById("structure-title"), kind);
    writeText(document.getElementById("yours-title"), en ? `Yours, run as ${trace.program}` : `Váš, spuštěný jako ${trace.program}`);
    const button = document.getElementById("to-first");
    button.hidden = trace.first === null;
    if (trace.first !== null)
        writeText(button, en ? `First difference: step ${trace.first.step + 1}` : `První rozdíl: krok ${trace.first.step + 1}`);
    for (const run of document.querySelectorAll("#runs button"))
        run.setAttribute("aria-pressed", String(run.dataset.run === trace.program));
}

// The first difference's mark over the slider, at its step: the thumb's
// centre runs from half its width to the track's end less that.
function placeFirstMark(trace) {
    const slider = document.getElementById("slider");
    let mark = document.getElementById("first-mark");
    if (!mark) {
        mark = Object.assign(document.createElement("span"), {id: "first-mark", className: "first-mark", textContent: "▼"});
        mark.setAttribute("aria-hidden", "true");
        slider.after(mark);
    }
    mark.hidden = trace.first === null || trace.steps.length < 2;
    if (mark.hidden)
        return;
    const thumb = 16;
    const share = trace.first.step / (trace.steps.length - 1);
    const left = slider.offsetLeft + thumb / 2 + share * (slider.offsetWidth - thumb) - mark.offsetWidth / 2;
    mark.style.left = `${left}px`;
    mark.style.top = `${slider.offsetTop - mark.offsetHeight + 4}px`;
}

// The walk's stack placed for the size, as on the tree page: in the normal
// size beneath the output, in the structure's column; in the large size
// beside the code, before the calls.
function placeLearnerStack() {
    const panel = document.querySelector(".stack-panel");
    const large = document.body.classList.contains("presentation");
    const column = document.querySelector(large ? ".stage-right" : ".stage-left");
    if (panel.parentElement !== column)
        column.insertBefore(panel, large ? column.querySelector(".calls-panel") : null);
}

// The legend's entries of the marks the drawing shows at the step, the
// others left out: their room is the drawing's.
function showLegend(shape, marks) {
    const broken = (code) => code < linkNull;
    const shows = {
        pointed: marks.pointed.length > 0,
        apart: shape.nodes.some((node) => node[6]),
        differs: marks.differs.length > 0,
        plain: broken(shape.root) || shape.nodes.some((node) => broken(node[2]) || broken(node[3])),
    };
    for (const [name, shown] of Object.entries(shows)) {
        const entry = document.querySelector(`.tree-panel .legend .${name}`);
        if (entry.hidden === shown)
            entry.hidden = !shown;
    }
}

// A run's drawing and panels: returns render(step, index, language).
function setUpRun(trace) {
    const svg = document.getElementById("tree");
    const origin = document.getElementById("origin");
    const keys = trace.keys.join(" ");
    origin.dataset.en = `The run of ${TRACE.file} as ${trace.program}, over the keys ${keys}. The blocks' addresses are those of the judge's build, in which each block stands on pages of its own.`;
    origin.dataset.cs = `Běh souboru ${TRACE.file} jako ${trace.program} nad klíči ${keys}. Adresy bloků jsou adresy v sestavení soudce, kde každý blok leží na vlastních stránkách paměti.`;
    return (step, index, language) => {
        const shape = trace.shapes[step.shape];
        const last = index === trace.steps.length - 1;
        const here = trace.first !== null && index === trace.first.step;
        showHeads(trace, language);
        placeLearnerStack();
        placeFirstMark(trace);
        showStepSource(trace, step, language);
        showReadVariables(document.getElementById("variables-title"), document.getElementById("variables"), step, language);
        showStepCells(shape, language);
        showFrames(document.getElementById("frames"), [...step.frames, `main  (${trace.program})`], language);
        showEnd(trace, last, language);
        showStepOutput(trace, step);
        const theirs = showDifference(trace, index, language);
        const marks = {differs: here ? trace.first.differs : [], pointed: step.pointed};
        showLegend(shape, marks);
        const size = drawShape(svg, shape, trace.kind, marks, language);
        fitShape(svg, size);
        fitShapes([[svg, size], ...theirs]);
        // The cells and the calls counted again in the room the drawing left.
        showStepCells(shape, language);
        showFrames(document.getElementById("frames"), [...step.frames, `main  (${trace.program})`], language);
        svg.setAttribute("aria-label", shapeLabel(shape, trace.kind, language));
        scrollSource(document.getElementById("source"));
        const terminal = document.getElementById("terminal");
        terminal.scrollTop = terminal.scrollHeight;
    };
}

// The buttons of a list module's two runs, each showing its run from the
// step shown (the address's run=NAME; the first run's is the page's own).
function startRuns(page) {
    const runs = document.getElementById("runs");
    if (TRACE.runs.length < 2)
        return;
    runs.hidden = false;
    runs.setAttribute("aria-label", "runs");
    const show = (name, step) => {
        if (learnerRuns[name] && page.trace() !== learnerRuns[name])
            page.load(learnerRuns[name], name === TRACE.program ? "" : `run=${name}`, step, false);
    };
    runs.replaceChildren(...TRACE.runs.map((name) => {
        const button = Object.assign(document.createElement("button"), {type: "button", textContent: name});
        button.dataset.run = name;
        button.addEventListener("click", () => show(name, 0));
        return button;
    }));
    page.onRun((run, step) => {
        const name = run.replace(/^run=/, "");
        if (learnerRuns[name])
            page.load(learnerRuns[name], run, step, true);
    });
}

function startLearnerPage() {
    document.body.classList.add("learner-page");
    const page = startPage(setUpRun, (trace) => trace.marks);
    startRuns(page);
    // No questions on this page: the predict mode's controls stand aside.
    document.body.classList.remove("predicting");
    for (const id of ["predict", "predict-level"])
        document.getElementById(id).hidden = true;
    document.getElementById("to-first").addEventListener("click", () => {
        const first = page.trace().first;
        if (first !== null)
            page.go(first.step);
    });
    window.addEventListener("resize", () => page.redraw());
}

startLearnerPage();
