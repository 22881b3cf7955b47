/* global startPage, svgElement */
/* The tree page: the tree drawn from the recorded nodes (across by the
 * order of the listing, down by the depth), and for each step the nodes
 * inserted so far, the path compared, the walk's current node, the stack's
 * cells, the lines written and the source lines that made the step. */
"use strict";

(function () {
    const nodes = TRACE.nodes;
    const insertions = nodes.length;
    const hex = (offset) => `+0x${offset.toString(16)}`;
    const keyOf = (node) => (node < 0 ? "" : String(nodes[node].key));

    // Each node's rank in the listing and its depth, from the real links.
    const rank = [];
    const depth = [];
    const visit = (node, level) => {
        if (node < 0)
            return;
        visit(nodes[node].left, level + 1);
        rank[node] = rank.filter((r) => r !== undefined).length;
        depth[node] = level;
        visit(nodes[node].right, level + 1);
    };
    visit(TRACE.root, 0);
    const deepest = Math.max(0, ...depth.filter((d) => d !== undefined));
    const x = (node) => 30 + rank[node] * 46;
    const y = (node) => 30 + depth[node] * 60;

    const svg = document.getElementById("tree");
    const width = 60 + Math.max(0, insertions - 1) * 46;
    const height = 60 + deepest * 60;
    svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
    svg.setAttribute("width", String(width));
    svg.setAttribute("height", String(height));
    const make = svgElement;
    const edges = [];
    const circles = [];
    nodes.forEach((node, index) => {
        for (const child of [node.left, node.right])
            if (child >= 0)
                edges[child] = make("line", {x1: x(index), y1: y(index), x2: x(child), y2: y(child),
                    class: "edge"}, svg);
    });
    nodes.forEach((node, index) => {
        const group = make("g", {class: "node", "data-node": index}, svg);
        make("circle", {cx: x(index), cy: y(index), r: 18}, group);
        make("text", {x: x(index), y: y(index) + 5}, group).textContent = String(node.key);
        circles[index] = group;
    });

    const derivedNote = (step, language) => {
        const en = language === "en";
        if (step.kind === "insert")
            return en ? "Derived: the path compared, from the finished tree."
                : "Odvozeno: porovnávaná cesta, z hotového stromu.";
        if (step.kind === "recursive")
            return en ? "Derived: the open calls, one a level from the root; the line is the real one."
                : "Odvozeno: otevřená volání, jedno na úroveň od kořene; řádek je skutečný.";
        if (step.kind === "emptyPop")
            return en ? "Derived: this pop finds the stack empty and releases nothing, so no event shows it."
                : "Odvozeno: tento pop najde prázdný zásobník a nic neuvolní, žádná událost ho neukazuje.";
        if (step.current >= 0)
            return en ? `Derived: the current node ${keyOf(step.current)}.`
                : `Odvozeno: aktuální uzel ${keyOf(step.current)}.`;
        return "";
    };

    const source = document.getElementById("source");
    const render = (step, index, language) => {
        const inserting = step.kind === "insert";
        const recursive = step.kind === "recursive";
        const onStack = new Set(recursive ? step.frames : (step.stack || []).map((cell) => cell.node));
        const current = recursive ? step.node : step.current;
        const path = new Set(step.path || []);
        circles.forEach((group, node) => {
            const classes = ["node"];
            if (inserting && node > step.node)
                classes.push("hidden");
            if (inserting && node === step.node)
                classes.push("new");
            if (inserting && path.has(node))
                classes.push("path");
            if (!inserting && node === current)
                classes.push("current");
            if (!inserting && onStack.has(node))
                classes.push("on-stack");
            group.setAttribute("class", classes.join(" "));
        });
        edges.forEach((edge, child) => {
            if (!edge)
                return;
            const hidden = inserting && child > step.node;
            const onPath = inserting && (path.has(child) || child === step.node);
            edge.setAttribute("class", `edge${onPath ? " path" : ""}`);
            edge.style.display = hidden ? "none" : "";
        });

        const stack = document.getElementById("stack");
        stack.replaceChildren();
        for (const cell of step.stack || []) {
            const item = document.createElement("li");
            item.dataset.offset = String(cell.offset);
            item.dataset.node = String(cell.node);
            item.textContent = `${hex(cell.offset)}: node ${keyOf(cell.node)} (${hex(nodes[cell.node].offset)})`;
            stack.appendChild(item);
        }
        const frames = document.getElementById("frames");
        frames.replaceChildren();
        for (const [at, node] of (recursive ? step.frames : []).entries()) {
            const item = document.createElement("li");
            item.dataset.node = String(node);
            item.textContent = `print_tree_rek0(${keyOf(node)}, ${step.frames.length - 1 - at})`;
            frames.appendChild(item);
        }
        document.getElementById("depth").textContent =
            inserting || recursive ? "–" : String(step.depth);
        const written = recursive ? TRACE.recursiveOutput : TRACE.output;
        document.getElementById("terminal").textContent = inserting ? ""
            : written.slice(0, step.lines).map((line) => `${line}\n`).join("");
        const active = new Set(step.source || []);
        source.replaceChildren();
        let first = null;
        TRACE.source.forEach((line, at) => {
            const row = document.createElement("span");
            row.textContent = `${String(TRACE.sourceFirstLine + at).padStart(4)}  ${line}`;
            if (active.has(at)) {
                row.className = "active";
                first = first || row;
            }
            source.appendChild(row);
        });
        if (first)  // the lines that made the step, in view within the source panel
            source.scrollTop = Math.max(0, first.offsetTop - source.clientHeight / 3);
        document.getElementById("derived").textContent = derivedNote(step, language);
    };

    startPage(render);
}());
