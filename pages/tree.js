/* The tree page's drawing: the tree drawn from the recorded nodes (across
 * by the order of the listing, down by the depth), and for each step the
 * nodes linked so far, the node being inserted and the path compared, the
 * walk's current node, the nodes of the open calls and the stack's cells;
 * beside it the panels (panels.js): the stack, the calls running, the
 * output so far and the source line of the function that runs. It stands
 * last in the tree page's script and starts the page (startTreePage): the
 * player with setUpTree and treeMarks, the predict mode with the tree's
 * questions (tree-questions.js), and, with the module, the typed keys.
 * Each node's rank, depth and parent are the trace's (nodes[]). */
/* global labelScale, startPredict, startPage, startLive, showPlatform, browserPlatformCs, svgElement, showSource, scrollSource,
   showCells, showFrames, showVariables, showStatus, writeText, czechCount, kamenicky, choiceLetter,
   treeQuestions */
"use strict";

// Where the run shown was made, and what of it is the platform's.
function treeOrigin(trace, language) {
    const en = language === "en";
    const browser = trace.inBrowser;
    if (trace.program === "treeprint" && !browser)
        return en ? `This is treeprint's own run, recorded by treeprint_recorded where this page was made (${trace.platform}): its allocations, their order and their offsets (from its lowest block) are the program's, and the output is its standard output, byte for byte.`
            : `Toto je vlastní běh programu treeprint, zaznamenaný sestavením treeprint_recorded tam, kde byla tato stránka vytvořena (${trace.platform}): jeho alokace, jejich pořadí a posuny (od jeho nejnižšího bloku) patří programu a výstup je jeho standardní výstup, bajt po bajtu.`;
    if (trace.program === "treeprint")
        return en ? `This is treeprint's own main, compiled to ${trace.platform} and run in this browser, recorded as treeprint_recorded records it: its keys come from the browser build's rand, its offsets from the browser's heap, where a pointer has ${trace.pointer} bytes; so its keys, sizes and offsets differ from the run recorded where the page was made (${TRACE.platform}).`
            : `Toto je vlastní funkce main programu treeprint, přeložená do ${browserPlatformCs} a spuštěná v tomto prohlížeči, zaznamenaná tak, jak zaznamenává treeprint_recorded: jeho klíče dává rand sestavení pro prohlížeč, jeho posuny halda prohlížeče, kde má ukazatel ${czechCount(trace.pointer, "bajt", "bajty", "bajtů")}; proto se jeho klíče, velikosti a posuny liší od běhu zaznamenaného tam, kde byla stránka vytvořena (${TRACE.platform}).`;
    if (!browser)
        return en ? `These are the tree's modules run by tree_page over the keys ${trace.keys.join(" ")}, with treeprint's steps, where this page was made (${trace.platform}): the offsets (from the lowest block) are those of a fresh heap, which the recorder lays out as a simple malloc lays out a new process's, the same at every run of these keys.`
            : `Toto jsou moduly stromu spuštěné nástrojem tree_page nad klíči ${trace.keys.join(" ")}, s kroky programu treeprint, tam, kde byla tato stránka vytvořena (${trace.platform}): posuny (od nejnižšího bloku) jsou posuny v nové haldě, kterou záznam rozvrhuje tak, jak jednoduchý malloc rozvrhuje haldu nového procesu, při každém běhu těchto klíčů tytéž.`;
    return en ? `These are the tree's modules run over the keys ${trace.keys.join(" ")} by tree_page's own code, compiled to ${trace.platform} and run in this browser: the steps are those the tool makes where the page was made, and the offsets those of a fresh heap laid out as the tool lays it out, but where a pointer has ${trace.pointer} bytes, so sizes and offsets differ from those of ${TRACE.platform}.`
        : `Toto jsou moduly stromu spuštěné nad klíči ${trace.keys.join(" ")} vlastním kódem nástroje tree_page, přeloženým do ${browserPlatformCs} a spuštěným v tomto prohlížeči: kroky jsou tytéž, jaké nástroj dělá tam, kde byla stránka vytvořena, a posuny jsou posuny v nové haldě rozvržené jako u nástroje, ale kde má ukazatel ${czechCount(trace.pointer, "bajt", "bajty", "bajtů")}, takže se velikosti a posuny liší od těch na ${TRACE.platform}.`;
}

