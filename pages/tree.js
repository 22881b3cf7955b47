/* global labelScale, choiceLetter, codeChoice, startPredict, startPage, startLive, showPlatform, browserPlatformCs, svgElement, showSource, showCounted, showFrames, showVariables, showOutput, hex, czechCount, kamenicky */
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
    // The predict mode's marks in the drawing: the free places a new node
    // may take, lettered ([[node, side]]), and the nodes to pick from; with
    // none given, taken away. choose(id) answers.
    let markPlaces = () => {};
    let markNodes = () => {};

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
    // Whole tree pressed: the drawing scaled to show the whole tree, whatever
    // run is shown (one button, over every trace the page loads).
    let whole = false;
    const wholeButton = document.getElementById("whole");
    wholeButton.addEventListener("click", () => {
        whole = !whole;
        wholeButton.setAttribute("aria-pressed", String(whole));
        fitNow();
        if (whole)
            drawing.scrollLeft = drawing.scrollTop = 0;
    });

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
        // The rows: a node, its marker above it and a question's targets beneath it.
        const level = 52;
        const y = (node) => 34 + depth[node] * level;

        const width = 20 + pill + Math.max(0, nodes.length - 1) * column;
        // Beneath the deepest row and beside the outermost nodes, room for a
        // question's targets while they are drawn.
        const height = (targets) => 34 + deepest * level + (targets ? 56 : 24);
        const margin = (targets) => (targets ? 14 : 0);
        const viewBox = (targets) => `${-margin(targets)} 0 ${width + 2 * margin(targets)} ${height(targets)}`;
        svg.replaceChildren();
        let targeted = false;
        svg.setAttribute("viewBox", viewBox(targeted));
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

        // The drawing's scale: its labels as large as the code's text, the
        // stage giving it the room it takes (a tree wider than the stage
        // allows scrolls, kept at the node the step is about), or with the
        // whole tree pressed the whole tree in the width it has, smaller.
        const fit = () => {
            const least = labelScale(svg, document.getElementById("source"));
            const across = width + 2 * margin(targeted);
            svg.setAttribute("width", String(Math.ceil(across * least)));
            const room = drawing.clientWidth;
            const scale = whole && room > 0 ? Math.min(least, room / across) : least;
            svg.setAttribute("width", String(Math.ceil(across * scale)));
            svg.setAttribute("viewBox", viewBox(targeted));
            svg.setAttribute("height", String(Math.ceil(height(targeted) * scale)));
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
            return node === step.fresh && !step.linked && under >= 0 ? [x(under), y(under) + level]
                : [x(node), y(node)];
        };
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

            // The variables first: their line takes room from the calls; the
            // stack's cells before the calls, which fit into the room the cells leave.
            showVariables(document.getElementById("variables-title"), document.getElementById("variables"),
                trace.functions[step.function].name, step.variables, language);
            showCells(step, en);
            showFrames(document.getElementById("frames"), step.frames, language);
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
        markPlaces = (places, choose) => {
            for (const old of svg.querySelectorAll(".target"))
                old.remove();
            places.forEach(([node, side], at) => {
                const tx = x(node) + (side === "left" ? -0.6 : 0.6) * column;
                const ty = y(node) + 36;
                const target = svgElement("g", {class: "target", "aria-hidden": "true", "data-choice": `${node}:${side}`}, svg);
                svg.insertBefore(target, svg.querySelector(".node")); // beneath the nodes
                svgElement("line", {x1: x(node), y1: y(node), x2: tx, y2: ty}, target);
                svgElement("circle", {cx: tx, cy: ty, r: 13}, target);
                svgElement("text", {x: tx, y: ty + 6}, target).textContent = choiceLetter(at);
                target.addEventListener("click", () => choose(`${node}:${side}`));
            });
            if (targeted !== places.length > 0) {
                targeted = places.length > 0;
                fit();
            }
        };
        markNodes = (chosen, choose) => {
            circles.forEach((group, node) => {
                group.classList.toggle("choosable", chosen.includes(node));
                group.onclick = chosen.includes(node) ? () => choose(String(node)) : null;
            });
        };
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
    // The questions of the predict mode, each answered by the recorded
    // steps that follow it: where an insertion links its node, which key the
    // listing writes next, what the walk does next and which cell a pop
    // releases, where the run goes on after the longjmp and what it prints;
    // with hard, the line each next step highlights, where it is the same
    // function's.
    const questionsOf = (trace, hard) => {
        const steps = trace.steps;
        const nodes = trace.nodes;
        const named = (node) => `${nodes[node].key} (${hex(nodes[node].offset)})`;
        const caption = (step) => ({en: steps[step].en, cs: steps[step].cs});
        const asked = new Map();
        const add = (step, question) => asked.set(step, [...(asked.get(step) || []), question]);
        const parent = [];
        nodes.forEach((node, index) => [node.left, node.right].forEach((son) => {
            if (son >= 0)
                parent[son] = index;
        }));
        const sideOf = (son) => (nodes[parent[son]].left === son ? "left" : "right");
        // In-order ranks, to list the free places from left to right.
        const rank = [];
        let ranked = 0;
        const visit = (node) => {
            if (node >= 0) {
                visit(nodes[node].left);
                rank[node] = ranked++;
                visit(nodes[node].right);
            }
        };
        visit(trace.root);
        const decided = {push: "push", refused: "push", line: "write", pop: "pop", emptyPop: "pop"};
        let lastLine = -1;
        const listed = new Set(); // the nodes the listing has written
        let lastDecision = -1;
        steps.forEach((step, index) => {
            // An insertion's first comparison: where does the node go?
            if (step.kind === "compare" && steps[index - 1].kind !== "compare") {
                const fresh = step.fresh;
                const linking = steps.findIndex((s, at) => at > index && s.fresh === fresh && s.linked);
                if (linking < 0)
                    return;
                const compares = [];
                for (let at = index; at < linking; ++at)
                    if (steps[at].kind === "compare")
                        compares.push(at);
                const places = [];
                for (let node = 0; node < step.inserted; ++node)
                    for (const side of ["left", "right"])
                        if (!(nodes[node][side] >= 0 && nodes[node][side] < step.inserted))
                            places.push([node, side]);
                places.sort((a, b) => rank[a[0]] * 2 + (a[1] === "left" ? 0 : 1) - rank[b[0]] * 2 - (b[1] === "left" ? 0 : 1));
                const key = nodes[fresh].key;
                // The way down to a place: [node, side] from the root.
                const wayTo = ([node, side]) => {
                    const way = [[node, side]];
                    for (let at = node; parent[at] !== undefined && parent[at] >= 0; at = parent[at])
                        way.unshift([parent[at], sideOf(at)]);
                    return way;
                };
                const real = wayTo([parent[fresh], sideOf(fresh)]);
                add(index, {
                    id: `insert-${fresh}`,
                    kind: "insert",
                    en: `Where does ${key} go? Pick the free link tree_put stores it into.`,
                    cs: `Kam patří ${key}? Vyberte volný ukazatel, do kterého ho tree_put uloží.`,
                    choices: places.map(([node, side]) => ({id: `${node}:${side}`,
                        en: `${side} son of ${named(node)}`,
                        cs: `${side === "left" ? "levý" : "pravý"} syn ${named(node)}`})),
                    answer: `${parent[fresh]}:${sideOf(fresh)}`,
                    why: (choice) => {
                        if (choice === null || choice === `${parent[fresh]}:${sideOf(fresh)}`)
                            return caption(linking);
                        const [node, side] = choice.split(":");
                        const way = wayTo([Number(node), side]);
                        const first = real.findIndex((turn, at) => !way[at] || way[at][1] !== turn[1]);
                        return caption(compares[Math.max(0, first)]);
                    },
                    mark: (on, choose) => markPlaces(on ? places : [], choose),
                });
            }
            // The recursive listing: which key is written next?
            if (step.phase === "recursive" && step.kind === "line") {
                const at = lastLine >= 0 ? lastLine + 1 : steps.findIndex((s) => s.phase === "recursive");
                const left = nodes.map((node, n) => n).filter((n) => !listed.has(n));
                listed.add(step.current);
                add(at, {
                    id: `listing-${index}`,
                    kind: "listing",
                    en: "Which key does print_tree_rek0 write next? Pick its node.",
                    cs: "Který klíč print_tree_rek0 vypíše jako další? Vyberte jeho uzel.",
                    choices: left.map((n) => ({id: String(n), en: named(n), cs: named(n)})),
                    answer: String(step.current),
                    why: () => caption(index),
                    mark: (on, choose) => markNodes(on ? left : [], choose),
                });
                lastLine = index;
            }
            // The walk: push, pop or write, and at a pop which cell goes.
            if (step.phase === "walk" && decided[step.kind]) {
                const first = steps.findIndex((s) => s.phase === "walk");
                const at = Math.min(index, Math.max(first + 1, lastDecision + 1));
                const before = steps[at - 1];
                const node = step.kind === "push" ? step.stack[0].node
                    : step.kind === "line" || step.kind === "refused" ? step.current : before.current;
                const name = node >= 0 ? ` ${named(node)}` : "";
                add(at, {
                    id: `walk-${index}`,
                    kind: "walk",
                    en: "What does the walk do next?",
                    cs: "Co průchod udělá dál?",
                    choices: [{id: "push", en: `push${name}`, cs: `push${name} (uložit na zásobník)`},
                        {id: "write", en: `write${name}`, cs: `vypsat${name}`},
                        {id: "pop", en: "pop", cs: "pop (vyjmout ze zásobníku)"}],
                    answer: decided[step.kind],
                    why: () => caption(index),
                });
                const cells = steps[index - 1].stack;
                if (step.kind === "pop" && cells.length > 0) {
                    const gone = cells.find((cell) => !step.stack.some((c) => c.offset === cell.offset));
                    add(at, {
                        id: `cell-${index}`,
                        kind: "cell",
                        en: "Which cell does list_pop release?",
                        cs: "Kterou buňku list_pop uvolní?",
                        choices: cells.map((cell) => ({id: String(cell.offset), node: cell.node,
                            en: `${hex(cell.offset)}, holding ${named(cell.node)}`,
                            cs: `${hex(cell.offset)} s uzlem ${named(cell.node)}`})),
                        answer: String(gone.offset),
                        why: () => ({
                            en: `list_pop releases the top cell, ${hex(gone.offset)}, holding ${named(gone.node)}: the cell pushed last is taken first.`,
                            cs: `list_pop uvolní buňku na vrcholu, ${hex(gone.offset)} s uzlem ${named(gone.node)}: buňka uložená naposledy se bere první.`}),
                    });
                }
                lastDecision = index;
            }
            // After the longjmp: where does the run go on, and what does it print?
            if (step.kind === "message") {
                const jump = steps[index - 1];
                const lineOf = (f, l) => codeChoice(trace, f, l);
                const places = [lineOf(step.function, step.lines[0])];
                if (jump.lines[0] + 1 < trace.functions[jump.function].lines.length)
                    places.push(lineOf(jump.function, jump.lines[0] + 1));
                const main = trace.functions.findIndex((f) => f.name === "main");
                const after = main >= 0 ? trace.functions[main].lines.findIndex((l) => l.includes("print_tree(")) : -1;
                if (after >= 0 && after + 1 < trace.functions[main].lines.length)
                    places.push(lineOf(main, after + 1));
                places.sort((a, b) => (a.en < b.en ? -1 : 1));
                add(index, {
                    id: `resume-${index}`,
                    kind: "resume",
                    en: "Where does the run go on after std::longjmp(recovery, 1)?",
                    cs: "Kde běh pokračuje po std::longjmp(recovery, 1)?",
                    choices: places,
                    answer: `${step.function}:${step.lines[0]}`,
                    why: () => caption(index),
                });
                const message = trace.output.slice(jump.written, step.written).trim();
                add(index, {
                    id: `message-${index}`,
                    kind: "message",
                    en: "What does the program print then?",
                    cs: "Co program potom vypíše?",
                    choices: [{id: "message", en: `“${message}”`, cs: `„${message}“`},
                        {id: "nothing", en: "nothing: print_tree returns at once", cs: "nic: print_tree se hned vrátí"},
                        {id: "listing", en: "the rest of the listing", cs: "zbytek výpisu"}],
                    answer: "message",
                    why: () => ({en: `it writes “${message}” on standard output, after the lines already written.`,
                        cs: `vypíše „${message}“ na standardní výstup, za již vypsané řádky.`}),
                });
            }
        });
        // The harder level: the next line, where nothing else is asked and
        // the next step highlights a line of the function shown.
        if (hard)
            steps.forEach((step, index) => {
                const before = steps[index - 1];
                if (index === 0 || asked.has(index) || step.function !== before.function || step.lines.length === 0)
                    return;
                const f = trace.functions[step.function];
                add(index, {
                    id: `line-${index}`,
                    kind: "line",
                    en: `Which line does the next step highlight? Pick it in the code of ${f.name}.`,
                    cs: `Který řádek zvýrazní další krok? Vyberte ho v kódu funkce ${f.name}.`,
                    choices: [],
                    rows: document.getElementById("source"),
                    answer: step.lines[0],
                    why: () => ({en: `line ${f.first + step.lines[0]}: ${step.en}`, cs: `řádek ${f.first + step.lines[0]}: ${step.cs}`}),
                });
            });
        return asked;
    };
    const page = startPage(setUp, marksOf);
    startPredict(page, questionsOf);
    if (typeof startLive === "function")
        startLive(page, {tool: TRACE.tool, largest: 50, own: TRACE.keys, refused: TRACE.refusedPush});
}());
