/* The tree page's questions of the predict mode (predict.js says what a
 * question is), each answered by the recorded steps that follow it and
 * asked before the step whose caption gives its answer: where an insertion
 * links its node, how many print_tree_rek0 calls are open when the listing
 * writes its next key, what the walk does next and which cell a pop
 * releases, where the run goes on after the longjmp (before the jump's
 * step, which names the setjmp) and what it prints; with hard, the line
 * that runs next, where the next step's line is that line
 * (line-questions.js). A question with one choice is not asked. The
 * choices whose order means nothing (the walk's, the cells, the lines the
 * run may go on at, the outputs) are dealt by order.js with a seed of the
 * run and the step; the places in the drawing (lettered left to right) and
 * the counts keep their order. A reason says why the right choice is right, from the run: the comparisons
 * of an insertion, the call that writes a key and its level, the node the
 * walk stands at and the son it comes from, the top of the stack, the
 * setjmp the longjmp goes back to and what it returns there.
 * treeQuestions(trace, hard, view) takes the trace, the level and the
 * drawing's marks (view.markPlaces: tree.js); it returns a Map from a
 * step's index to its questions. Each kind is made by a function of its
 * own from the context of treeContext. */
/* global hex, codeChoice, czechPlural, startDeal, lineQuestion */
/* exported treeQuestions */
"use strict";

// What the questions of a trace share: {trace, steps, nodes, named(node),
// key(node), add(step, question) (which leaves out a question of one
// choice), sideOf(son), dealt(choices, answer, step, kind) (order.js), view,
// asked}, and what the questions of the listing and the walk keep as the
// steps go (lastLine, lastDecision).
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
        key: (node) => String(nodes[node].key),
        add: (step, question) => {
            if (question.choices.length !== 1)
                asked.set(step, [...(asked.get(step) || []), question]);
        },
        sideOf: (son) => (nodes[nodes[son].parent].left === son ? "left" : "right"),
        // The same letters for everyone who opens this run at this step.
        dealt: startDeal(trace.keys, trace.refusedPush),
        lastLine: -1,
        lastDecision: -1,
    };
}

// Words joined as a list: "12, 15 and 21", "12, 15 a 21".
function listed(words, and) {
    return words.length < 2 ? words.join("") : `${words.slice(0, -1).join(", ")} ${and} ${words[words.length - 1]}`;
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

// Why key goes where it goes: the comparisons of its way down (real, [node,
// side] from the root), from the one where the way to the place chosen
// turns off (none: the place itself chosen), in both languages.
function insertReason(c, key, real, chosen) {
    const compare = ([node, side]) => `${key} ${side === "left" ? "<" : "≥"} ${c.key(node)}`;
    const [parent, side] = real[real.length - 1];
    // The side in Czech: as the subject (levý syn), and after k (k levému synovi).
    const sideCs = {left: ["levý", "levému"], right: ["pravý", "pravému"]};
    if (!chosen) {
        const all = real.map(compare).join(", ");
        return {en: `${all}: the ${side} son of ${c.named(parent)} is free, so tree_put stores ${key} there.`,
            cs: `${all}: ${sideCs[side][0]} syn uzlu ${c.named(parent)} je volný, a tak tam tree_put uloží ${key}.`};
    }
    const first = real.findIndex((turn, at) => !chosen[at] || chosen[at][1] !== turn[1]);
    const [node, turn] = real[first];
    const other = turn === "left" ? "right" : "left";
    const rest = real.slice(first + 1).map(compare).join(", ");
    return {
        en: `${compare(real[first])}: at ${c.named(node)} tree_put goes on to the ${turn} son, not the ${other}${
            rest ? `, then ${rest}` : ""}; ${key} goes into the ${side} son of ${c.named(parent)}.`,
        cs: `${compare(real[first])}: u uzlu ${c.named(node)} jde tree_put k ${sideCs[turn][1]} synovi, ne k ${
            sideCs[other][1]}${rest ? `, pak ${rest}` : ""}; ${key} se uloží jako ${sideCs[side][0]} syn uzlu ${c.named(parent)}.`,
    };
}

// An insertion's first comparison, at index: where does the node go?
function insertQuestion(c, step, index) {
    const fresh = step.fresh;
    const linking = c.steps.findIndex((s, at) => at > index && s.fresh === fresh && s.linked);
    if (linking < 0)
        return;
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
                return insertReason(c, key, real, null);
            const [node, side] = choice.split(":");
            return insertReason(c, key, real, wayTo([Number(node), side]));
        },
        mark: (on, choose) => c.view.markPlaces(on ? places : [], choose),
    });
}