// What a refused push is: made on purpose, and how.
function treeRefusal(trace, language) {
    const n = trace.refusedPush;
    if (!(n > 0))
        return "";
    let how = [`tree_page was asked for it (${trace.tool.option}=${n})`,
        `o to byl požádán nástroj tree_page (${trace.tool.option}=${n})`];
    if (trace.inBrowser)
        how = ["the form above asked for it", "vyžádal si ho formulář nahoře"];
    else if (trace.program === "treeprint") {
        const asked = `${trace.tool.refuseVariable}=${trace.tool.refuseKind}:${n}`;
        how = [`the recording asked for it (${asked})`, `vyžádal si ho záznam (${asked})`];
    }
    return language === "en"
        ? ` The walk's push ${n} is refused on purpose: ${how[0]}. malloc returns NULL for its cell, as it would if the heap were full, and the program takes the path it has for that; every allocation before it the program made itself.`
        : ` Push č. ${n} průchodu je odmítnut záměrně: ${how[1]}. malloc pro jeho buňku vrátí NULL, jako kdyby byla halda plná, a program se vydá cestou, kterou má pro tento případ; všechny alokace před ním provedl program sám.`;
}

// The least size of a big tree's labels, in px, drawn smaller to fit.
const leastLabel = 12;

// A node's pill: as wide as its key.
const pillOf = (key) => Math.max(36, 12 * String(key).length + 12);

// The widest pill in each node's subtree (sub) and beneath it (below).
function subtreeWidths(nodes, pills) {
    const sub = [];
    const below = [];
    const visit = (node) => {
        if (node < 0)
            return 0;
        below[node] = Math.max(visit(nodes[node].left), visit(nodes[node].right));
        sub[node] = Math.max(below[node], pills[node]);
        return sub[node];
    };
    nodes.forEach((node, index) => {
        if (node.parent < 0)
            visit(index);
    });
    return {sub: (node) => (node < 0 ? 0 : sub[node]), below: (node) => (node < 0 ? 0 : below[node])};
}

// Each node's x, across by its in-order rank, each node as wide as its key.
// In columns each node has a column of its own, and the place beneath a
// node, where a new node waits while compared with it (placeOf), clears the
// row beneath: as wide as the widest node that may wait there beside the
// node's son on that side. Packed (a big tree), only the nodes of one row
// keep apart, a node at least step to the right of the one before it in
// order, and a new node waits in a row of its own above the tree.
function treeColumns(nodes, pills, packed) {
    const gap = packed ? 6 : 10;
    const step = 14;
    const widths = subtreeWidths(nodes, pills);
    const order = nodes.map((node, index) => index).sort((a, b) => nodes[a].rank - nodes[b].rank);
    const right = []; // each row's right edge so far
    const edge = (row) => (row in right ? right[row] : -Infinity);
    const xs = [];
    let last = null;
    let widest = 0;
    for (const index of order) {
        const {depth, left, right: son} = nodes[index];
        const w = pills[index];
        const waitLeft = packed ? 0 : Math.max(widths.below(left), widths.sub(son));
        const waitRight = packed ? 0 : Math.max(widths.sub(left), widths.below(son));
        const waiting = packed ? widths.sub(index) : Math.max(waitLeft, waitRight);
        let x = 10 + Math.max(w, waiting) / 2;
        if (last !== null)
            x = Math.max(x, packed ? xs[last] + step : xs[last] + (pills[last] + w) / 2 + gap);
        x = Math.max(x, edge(depth) + gap + w / 2);
        if (waitLeft > 0)
            x = Math.max(x, edge(depth + 1) + gap + waitLeft / 2);
        xs[index] = x;
        right[depth] = x + w / 2;
        if (waitRight > 0)
            right[depth + 1] = Math.max(edge(depth + 1), x + waitRight / 2);
        widest = Math.max(widest, right[depth], edge(depth + 1), x + waiting / 2);
        last = index;
    }
    return {xs, width: widest + 10};
}

