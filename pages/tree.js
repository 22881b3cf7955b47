/* global startPage, svgElement, showSource, showFrames, showOutput, hex, czechCount */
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
    // A node is a pill as wide as its key; the columns as wide as the widest.
    const longest = Math.max(...nodes.map((node) => String(node.key).length));
    const pill = Math.max(36, 9 * longest + 12);
    const column = pill + 10;
    const x = (node) => 10 + pill / 2 + rank[node] * column;
    const y = (node) => 34 + depth[node] * 60;

    const svg = document.getElementById("tree");
    const drawing = svg.parentElement;
    const width = 20 + pill + Math.max(0, nodes.length - 1) * column;
    const height = 60 + deepest * 60;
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

    // The drawing fills its panel, its labels never smaller than 11 px: a
    // wider tree scrolls, kept at the node the step is about.
    const fit = () => {
        const scale = Math.min(2.5, Math.max(0.8, Math.min(drawing.clientWidth / width,
            drawing.clientHeight / height)));
        svg.setAttribute("width", String(Math.floor(width * scale)));
        svg.setAttribute("height", String(Math.floor(height * scale)));
        return scale;
    };
    const focus = (node) => {
        if (!(node >= 0))
            return;
        const scale = fit();
        drawing.scrollLeft = Math.max(0, x(node) * scale - drawing.clientWidth / 2);
        drawing.scrollTop = Math.max(0, y(node) * scale - drawing.clientHeight / 2);
    };
    const shownCells = 6; // the stack's top cells shown; how many lie below is said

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
        const current = step.current >= 0 ? keyOf(step.current) : "";
        svg.setAttribute("aria-label", en
            ? `The tree: ${step.inserted} ${step.inserted === 1 ? "node" : "nodes"} linked${current ? `, the current node ${current}` : ""}${step.fresh >= 0 ? `, inserting ${keyOf(step.fresh)}` : ""}.`
            : `Strom: ${czechCount(step.inserted, "zapojený uzel", "zapojené uzly", "zapojených uzlů")}${current ? `, aktuální uzel ${current}` : ""}${step.fresh >= 0 ? `, vkládá se ${keyOf(step.fresh)}` : ""}.`);

        const stack = document.getElementById("stack");
        stack.replaceChildren();
        step.stack.slice(0, shownCells).forEach((cell, at) => {
            const item = document.createElement("li");
            item.dataset.offset = String(cell.offset);
            item.dataset.node = String(cell.node);
            item.dataset.link = at + 1 < step.stack.length ? "↓ link" : "link = NULL";
            item.textContent = `${hex(cell.offset)}: ${en ? "node" : "uzel"} ${keyOf(cell.node)} (${hex(nodes[cell.node].offset)})`;
            stack.appendChild(item);
        });
        const below = step.stack.length - shownCells;
        document.getElementById("stack-more").textContent = below <= 0 ? ""
            : en ? `… and ${below} more ${below === 1 ? "cell" : "cells"} below`
                : `… a pod nimi ${czechCount(below, "další buňka", "další buňky", "dalších buněk")}`;
        showFrames(document.getElementById("frames"), step.frames);
        document.getElementById("depth").textContent = step.depth === null ? "–" : String(step.depth);
        document.getElementById("depth-note").textContent = en ? step.depthEn : step.depthCs;
        // The status first: its line takes room from the output, kept at its newest line.
        document.getElementById("status").textContent = step.kind !== "end" ? ""
            : en ? `The program has ended: exit status ${TRACE.status}.`
                : `Program skončil: návratový kód ${TRACE.status}.`;
        showOutput(document.getElementById("terminal"), TRACE.output.slice(0, step.written));
        showSource(document.getElementById("source-title"), document.getElementById("source"),
            TRACE.functions[step.function], step.lines, language);
        document.getElementById("derived").textContent = en ? step.noteEn : step.noteCs;
        fit();
        focus([step.current, step.compared, step.fresh, -1].find((node) => node >= 0));
    };
    window.addEventListener("resize", () => fit());

    startPage(render);
}());
