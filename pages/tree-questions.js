/* The tree page's questions of the predict mode (predict.js says what a
 * question is), each answered by the recorded steps that follow it: where
 * an insertion links its node, which key the listing writes next, what the
 * walk does next and which cell a pop releases, where the run goes on
 * after the longjmp and what it prints; with hard, the line each next step
 * highlights, where it is the same function's.
 * treeQuestions(trace, hard, view) takes the trace, the level and the
 * drawing's marks (view.markPlaces, view.markNodes: tree.js); it returns
 * a Map from a step's index to its questions. Each kind is made by a
 * function of its own from the context of treeContext. */
/* global hex, codeChoice */
/* exported treeQuestions */
"use strict";

// What the questions of a trace share: {trace, steps, nodes, named(node),
// caption(step), add(step, question), sideOf(son), view, asked}, and what the questions of the listing and the walk keep as the
// steps go (listed, lastLine, lastDecision).
function treeContext(trace, view) {
    const nodes = trace.nodes;
    const asked = new Map();
    return {
        trace,
        steps: trace.steps,
        nodes,
        view,
        asked,
        named: (node) => `${nodes[node].key} (${hex(nodes[node].offset)})`,
        caption: (step) => ({en: trace.steps[step].en, cs: trace.steps[step].cs}),
        add: (step, question) => asked.set(step, [...(asked.get(step) || []), question]),
        sideOf: (son) => (nodes[nodes[son].parent].left === son ? "left" : "right"),
        listed: new Set(), // the nodes the listing has written
        lastLine: -1,
        lastDecision: -1,
    };
}

// The free places of the tree before step inserts, [node, side], from
// left to right by the nodes' in-order ranks.
function freePlaces(c, step) {
    const places = [];
    for (let node = 0; node < step.inserted; ++node)
        for (const side of ["left", "right"])
            if (!(c.nodes[node][side] >= 0 && c.nodes[node][side] < step.inserted))
                places.push([node, side]);
    const order = ([node, side]) => c.nodes[node].rank * 2 + (side === "left" ? 0 : 1);
    return places.sort((a, b) => order(a) - order(b));
}

// An insertion's first comparison, at index: where does the node go?
function insertQuestion(c, step, index) {
    const steps = c.steps;
    const fresh = step.fresh;
    const linking = steps.findIndex((s, at) => at > index && s.fresh === fresh && s.linked);
    if (linking < 0)
        return;
    const compares = [];
    for (let at = index; at < linking; ++at)
        if (steps[at].kind === "compare")
            compares.push(at);
    const places = freePlaces(c, step);
    const key = c.nodes[fresh].key;
    // The way down to a place: [node, side] from the root.
    const wayTo = ([node, side]) => {
        const way = [[node, side]];
        for (let at = node; c.nodes[at].parent >= 0; at = c.nodes[at].parent)
            way.unshift([c.nodes[at].parent, c.sideOf(at)]);
        return way;
    };
    const parent = c.nodes[fresh].parent;
    const answer = `${parent}:${c.sideOf(fresh)}`;
    const real = wayTo([parent, c.sideOf(fresh)]);
    c.add(index, {
        id: `insert-${fresh}`,
        kind: "insert",
        shows: linking,
        en: `Where does ${key} go? Pick the free link tree_put stores it into.`,
        cs: `Kam patří ${key}? Vyberte volný ukazatel, do kterého ho tree_put uloží.`,
        choices: places.map(([node, side]) => ({id: `${node}:${side}`,
            en: `${side} son of ${c.named(node)}`,
            cs: `${side === "left" ? "levý" : "pravý"} syn uzlu ${c.named(node)}`})),
        answer,
        why: (choice) => {
            if (choice === null || choice === answer)
                return c.caption(linking);
            const [node, side] = choice.split(":");
            const way = wayTo([Number(node), side]);
            const first = real.findIndex((turn, at) => !way[at] || way[at][1] !== turn[1]);
            return c.caption(compares[Math.max(0, first)]);
        },
        mark: (on, choose) => c.view.markPlaces(on ? places : [], choose),
    });
}

// The recursive listing, a line written at index: which key is written
// next? Asked after the line before.
function listingQuestion(c, step, index) {
    const at = c.lastLine >= 0 ? c.lastLine + 1 : c.steps.findIndex((s) => s.phase === "recursive");
    const left = c.nodes.map((node, n) => n).filter((n) => !c.listed.has(n));
    c.listed.add(step.current);
    c.add(at, {
        id: `listing-${index}`,
        kind: "listing",
        shows: index,
        en: "Which key does print_tree_rek0 write next? Pick its node.",
        cs: "Který klíč print_tree_rek0 vypíše jako další? Vyberte jeho uzel.",
        choices: left.map((n) => ({id: String(n), en: c.named(n), cs: c.named(n)})),
        answer: String(step.current),
        why: () => c.caption(index),
        mark: (on, choose) => c.view.markNodes(on ? left : [], choose),
    });
    c.lastLine = index;
}