// Where each node is drawn: {x(node), y(node), pill(node), column, level,
// width, height(targets), margin(targets), viewBox(targets), packed}, the
// height, margin and view box with a question's targets drawn or not. A
// tree of more nodes than a stage's width holds in columns at the text's
// size is packed (treeColumns).
function treeLayout(trace) {
    const nodes = trace.nodes;
    const deepest = Math.max(0, ...nodes.map((node) => node.depth));
    const pills = nodes.map((node) => pillOf(node.key));
    const packed = nodes.length > 16;
    const {xs, width} = treeColumns(nodes, pills, packed);
    const level = 52;
    // Above the root, the room of the mark over a node the step is about
    // (▼, at 24 px at most); packed, a row for the new node waiting, which
    // takes no mark.
    const top = packed ? 34 + level : 42;
    // Beneath the deepest row and beside the outermost nodes, room for a
    // question's targets while they are drawn.
    const height = (targets) => top + deepest * level + (targets ? 56 : 24);
    const margin = (targets) => (targets ? 14 : 0);
    const across = Math.max(width, 56);
    const y = (node) => top + nodes[node].depth * level;
    return {
        pill: (node) => pills[node],
        column: 46,
        // The rows: a node, its marker above it and a question's targets beneath it.
        level,
        x: (node) => xs[node],
        y,
        // Where a new node waits while compared with node.
        waiting: (node) => [xs[node], packed ? 34 : y(node) + level],
        packed,
        width: across,
        height,
        margin,
        viewBox: (targets) => `${-margin(targets)} 0 ${across + 2 * margin(targets)} ${height(targets)}`,
    };
}

// The given attributes of element written where they differ.
function writeAttributes(element, attributes) {
    for (const [name, value] of Object.entries(attributes))
        if (element.getAttribute(name) !== String(value))
            element.setAttribute(name, String(value));
}

// The tree drawn into svg: {edges, circles, place(node)}, each edge by its
// son, each node's group by the node. The elements of the tree drawn
// before are kept, and written only where they differ: each element made
// anew costs the page a style and a layout of its own, and the tree of a
// new run is mostly the old one's elements at other places. A node is
// placed (its place, its key and the edge to it written) once it is first
// shown, by place(node): a run's first step shows none of them, and a
// place written costs the page's layout. markTree sets each node's and
// edge's classes and what is shown.
function drawTree(svg, nodes, at) {
    for (const old of svg.querySelectorAll(".target"))
        old.remove();
    svg.setAttribute("viewBox", at.viewBox(false));
    const lines = [...svg.querySelectorAll(":scope > line")];
    const groups = [...svg.querySelectorAll(":scope > g.node")];
    const edges = [];
    let drawnLines = 0;
    nodes.forEach((node) => {
        for (const child of [node.left, node.right]) {
            if (child >= 0)
                edges[child] = lines[drawnLines++] ||
                    svg.insertBefore(svgElement("line", {class: "edge"}, svg), groups[0] || null);
        }
    });
    const circles = nodes.map((node, index) => {
        const group = groups[index] || svgElement("g", {class: "node hidden"}, svg);
        if (!groups[index]) {
            svgElement("rect", {height: 36, rx: 18}, group);
            svgElement("text", {}, group);
            svgElement("text", {class: "marker"}, group).textContent = "▼";
        }
        writeAttributes(group, {"data-node": index});
        group.onclick = null; // a question's, on the tree drawn before
        return group;
    });
    for (const spare of [...lines.slice(drawnLines), ...groups.slice(nodes.length)])
        spare.remove();
    const placed = new Set();
    const place = (index) => {
        if (placed.has(index))
            return;
        placed.add(index);
        const [rect, key, marker] = circles[index].children;
        writeAttributes(rect, {x: at.x(index) - at.pill(index) / 2, y: at.y(index) - 18, width: at.pill(index)});
        writeAttributes(key, {x: at.x(index), y: at.y(index) + 5});
        if (key.textContent !== String(nodes[index].key))
            key.textContent = String(nodes[index].key);
        writeAttributes(marker, {x: at.x(index), y: at.y(index) - 22});
        const parent = nodes[index].parent;
        if (parent >= 0)
            writeAttributes(edges[index], {x1: at.x(parent), y1: at.y(parent), x2: at.x(index), y2: at.y(index)});
    };
    return {edges, circles, place};
}

