/* global startPage, svgElement, showSource, showFrames, showOutput, hex */
/* The tree page: the tree drawn from the recorded nodes (across by the
 * order of the listing, down by the depth), and for each step the nodes
 * linked so far, the node being inserted and the path compared, the walk's
 * current node, the stack's cells, the calls running, the output so far
 * and the source line of the function that runs. */
"use strict";

(function () {
    const nodes = TRACE.nodes;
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
    visit(TRACE.root, 0);
    const deepest = Math.max(0, ...depth.filter((d) => d !== undefined));
    const x = (node) => 30 + rank[node] * 46;
    const y = (node) => 30 + depth[node] * 60;

    const svg = document.getElementById("tree");
    const width = 60 + Math.max(0, nodes.length - 1) * 46;
    const height = 60 + deepest * 60;
    svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
    svg.setAttribute("width", String(width));
    svg.setAttribute("height", String(height));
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
        svgElement("circle", {cx: x(index), cy: y(index), r: 18}, group);
        svgElement("text", {x: x(index), y: y(index) + 5}, group).textContent = String(node.key);
        circles[index] = group;
    });

    const origin = document.getElementById("origin");
    if (TRACE.program === "treeprint") {
        origin.dataset.en = "This is treeprint's own run, recorded by treeprint_recorded: its allocations, their order and their offsets (from its lowest block) are the program's, and the output is its standard output, byte for byte.";
        origin.dataset.cs = "Toto je vlastní běh programu treeprint, zaznamenaný sestavením treeprint_recorded: jeho alokace, jejich pořadí a posuny (od jeho nejnižšího bloku) jsou programu a výstup je jeho standardní výstup, bajt po bajtu.";
    } else {
        origin.dataset.en = `These are the tree's modules run by tree_page over the keys ${TRACE.keys.join(" ")}, with treeprint's steps: the offsets are from tree_page's own heap.`;
        origin.dataset.cs = `Toto jsou moduly stromu spuštěné nástrojem tree_page nad klíči ${TRACE.keys.join(" ")}, s kroky programu treeprint: posuny jsou z vlastní haldy tree_page.`;
    }

    const render = (step, index, language) => {
        const en = language === "en";
        const onStack = new Set([...step.open, ...step.stack.map((cell) => cell.node)]);
        const path = new Set(step.path);
        circles.forEach((group, node) => {
            const classes = ["node"];
            const shown = node < step.inserted || node === step.fresh;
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
        });
        edges.forEach((edge, child) => {
            if (!edge)
                return;
            edge.setAttribute("class", `edge${path.has(child) || child === step.fresh ? " path" : ""}`);
            edge.style.display = child < step.inserted ? "" : "none";
        });
        svg.setAttribute("aria-label", en
            ? `The tree: ${step.inserted} nodes linked${step.current >= 0 ? `, current node ${keyOf(step.current)}` : ""}.`
            : `Strom: ${step.inserted} zapojených uzlů${step.current >= 0 ? `, aktuální uzel ${keyOf(step.current)}` : ""}.`);

        const stack = document.getElementById("stack");
        stack.replaceChildren();
        for (const cell of step.stack) {
            const item = document.createElement("li");
            item.dataset.offset = String(cell.offset);
            item.dataset.node = String(cell.node);
            item.textContent = `${hex(cell.offset)}: ${en ? "node" : "uzel"} ${keyOf(cell.node)} (${hex(nodes[cell.node].offset)})`;
            stack.appendChild(item);
        }
        showFrames(document.getElementById("frames"), step.frames);
        document.getElementById("depth").textContent = step.depth === null ? "–" : String(step.depth);
        document.getElementById("depth-note").textContent = en ? step.depthEn : step.depthCs;
        showOutput(document.getElementById("terminal"), TRACE.output.slice(0, step.written));
        document.getElementById("status").textContent = step.kind !== "end" ? ""
            : en ? `The program has ended: exit status ${TRACE.status}.`
                : `Program skončil: návratový kód ${TRACE.status}.`;
        showSource(document.getElementById("source-title"), document.getElementById("source"),
            TRACE.functions[step.function], step.lines, language);
        document.getElementById("derived").textContent = en ? step.noteEn : step.noteCs;
    };

    startPage(render);
}());
