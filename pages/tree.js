/* global labelScale, startPage, startLive, showPlatform, browserPlatformCs, svgElement, showSource, showCounted, showFrames, showVariables, showOutput, hex, czechCount, kamenicky */
/* The tree page: the tree drawn from the recorded nodes (across by the
 * order of the listing, down by the depth), and for each step the nodes
 * linked so far, the node being inserted and the path compared, the walk's
 * current node, the stack's cells, the calls running, the output so far
 * and the source line of the function that runs. */
"use strict";

(function () {
    const svg = document.getElementById("tree");
    const drawing = svg.parentElement;
    let fitNow = () => 0;

    // Where the run shown was made, and what of it is the platform's.
    const originOf = (trace, language) => {
        const en = language === "en";
        const browser = trace.inBrowser;
        if (trace.program === "treeprint" && !browser)
            return en ? `This is treeprint's own run, recorded by treeprint_recorded where this page was made (${trace.platform}): its allocations, their order and their offsets (from its lowest block) are the program's, and the output is its standard output, byte for byte.`
                : `Toto je vlastní běh programu treeprint, zaznamenaný sestavením treeprint_recorded tam, kde byla tato stránka vytvořena (${trace.platform}): jeho alokace, jejich pořadí a posuny (od jeho nejnižšího bloku) patří programu a výstup je jeho standardní výstup, bajt po bajtu.`;
        if (trace.program === "treeprint")
            return en ? `This is treeprint's own main, compiled to ${trace.platform} and run in this browser, recorded as treeprint_recorded records it: its keys come from the browser build's rand, its offsets from the browser's heap, where a pointer has ${trace.pointer} bytes; so its keys, sizes and offsets differ from the run recorded where the page was made (${TRACE.platform}).`
                : `Toto je vlastní main programu treeprint, přeložený do ${browserPlatformCs} a spuštěný v tomto prohlížeči, zaznamenaný tak, jak zaznamenává treeprint_recorded: jeho klíče dává rand sestavení pro prohlížeč, jeho posuny halda prohlížeče, kde má ukazatel ${czechCount(trace.pointer, "bajt", "bajty", "bajtů")}; proto se jeho klíče, velikosti a posuny liší od běhu zaznamenaného tam, kde byla stránka vytvořena (${TRACE.platform}).`;
        if (!browser)
            return en ? `These are the tree's modules run by tree_page over the keys ${trace.keys.join(" ")}, with treeprint's steps, where this page was made (${trace.platform}): the offsets are from tree_page's own heap.`
                : `Toto jsou moduly stromu spuštěné nástrojem tree_page nad klíči ${trace.keys.join(" ")}, s kroky programu treeprint, tam, kde byla tato stránka vytvořena (${trace.platform}): posuny jsou z vlastní haldy tree_page.`;
        return en ? `These are the tree's modules run over the keys ${trace.keys.join(" ")} by tree_page's own code, compiled to ${trace.platform} and run in this browser: the steps are those the tool makes where the page was made, but the offsets are from the browser's heap, where a pointer has ${trace.pointer} bytes, so sizes and offsets differ from those of ${TRACE.platform}.`
            : `Toto jsou moduly stromu spuštěné nad klíči ${trace.keys.join(" ")} vlastním kódem nástroje tree_page, přeloženým do ${browserPlatformCs} a spuštěným v tomto prohlížeči: kroky jsou tytéž, jaké nástroj dělá tam, kde byla stránka vytvořena, ale posuny jsou z haldy prohlížeče, kde má ukazatel ${czechCount(trace.pointer, "bajt", "bajty", "bajtů")}, takže se velikosti a posuny liší od těch na ${TRACE.platform}.`;
    };
    // What a refused push is: made on purpose, and how.
    const refusalOf = (trace, language) => {
        const n = trace.refusedPush;
        if (!(n > 0))
            return "";
        let how = [`tree_page was asked for it (${trace.tool.option}=${n})`,
            `vyžádal si ho nástroj tree_page (${trace.tool.option}=${n})`];
        if (trace.inBrowser)
            how = ["the form above asked for it", "vyžádal si ho formulář nahoře"];
        else if (trace.program === "treeprint")
            how = [`the recording asked for it (RECORDING_REFUSE=cell:${n})`,
                `vyžádal si ho záznam (RECORDING_REFUSE=cell:${n})`];
        return language === "en"
            ? ` The walk's push ${n} is refused on purpose: ${how[0]}. malloc returns NULL for its cell, as it would if the heap were full, and the program takes the path it has for that; every allocation before it the program made itself.`
            : ` Push č. ${n} průchodu je odmítnut záměrně: ${how[1]}. malloc pro jeho buňku vrátí NULL, jako kdyby byla halda plná, a program se vydá cestou, kterou pro to má; všechny alokace před ním provedl program sám.`;
    };
    window.addEventListener("resize", () => fitNow());

    const setUp = (trace) => {
        const nodes = trace.nodes;
        const keyOf = (node) => (node < 0 ? "" : String(nodes[node].key));

        // Each node's rank in the listing and its depth, from the real links.
        const rank = [];
        const depth = [];
        let ranked = 0;
        const visit = (node, level) => {
            if (node < 0)
                return;
            visit(nodes[node].left, level + 1);
            rank[node] = ranked++;
            depth[node] = level;
            visit(nodes[node].right, level + 1);
        };
        visit(trace.root, 0);
        const deepest = Math.max(0, ...depth.filter((d) => d !== undefined));
        // A node is a pill as wide as its key; the columns as wide as the widest.
        const longest = Math.max(...nodes.map((node) => String(node.key).length));
        const pill = Math.max(36, 12 * longest + 12);
        const column = pill + 10;
        const x = (node) => 10 + pill / 2 + rank[node] * column;
        const y = (node) => 34 + depth[node] * 60;

        const width = 20 + pill + Math.max(0, nodes.length - 1) * column;
        const height = 60 + (deepest + 1) * 60;
        svg.replaceChildren();
        svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
        const edges = [];
        const circles = [];
        nodes.forEach((node, index) => {
            for (const child of [node.left, node.right])
                if (child >= 0)
                    edges[child] = svgElement("line", {x1: x(index), y1: y(index), x2: x(child), y2: y(child),
                        class: "edge"}, svg);
        });
        nodes.forEach((node, index) => {
            const group = svgElement("g", {class: "node", "data-node": index}, svg);
            svgElement("rect", {x: x(index) - pill / 2, y: y(index) - 18, width: pill, height: 36, rx: 18}, group);
            svgElement("text", {x: x(index), y: y(index) + 5}, group).textContent = String(node.key);
            svgElement("text", {x: x(index), y: y(index) - 22, class: "marker"}, group).textContent = "▼";
            circles[index] = group;
        });

        // The drawing's scale: filling its panel, its labels never smaller
        // than the code's text (a wider tree then scrolls, kept at the node
        // the step is about), or with the whole tree pressed the whole tree
        // in view, however small.
        let whole = false;
        const fit = () => {
            const least = whole ? 0 : labelScale(svg, document.getElementById("source"));
            const scale = Math.min(2.5, Math.max(least, Math.min(drawing.clientWidth / width,
                drawing.clientHeight / height)));
            svg.setAttribute("width", String(Math.ceil(width * scale)));
            svg.setAttribute("height", String(Math.ceil(height * scale)));
            return scale;
        };
        // Where a node stands at a step. A new node stands apart until
        // *link = node links it: one row beneath the node it is compared
        // with (the root before the first comparison; the first node, into
        // the empty tree, has its one place), never at the place it will
        // take. Each column holds one node, and no edge crosses that spot: a
        // son lies in a column of its own.
        const placeOf = (node, step) => {
            const under = step.compared >= 0 ? step.compared : step.inserted > 0 ? trace.root : -1;
            return node === step.fresh && !step.linked && under >= 0 ? [x(under), y(under) + 60]
                : [x(node), y(node)];
        };
        const wholeButton = document.getElementById("whole");
        wholeButton.addEventListener("click", () => {
            whole = !whole;
            wholeButton.setAttribute("aria-pressed", String(whole));
            fit();
            if (whole)
                drawing.scrollLeft = drawing.scrollTop = 0;
        });
        const focus = (node, step, scale) => {
            if (!(node >= 0))
                return;
            const [atX, atY] = placeOf(node, step);
            drawing.scrollLeft = Math.max(0, atX * scale - drawing.clientWidth / 2);
            drawing.scrollTop = Math.max(0, atY * scale - drawing.clientHeight / 2);
        };
        document.getElementById("origin").dataset.en = originOf(trace, "en") + refusalOf(trace, "en") +
            kamenicky.en;
        document.getElementById("origin").dataset.cs = originOf(trace, "cs") + refusalOf(trace, "cs") +
            kamenicky.cs;
    if (typeof showPlatform === "function") // a page with the module (live.js)
        showPlatform(trace);

        // The stack's cells, top first, as items of the stack's list. Cells
        // that do not fit the panel are counted in one item between the top
        // ones and the bottom one, the cells it stands for in its data.
        const showCells = (step, en) => {
            const stack = document.getElementById("stack");
            const cellItem = (cell, at) => {
                const item = document.createElement("li");
                item.dataset.offset = String(cell.offset);
                item.dataset.node = String(cell.node);
                item.dataset.link = at + 1 < step.stack.length ? "↓ link" : "link = NULL";
                // The node's own offset, left out in the large size, where it would wrap the cell.
                const where = Object.assign(document.createElement("span"),
                    {className: "node-offset", textContent: ` (${hex(nodes[cell.node].offset)})`});
                const text = document.createElement("span");
                text.replaceChildren(`${hex(cell.offset)}: ${en ? "node" : "uzel"} ${keyOf(cell.node)}`, where);
                item.replaceChildren(text);
                return item;
            };
            showCounted(stack, step.stack.map(cellItem), (from, to) => {
                const hidden = step.stack.slice(from, to);
                const more = document.createElement("li");
                more.className = "more-cells";
                more.dataset.cells = JSON.stringify(hidden.map((cell) => [cell.offset, cell.node]));
                more.dataset.link = "↓ link";
                more.textContent = en ? `… ${hidden.length} more cells`
                    : `… ${czechCount(hidden.length, "další buňka", "další buňky", "dalších buněk")}`;
                return more;
            });
        };

        const render = (step, index, language) => {
            const en = language === "en";
            // The panels share the room by what the phase uses: the stack only in the walk.
            document.querySelector(".panels").dataset.phase = step.phase;
            const onStack = new Set([...step.open, ...step.stack.map((cell) => cell.node)]);
            const path = new Set(step.path);
            const freed = new Set(step.freed);
            circles.forEach((group, node) => {
                const classes = ["node"];
                const shown = (node < step.inserted || node === step.fresh) && !freed.has(node);
                if (!shown)
                    classes.push("hidden");
                if (node === step.fresh)
                    classes.push(step.linked ? "new" : "new unlinked");
                if (path.has(node))
                    classes.push("path");
                if (node === step.compared)
                    classes.push("compared");
                if (node === step.current)
                    classes.push("current");
                if (onStack.has(node))
                    classes.push("on-stack");
                group.setAttribute("class", classes.join(" "));
                const [atX, atY] = placeOf(node, step);
                if (atX !== x(node) || atY !== y(node))
                    group.setAttribute("transform", `translate(${atX - x(node)}, ${atY - y(node)})`);
                else
                    group.removeAttribute("transform");
            });
            edges.forEach((edge, child) => {
                if (!edge)
                    return;
                edge.setAttribute("class", `edge${path.has(child) || child === step.fresh ? " path" : ""}`);
                edge.style.display = child < step.inserted && !freed.has(child) ? "" : "none";
            });
            const current = step.current >= 0 ? keyOf(step.current) : "";
            svg.setAttribute("aria-label", en
                ? `The tree: ${step.inserted} ${step.inserted === 1 ? "node" : "nodes"} linked${current ? `, the current node ${current}` : ""}${step.fresh >= 0 ? `, inserting ${keyOf(step.fresh)}` : ""}.`
                : `Strom: ${czechCount(step.inserted, "zapojený uzel", "zapojené uzly", "zapojených uzlů")}${current ? `, aktuální uzel ${current}` : ""}${step.fresh >= 0 ? `, vkládá se ${keyOf(step.fresh)}` : ""}.`);

            // The variables first: their line takes room from the calls.
            showVariables(document.getElementById("variables-title"), document.getElementById("variables"),
                trace.functions[step.function].name, step.variables, language);
            showFrames(document.getElementById("frames"), step.frames, language);
            showCells(step, en);
            document.getElementById("depth").textContent = step.depth === null ? "–" : String(step.depth);
            document.getElementById("depth-note").textContent = en ? step.depthEn : step.depthCs;
            // The status first: its line takes room from the output, kept at its newest line.
            document.getElementById("status").textContent = step.kind !== "end" ? ""
                : en ? `The program has ended: exit status ${trace.status}.`
                    : `Program skončil: návratový kód ${trace.status}.`;
            showOutput(document.getElementById("terminal"), trace.output.slice(0, step.written));
            showSource(document.getElementById("source-title"), document.getElementById("source"),
                trace.functions[step.function], step.lines, language);
            document.getElementById("derived").textContent = en ? step.noteEn : step.noteCs;
            focus([step.current, step.compared, step.fresh, -1].find((node) => node >= 0), step, fit());
        };
        fitNow = fit;
        return render;
    };

    // Where the phases of a run begin: the start, each insertion, the
    // recursive listing, the walk, the release and the end.
    const marksOf = (trace) => {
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
    };
    const page = startPage(setUp, marksOf);
    if (typeof startLive === "function")
        startLive(page, {tool: TRACE.tool, largest: 50, own: TRACE.keys, refused: TRACE.refusedPush});
}());