// Where a node stands at a step. A new node stands apart until *link =
// node links it: one row beneath the node it is compared with (in a packed
// tree, in the row above the tree, over it), or the root before the first
// comparison (the first node, into the empty tree, has its one place),
// never at the place it will take; treeColumns keeps that spot clear.
function placeOf(at, root, node, step) {
    const under = step.compared >= 0 ? step.compared : step.inserted > 0 ? root : -1;
    return node === step.fresh && !step.linked && under >= 0 ? at.waiting(under) : [at.x(node), at.y(node)];
}

// Whether a node is shown at a step: once inserted, until freed.
const nodeShown = (node, step, sets) => (node < step.inserted || node === step.fresh) && !sets.freed.has(node);

// A node's classes at a step: hidden until inserted and once freed, new,
// on the path compared, compared, current, on the stack or in an open
// call.
function nodeClasses(node, step, sets) {
    const classes = ["node"];
    if (!nodeShown(node, step, sets))
        classes.push("hidden");
    if (node === step.fresh)
        classes.push(step.linked ? "new" : "new unlinked");
    if (sets.path.has(node))
        classes.push("path");
    if (node === step.compared)
        classes.push("compared");
    if (node === step.current)
        classes.push("current");
    if (sets.onStack.has(node))
        classes.push("on-stack");
    return classes.join(" ");
}

// The drawing's nodes and edges (drawn) marked for step, each node at its
// place.
function markTree(drawn, at, root, step) {
    const sets = {onStack: new Set([...step.open, ...step.stack.map((cell) => cell.node)]),
        path: new Set(step.path), freed: new Set(step.freed)};
    drawn.circles.forEach((group, node) => {
        if (nodeShown(node, step, sets))
            drawn.place(node);
        writeAttributes(group, {class: nodeClasses(node, step, sets)});
        const [atX, atY] = placeOf(at, root, node, step);
        if (atX !== at.x(node) || atY !== at.y(node))
            writeAttributes(group, {transform: `translate(${atX - at.x(node)}, ${atY - at.y(node)})`});
        else if (group.hasAttribute("transform"))
            group.removeAttribute("transform");
    });
    drawn.edges.forEach((edge, child) => {
        if (!edge)
            return;
        writeAttributes(edge, {class: `edge${sets.path.has(child) || child === step.fresh ? " path" : ""}`});
        const display = child < step.inserted && !sets.freed.has(child) ? "" : "none";
        if (edge.style.display !== display)
            edge.style.display = display;
    });
}

// What the drawing shows at step, for a reader of the screen.
function treeLabel(step, keyOf, language) {
    const current = step.current >= 0 ? keyOf(step.current) : "";
    const inserting = step.fresh >= 0 ? keyOf(step.fresh) : "";
    return language === "en"
        ? `The tree: ${step.inserted} ${step.inserted === 1 ? "node" : "nodes"} linked${current ? `, the current node ${current}` : ""}${inserting ? `, inserting ${inserting}` : ""}.`
        : `Strom: ${czechCount(step.inserted, "zapojený uzel", "zapojené uzly", "zapojených uzlů")}${current ? `, aktuální uzel ${current}` : ""}${inserting ? `, vkládá se ${inserting}` : ""}.`;
}

// The panels beside the tree at step: the variables, the calls, the
// stack, the depth, the program's end, the output and the code.
function showTreePanels(trace, step, language) {
    const element = (id) => document.getElementById(id);
    const en = language === "en";
    // The variables first: their line takes room from the calls; the
    // stack's cells before the calls, which fit into the room the cells leave.
    // The code first: its highlighted lines, wrapped, set its panel's height.
    showSource(element("source-title"), element("source"), trace.functions[step.function], step.lines, language,
        false); // scrolled once the tree is drawn, in the room it and the calls leave it
    showVariables(element("variables-title"), element("variables"), trace.functions[step.function].name,
        step.variables, language);
    // The cells the stack's room holds at least (the top one, the count and
    // the bottom one), for the stack's panel and the stage's rows.
    const cells = element("stack").closest(".panels").style;
    if (cells.getPropertyValue("--cells") !== String(Math.min(3, step.stack.length)))
        cells.setProperty("--cells", String(Math.min(3, step.stack.length)));
    showCells(element("stack"), step.stack, trace.nodes, language);
    showFrames(element("frames"), step.frames, language);
    writeText(element("depth"), step.depth === null ? "–" : String(step.depth));
    writeText(element("depth-note"), en ? step.depthEn : step.depthCs);
    // The status first: its line takes room from the output, kept at its newest line.
    showStatus(element("status"), step.kind === "end", trace.status, language);
    // Kept at its newest line once the tree is drawn (setUpTree): scrolled
    // here, it would have the page laid out once more.
    writeText(element("terminal"), trace.output.slice(0, step.written));
    writeText(element("derived"), en ? step.noteEn : step.noteCs);
}