// How the listing comes from the line before (at from) to the one at to:
// the print_tree_rek0 calls that return, or those made, as the steps
// between record them; in both languages.
function listingWay(c, from, to) {
    const returned = [];
    const called = [];
    for (let at = from; at < to; ++at) {
        const s = c.steps[at];
        if (s.current >= 0 && s.kind === "return")
            returned.push(c.key(s.current));
        if (s.current >= 0 && s.kind === "call")
            called.push(c.key(s.current));
    }
    const before = c.steps[from - 1];
    const after = before.kind === "line" ? c.key(before.current) : null;
    if (returned.length > 0)
        return {en: `after ${after}, the call${returned.length > 1 ? "s" : ""} for ${listed(returned, "and")} return${
            returned.length > 1 ? "" : "s"}`,
        cs: `po vypsání ${after} se vrátí volání pro ${listed(returned, "a")}`};
    return after === null
        ? {en: `print_tree_rek0 is called for ${listed(called, "and")}`, cs: `print_tree_rek0 se zavolá pro ${listed(called, "a")}`}
        : {en: `after ${after}, print_tree_rek0 is called for ${listed(called, "and")}`,
            cs: `po vypsání ${after} se print_tree_rek0 zavolá pro ${listed(called, "a")}`};
}

// The recursive listing, a line written at index: how many print_tree_rek0
// calls are open when it is? Asked after the line before, from one call
// (the root's) to as many as the tree has levels.
function listingQuestion(c, step, index) {
    const at = c.lastLine >= 0 ? c.lastLine + 1 : c.steps.findIndex((s) => s.phase === "recursive");
    const levels = Math.max(...c.nodes.map((node) => node.depth)) + 1;
    const open = step.open.length;
    const call = step.frames.find((frame) => frame.startsWith("print_tree_rek0("));
    const level = c.nodes[step.current].depth;
    const way = listingWay(c, at, index);
    const keys = step.open.map(c.key);
    const written = c.key(step.current);
    c.add(at, {
        id: `listing-${index}`,
        kind: "listing",
        shows: index,
        en: "How many print_tree_rek0 calls are open when print_node writes the next key?",
        cs: "Kolik volání print_tree_rek0 bude rozpracovaných, až print_node vypíše další klíč?",
        choices: Array.from({length: levels}, (_, n) => ({id: String(n + 1),
            en: `${n + 1} call${n > 0 ? "s" : ""}`, cs: `${n + 1} volání`})),
        answer: String(open),
        why: () => ({
            en: `${way.en}: ${call} writes ${written} at level ${level}, and ${open} print_tree_rek0 call${
                open > 1 ? "s are" : " is"} open: for ${listed(keys, "and")}.`,
            cs: `${way.cs}: ${call} vypíše ${written} na úrovni ${level} a přitom ${czechPlural(open, "je rozpracované",
                "jsou rozpracovaná", "je rozpracováno")} ${open} volání print_tree_rek0: pro ${listed(keys, "a")}.`,
        }),
    });
    c.lastLine = index;
}

// What each of the walk's decisions is, by the kind of its step.
const walkDecisions = {push: "push", refused: "push", line: "write", pop: "pop", emptyPop: "pop"};