// What each of the walk's decisions is, by the kind of its step.
const walkDecisions = {push: "push", refused: "push", line: "write", pop: "pop", emptyPop: "pop"};

// The walk, a decision at index: push, pop or write? Asked after the
// decision before.
function walkQuestion(c, step, index) {
    const steps = c.steps;
    const first = steps.findIndex((s) => s.phase === "walk");
    const at = Math.min(index, Math.max(first + 1, c.lastDecision + 1));
    const before = steps[at - 1];
    const node = step.kind === "push" ? step.stack[0].node
        : step.kind === "line" || step.kind === "refused" ? step.current : before.current;
    const name = node >= 0 ? ` ${c.named(node)}` : "";
    c.add(at, {
        id: `walk-${index}`,
        kind: "walk",
        shows: index,
        en: "What does the walk do next?",
        cs: "Co průchod udělá dál?",
        choices: [{id: "push", en: `push${name}`, cs: `push: uložit${name} na zásobník`},
            {id: "write", en: `write${name}`, cs: `vypsat${name}`},
            {id: "pop", en: "pop", cs: "pop: vyjmout ze zásobníku"}],
        answer: walkDecisions[step.kind],
        why: () => c.caption(index),
    });
    if (step.kind === "pop" && step.released.offset >= 0)
        cellQuestion(c, step, index, at);
    c.lastDecision = index;
}

// A pop at index, asked at at with its decision: which cell does it
// release?
function cellQuestion(c, step, index, at) {
    const cells = c.steps[index - 1].stack;
    const gone = step.released;
    c.add(at, {
        id: `cell-${index}`,
        kind: "cell",
        shows: index,
        en: "Which cell does list_pop release?",
        cs: "Kterou buňku list_pop uvolní?",
        choices: cells.map((cell) => ({id: String(cell.offset), node: cell.node,
            en: `${hex(cell.offset)}, holding ${c.named(cell.node)}`,
            cs: `${hex(cell.offset)} s uzlem ${c.named(cell.node)}`})),
        answer: String(gone.offset),
        why: () => ({
            en: `list_pop releases the top cell, ${hex(gone.offset)}, holding ${c.named(gone.node)}: the cell pushed last is taken first.`,
            cs: `list_pop uvolní buňku na vrcholu, ${hex(gone.offset)} s uzlem ${c.named(gone.node)}: buňka uložená naposledy se bere první.`}),
    });
}

// The lines the run may go on at after the longjmp, as the trace names
// them: where it does (the setjmp's line), where a push that did not fail
// goes on and where print_tree's return goes on, as choices in the order
// of their words.
function resumePlaces(trace) {
    const named = trace.namedLines;
    const places = [named.landing, named.pushed, named.afterWalk].map((at) => codeChoice(trace, at.function, at.line));
    return places.sort((a, b) => (a.en < b.en ? -1 : 1));
}

// The message after the longjmp, at index: where does the run go on, and
// what does it print?
function messageQuestions(c, step, index) {
    const jump = c.steps[index - 1];
    c.add(index, {
        id: `resume-${index}`,
        kind: "resume",
        en: "Where does the run go on after std::longjmp(recovery, 1)?",
        cs: "Kde běh pokračuje po std::longjmp(recovery, 1)?",
        choices: resumePlaces(c.trace),
        answer: `${step.function}:${step.lines[0]}`,
        why: () => c.caption(index),
    });
    const message = c.trace.output.slice(jump.written, step.written).trim();
    c.add(index, {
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

// The harder level: the next line, where nothing else is asked and the
// next step highlights a line of the function shown.
function lineQuestions(c) {
    c.steps.forEach((step, index) => {
        const before = c.steps[index - 1];
        if (index === 0 || c.asked.has(index) || step.function !== before.function || step.lines.length === 0)
            return;
        const f = c.trace.functions[step.function];
        c.add(index, {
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
}

function treeQuestions(trace, hard, view) {
    const c = treeContext(trace, view);
    c.steps.forEach((step, index) => {
        if (step.kind === "compare" && c.steps[index - 1].kind !== "compare")
            insertQuestion(c, step, index);
        if (step.phase === "recursive" && step.kind === "line")
            listingQuestion(c, step, index);
        if (step.phase === "walk" && walkDecisions[step.kind])
            walkQuestion(c, step, index);
        if (step.kind === "message")
            messageQuestions(c, step, index);
    });
    if (hard)
        lineQuestions(c);
    return c.asked;
}