// The walk's stack placed for the size: in the normal size beneath the
// output, in the tree's column, where a tree drawn at 16 px leaves room;
// in the large size beside the code, before the calls.
function placeStack() {
    const panel = document.querySelector(".stack-panel");
    const large = document.body.classList.contains("presentation");
    const column = document.querySelector(large ? ".stage-right" : ".stage-left");
    if (panel.parentElement !== column)
        column.insertBefore(panel, large ? column.querySelector(".calls-panel") : null);
}

// The variables placed for the stage: beside the code's title, in the
// code's panel, where the stage's style says so (--variables-in-code, in
// the walk in the predict mode on a narrow window in the large size); else
// in a panel of their own after the code's.
function placeVariables() {
    const panel = document.querySelector(".variables-panel");
    const source = document.querySelector(".source-panel");
    const stage = getComputedStyle(source.closest(".panels"));
    const inCode = stage.getPropertyValue("--variables-in-code").trim() === "1";
    if (inCode && panel.parentElement !== source)
        source.querySelector("h2").after(panel);
    else if (!inCode && panel.parentElement === source)
        source.after(panel);
}

// The question placed for the size: in the normal size above the code, in
// the room of the panels beside the tree, so that it takes no height from
// the drawing; in the large size beneath the tree, by its lettered places,
// or on a narrow window beside it (page.css), so that it takes no height
// from the code.
function placeQuestion() {
    const question = document.getElementById("question");
    const large = document.body.classList.contains("presentation");
    const tree = document.querySelector(".tree-panel");
    if (large && question.previousElementSibling !== tree)
        tree.after(question);
    else if (!large && question.parentElement !== document.querySelector(".stage-right"))
        document.querySelector(".stage-right").prepend(question);
}

// The drawing's marks of the predict mode: the free places a new node may
// take, lettered (places, [[node, side]]), beneath the nodes; none given,
// taken away. choose(id) answers.
function markTreePlaces(svg, at, places, choose) {
    for (const old of svg.querySelectorAll(".target"))
        old.remove();
    places.forEach(([node, side], letter) => {
        const tx = at.x(node) + (side === "left" ? -0.6 : 0.6) * at.column;
        const ty = at.y(node) + 36;
        const target = svgElement("g", {class: "target", "aria-hidden": "true", "data-choice": `${node}:${side}`}, svg);
        svg.insertBefore(target, svg.querySelector(".node")); // beneath the nodes
        svgElement("line", {x1: at.x(node), y1: at.y(node), x2: tx, y2: ty}, target);
        svgElement("circle", {cx: tx, cy: ty, r: 13}, target);
        svgElement("text", {x: tx, y: ty + 6}, target).textContent = choiceLetter(letter);
        target.addEventListener("click", () => choose(`${node}:${side}`));
    });
}

// The nodes to pick from (chosen), each answering choose(its index).
function markTreeNodes(circles, chosen, choose) {
    circles.forEach((group, node) => {
        group.classList.toggle("choosable", chosen.includes(node));
        group.onclick = chosen.includes(node) ? () => choose(String(node)) : null;
    });
}

// A scroll bar of the drawing with nothing to scroll taken away: laid out
// where another panel has just taken room from it, the drawing may keep a
// scroll bar across that its tree, as wide as its room, does not need,
// and that takes the height of its lowest row. The drawing's size written
// anew, even the same, has it laid out anew, without it.
function dropIdleScrollbars(drawing, svg) {
    const across = drawing.offsetHeight - drawing.clientHeight - 2 * drawing.clientTop > 0 &&
        drawing.scrollWidth <= drawing.clientWidth;
    const down = drawing.offsetWidth - drawing.clientWidth - 2 * drawing.clientLeft > 0 &&
        drawing.scrollHeight <= drawing.clientHeight;
    if (across || down)
        svg.setAttribute("width", svg.getAttribute("width"));
}