// Why the walk does what the step at index does, from the node it stands
// at and the decision before (the son it goes down to, or comes up from).
function walkReason(c, step) {
    const n = c.named;
    const last = c.lastDecision >= 0 ? c.steps[c.lastDecision] : null;
    const lastKind = last ? walkDecisions[last.kind] : null;
    const decision = walkDecisions[step.kind];
    if (decision === "push") {
        const node = step.kind === "push" ? step.stack[0].node : step.current;
        const son = c.nodes[node][lastKind === "write" ? "right" : "left"];
        return lastKind === "write"
            ? {en: `${n(node)} is written and has a right son, ${n(son)}: the walk pushes ${n(node)} and goes down to ${n(son)}.`,
                cs: `uzel ${n(node)} je už vypsaný a má pravého syna ${n(son)}: průchod uloží ${n(node)} na zásobník a sestoupí k uzlu ${n(son)}.`}
            : {en: `${n(node)} has a left son, ${n(son)}: the walk pushes ${n(node)}, to come back to it, and goes down to ${n(son)}.`,
                cs: `uzel ${n(node)} má levého syna ${n(son)}: průchod uloží ${n(node)} na zásobník, aby se k němu vrátil, a sestoupí k uzlu ${n(son)}.`};
    }
    if (decision === "write") {
        const node = step.current;
        const son = c.nodes[node].left;
        return lastKind === "pop"
            ? {en: `the walk came back up to ${n(node)} from its left son ${n(son)}: its left subtree is written, so ${n(node)} follows.`,
                cs: `průchod se vrátil k uzlu ${n(node)} od jeho levého syna ${n(son)}: levý podstrom je vypsaný, a tak následuje ${n(node)}.`}
            : {en: `${n(node)} has no left son: nothing is to be written before it, so print_node writes it.`,
                cs: `uzel ${n(node)} nemá levého syna: před ním není co vypsat, a tak ho print_node vypíše.`};
    }
    const node = last.current;
    const son = c.nodes[node].right;
    return lastKind === "pop"
        ? {en: `the walk came back up to ${n(node)} from its right son ${n(son)}: its subtree is done, so the walk pops to go on up.`,
            cs: `průchod se vrátil k uzlu ${n(node)} od jeho pravého syna ${n(son)}: jeho podstrom je hotový, a tak průchod vyjme ze zásobníku další uzel a jde výš.`}
        : {en: `${n(node)} is written and has no right son: its subtree is done, so the walk pops to go back up.`,
            cs: `uzel ${n(node)} je už vypsaný a nemá pravého syna: jeho podstrom je hotový, a tak průchod vyjme uzel ze zásobníku a vrátí se nahoru.`};
}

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
    const why = walkReason(c, step);
    c.add(at, {
        id: `walk-${index}`,
        kind: "walk",
        shows: index,
        en: "What does the walk do next?",
        cs: "Co průchod udělá dál?",
        choices: c.dealt([{id: "push", en: `push${name}`, cs: `push: uložit${name} na zásobník`},
            {id: "write", en: `write${name}`, cs: `vypsat${name}`},
            {id: "pop", en: "pop", cs: "pop: vyjmout ze zásobníku"}], walkDecisions[step.kind], at, "walk"),
        answer: walkDecisions[step.kind],
        why: () => why,
    });
    if (step.kind === "pop" && step.released.offset >= 0)
        cellQuestion(c, step, index, at);
    c.lastDecision = index;
}