// The tree's title and its Whole tree button over a top corner of the
// drawing, beside the root, where the root's row leaves them the room
// (tree-panel[data-head]: the large size on a narrow window stands them
// there); else above the drawing. A packed tree's new node waits in its top
// row, across it.
function placeTreeHead(drawing, at, root, scale, targeted) {
    const panel = drawing.closest(".tree-panel");
    let side = "";
    if (!at.packed && root >= 0) { // measured only where they may stand there
        const head = panel.querySelector(".panel-head");
        const width = [...head.children].reduce((sum, e) => sum + e.offsetWidth, 0) + 24;
        const x = (at.x(root) + at.margin(targeted)) * scale - drawing.scrollLeft;
        const half = at.pill(root) * scale / 2;
        if (x - half >= width)
            side = "left";
        else if (drawing.clientWidth - x - half >= width)
            side = "right";
    }
    if (panel.dataset.head !== side)
        panel.dataset.head = side;
}

// The scale of the drawing of the tree laid out as at (root its root,
// targeted: a question's targets drawn), set on svg and returned: its
// labels as large as the code's text, the stage giving it the room it
// takes; a packed tree wider than half the stage or taller than its room
// drawn smaller to fit, its labels never under leastLabel px (wider still,
// it scrolls, kept at the node the step is about); with the whole tree
// asked for (whole), the whole tree in the width it has, smaller.
// The page is laid out once to measure the room (a packed tree, the whole
// tree) and once more for the panels' scrolling once the drawing has its
// size: a tree in columns takes its labels' scale unmeasured, and a packed
// one is measured at the size it has, as its room, half the stage, does
// not depend on it; only the whole tree is measured at its labels' size,
// as the room its column leaves it does. Each size is written only where
// it differs: the drawing's size written anew lays out its labels anew.
function fitTree(svg, at, root, whole, targeted) {
    const drawing = svg.parentElement;
    const source = document.getElementById("source");
    const least = labelScale(svg, source);
    const across = at.width + 2 * at.margin(targeted);
    let scale = least;
    if (whole) {
        writeAttributes(svg, {width: Math.ceil(across * least)});
        const room = drawing.clientWidth;
        scale = room > 0 ? Math.min(least, room / across) : least;
    } else if (at.packed) {
        dropIdleScrollbars(drawing, svg);
        const stage = drawing.closest(".panels");
        const room = stage && drawing.clientWidth > 0
            ? stage.clientWidth / 2 - (drawing.parentElement.offsetWidth - drawing.clientWidth) : 0;
        const tall = drawing.clientHeight > 0 ? drawing.clientHeight / at.height(targeted) : least;
        const floor = least * leastLabel / parseFloat(getComputedStyle(source).fontSize);
        if (room > 0)
            scale = Math.max(Math.min(floor, least), Math.min(least, room / across, tall));
    }
    writeAttributes(svg, {width: Math.ceil(across * scale), viewBox: at.viewBox(targeted),
        height: Math.ceil(at.height(targeted) * scale)});
    dropIdleScrollbars(drawing, svg);
    placeTreeHead(drawing, at, root, scale, targeted);
    return scale;
}

// A trace's tree drawn into svg, view's fit, markPlaces and markNodes set
// for it (view.whole: the whole tree asked for), and the page's words of
// its origin. Returns render(step, index, language).
function setUpTree(trace, svg, view) {
    const drawing = svg.parentElement;
    const at = treeLayout(trace);
    const drawn = drawTree(svg, trace.nodes, at);
    drawing.closest(".tree-panel").classList.toggle("packed", at.packed);
    // Keys too long for their nodes where the labels are drawn larger than
    // the text (page.css).
    drawing.closest(".tree-panel").classList.toggle("long-keys", trace.nodes.some((node) => String(node.key).length > 3));
    const keyOf = (node) => (node < 0 ? "" : String(trace.nodes[node].key));
    let targeted = false; // a question's targets stand in the drawing
    const fit = () => fitTree(svg, at, trace.root, view.whole, targeted);
    const focus = (node, step, scale) => {
        if (!(node >= 0))
            return;
        const [atX, atY] = placeOf(at, trace.root, node, step);
        drawing.scrollLeft = Math.max(0, atX * scale - drawing.clientWidth / 2);
        drawing.scrollTop = Math.max(0, atY * scale - drawing.clientHeight / 2);
    };
    const origin = document.getElementById("origin");
    origin.dataset.en = treeOrigin(trace, "en") + treeRefusal(trace, "en") + kamenicky.en;
    origin.dataset.cs = treeOrigin(trace, "cs") + treeRefusal(trace, "cs") + kamenicky.cs;
    if (typeof showPlatform === "function") // a page with the module (live.js)
        showPlatform(trace);
    view.fit = fit;
    view.markPlaces = (places, choose) => {
        markTreePlaces(svg, at, places, choose);
        if (targeted !== places.length > 0) {
            targeted = places.length > 0;
            fit();
        }
    };
    view.markNodes = (chosen, choose) => markTreeNodes(drawn.circles, chosen, choose);
    return (step, index, language) => {
        // The panels share the room by what the phase uses: the stack only in the walk.
        writeAttributes(document.querySelector(".panels"), {"data-phase": step.phase});
        placeStack();
        placeQuestion();
        placeVariables();
        markTree(drawn, at, trace.root, step);
        writeAttributes(svg, {"aria-label": treeLabel(step, keyOf, language)});
        showTreePanels(trace, step, language);
        const scale = fit();
        // The tree drawn at its scale gives the code and the output their
        // room (the stage's rows): they are kept at their lines in it.
        scrollSource(document.getElementById("source"));
        const terminal = document.getElementById("terminal");
        terminal.scrollTop = terminal.scrollHeight;
        focus([step.current, step.compared, step.fresh, -1].find((node) => node >= 0), step, scale);
    };
}

// Where the phases of a run begin: the start, each insertion, the
// recursive listing, the walk, the release and the end.
function treeMarks(trace) {
    const marks = [{step: 0, en: "start", cs: "začátek"}];
    const names = {recursive: ["the recursive listing", "rekurzivní výpis"],
        walk: ["the walk", "průchod"]};
    trace.steps.forEach((step, index) => {
        const before = index > 0 ? trace.steps[index - 1] : null;
        let name = null;
        if (step.phase === "insert" && step.kind === "call")
            name = [`insert ${trace.keys[step.inserted]}`, `vložení ${trace.keys[step.inserted]}`];
        else if (before && step.phase !== before.phase && names[step.phase])
            name = names[step.phase];
        else if (step.phase === "end" && step.kind === "call")
            name = ["the release", "uvolnění"];
        else if (step.kind === "end")
            name = ["the end", "konec"];
        if (name)
            marks.push({step: index, en: name[0], cs: name[1]});
    });
    return marks;
}

// The tree page started: its drawing, the Whole tree button (one, over
// every trace the page loads), the player, the predict mode and, in a
// page with the module, the typed keys.
function startTreePage() {
    const svg = document.getElementById("tree");
    placeQuestion();
    // The drawing's state across the traces shown: whether the whole tree is
    // asked for, and the functions of the trace drawn (setUpTree).
    const view = {whole: false, fit: () => 0, markPlaces: () => {}, markNodes: () => {}};
    window.addEventListener("resize", () => view.fit());
    const wholeButton = document.getElementById("whole");
    wholeButton.addEventListener("click", () => {
        view.whole = !view.whole;
        wholeButton.setAttribute("aria-pressed", String(view.whole));
        view.fit();
        if (view.whole)
            svg.parentElement.scrollLeft = svg.parentElement.scrollTop = 0;
    });
    const page = startPage((trace) => setUpTree(trace, svg, view), treeMarks);
    startPredict(page, (trace, hard) => treeQuestions(trace, hard, view));
    if (typeof startLive === "function")
        startLive(page, {tool: TRACE.tool, drawn: TRACE.tool.drawnKeys, own: TRACE.keys, refused: TRACE.refusedPush});
}

startTreePage();