// A pop at index, asked at at with its decision: which cell does it
// release? The cell on top, pushed on the way down to the son the walk
// now comes up from.
function cellQuestion(c, step, index, at) {
    const cells = c.steps[index - 1].stack;
    const gone = step.released;
    const son = c.steps[c.lastDecision].current;
    const side = c.sideOf(son);
    c.add(at, {
        id: `cell-${index}`,
        kind: "cell",
        shows: index,
        en: "Which cell does list_pop release?",
        cs: "Kterou buňku list_pop uvolní?",
        choices: c.dealt(cells.map((cell) => ({id: String(cell.offset), node: cell.node,
            en: `${hex(cell.offset)}, holding ${c.named(cell.node)}`,
            cs: `${hex(cell.offset)} s uzlem ${c.named(cell.node)}`})), String(gone.offset), at, "cell"),
        answer: String(gone.offset),
        why: () => ({
            en: `list_pop takes the cell on top of the stack, the one pushed last: ${hex(gone.offset)}, holding ${
                c.named(gone.node)}, pushed on the way down to its ${side} son ${c.named(son)}.`,
            cs: `list_pop bere buňku z vrcholu zásobníku, tedy tu uloženou naposledy: ${hex(gone.offset)} s uzlem ${
                c.named(gone.node)}, uloženou při sestupu k jeho ${side === "left" ? "levému" : "pravému"} synovi ${c.named(son)}.`}),
    });
}

// The lines the run may go on at after the longjmp, as the trace names
// them: where it does (the setjmp's line), where a push that did not fail
// goes on and where print_tree's return goes on.
function resumePlaces(trace) {
    const named = trace.namedLines;
    return [named.landing, named.pushed, named.afterWalk].map((at) => codeChoice(trace, at.function, at.line));
}

// The message after the longjmp, at index: where does the run go on
// (asked before the jump's step, whose caption names the setjmp), and what
// does it print?
function messageQuestions(c, step, index) {
    const jump = c.steps[index - 1];
    const landing = c.trace.namedLines.landing;
    const line = c.trace.functions[landing.function].first + landing.line;
    const resumed = `${step.function}:${step.lines[0]}`;
    c.add(index - 1, {
        id: `resume-${index}`,
        kind: "resume",
        en: "Where does the run go on after std::longjmp(recovery, 1)?",
        cs: "Kde běh pokračuje po std::longjmp(recovery, 1)?",
        choices: c.dealt(resumePlaces(c.trace), resumed, index - 1, "resume"),
        answer: resumed,
        why: () => ({
            en: `std::longjmp(recovery, 1) takes the run back to where setjmp(recovery) saved its state, print_tree's line ${line}: that setjmp returns a second time, now with 1, not 0.`,
            cs: `std::longjmp(recovery, 1) vrátí běh tam, kde volání setjmp(recovery) uložilo stav běhu, na řádek ${line} funkce print_tree: toto volání setjmp se vrátí podruhé, tentokrát s hodnotou 1, ne 0.`}),
    });
    const message = c.trace.output.slice(jump.written, step.written).trim();
    c.add(index, {
        id: `message-${index}`,
        kind: "message",
        en: "What does the program print then?",
        cs: "Co program potom vypíše?",
        choices: c.dealt([{id: "message", en: `“${message}”`, cs: `„${message}“`},
            {id: "nothing", en: "nothing: print_tree returns at once", cs: "nic: print_tree se hned vrátí"},
            {id: "listing", en: "the rest of the listing", cs: "zbytek výpisu"}], "message", index, "message"),
        answer: "message",
        why: () => ({
            en: `setjmp now returns 1, so setjmp(recovery) != 0 holds and the if's body runs: fputs writes “${message}” after the lines already written.`,
            cs: `setjmp teď vrátí 1, takže podmínka setjmp(recovery) != 0 platí a provede se tělo příkazu if: fputs vypíše „${message}“ za již vypsané řádky.`}),
    });
}

// The harder level: which line runs next, wherever the next step's line
// is the one that does (line-questions.js), beside the step's other
// questions, after them.
function lineQuestions(c) {
    c.steps.forEach((step, index) => {
        const question = lineQuestion(c.trace, c.steps[index - 1], step, {id: `line-${index}`, program: null,
            caption: {en: step.en, cs: step.cs}, rows: () => document.getElementById("source")});
        if (question)
            c.add(index, question);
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
