/* The list page's questions of the predict mode (predict.js says what a
 * question is), each answered by the recorded steps that follow it: at an
 * insertion's start, for each program in turn, where the new item goes (L
 * or an item's link, picked in the drawing) and which statement links it
 * in; with hard, the line each program runs next, where its next step's
 * line is that line (line-questions.js).
 * listQuestions(trace, hard, showProgram, markPositions) takes the trace,
 * the level, showProgram(program), which shows a program's column where
 * one is shown at a time, and markPositions(program, positions, choose,
 * skipped), which letters the positions in its drawing (list.js), the
 * letters of skipped left out; it returns a Map from a step's index to its
 * questions. */
/* global codeChoice, hex, lineQuestion */
/* exported listQuestions */
"use strict";

// How the strategies differ, said once a page: after the first question
// on the statement that links an item in that the second program is asked,
// once both have been.
const listDiffer = {
    en: "chainplace allocates the item at its place (create_item, from zarad_rek2 or zarad); chainsplice allocates it first, in zarad, and links it in after (zarad or zarad_rek).",
    cs: "chainplace alokuje prvek na jeho místě (funkcí create_item, volanou ze zarad_rek2 nebo ze zarad); chainsplice ho alokuje nejdřív, v zarad, a do seznamu ho zapojí až potom (v zarad nebo v zarad_rek).",
};

// A position of the list (items, [{offset, key}]) in both languages: L
// (0) or the link of the item before it; an item named by its key, and by
// its offset too where its key repeats. (Short, as a choice's words; the
// reasons say the Czech "ukazatel link prvku 5".)
function positionWords(items, position) {
    if (position === 0)
        return {en: "L", cs: "L"};
    const item = items[position - 1];
    const repeated = items.filter((other) => other.key === item.key).length > 1;
    const name = repeated ? `${item.key} (${hex(item.offset)})` : String(item.key);
    return {en: `the link of ${name}`, cs: `link prvku ${name}`};
}

// Where an insertion puts key into the list before it (items), at
// position, and the comparisons that decide it, as zarad_rek2 and zarad_rek
// make them (current->key > key): the first key greater than the new one
// gets it in front, the last key not greater behind.
function placeReason(items, position, key) {
    const into = positionWords(items, position);
    const before = items[position - 1];
    const after = items[position];
    if (items.length === 0)
        return {en: `L is NULL, so ${key} goes into L itself`, cs: `L je NULL, takže ${key} patří přímo do L`};
    if (!before)
        return {en: `${after.key} > ${key}, so ${key} goes in front of ${after.key}: into L`,
            cs: `${after.key} > ${key}, takže ${key} patří před ${after.key}: do L`};
    if (!after)
        return {en: `${before.key} ≤ ${key} and ${before.key} is the last item, so ${key} goes behind it: into ${into.en}`,
            cs: `${before.key} ≤ ${key} a ${before.key} je poslední prvek, takže ${key} patří za něj: do ukazatele ${into.cs}`};
    return {en: `${before.key} ≤ ${key} and ${after.key} > ${key}, so ${key} goes between ${before.key} and ${after.key}: into ${into.en}`,
        cs: `${before.key} ≤ ${key} a ${after.key} > ${key}, takže ${key} patří mezi ${before.key} a ${after.key}: do ukazatele ${into.cs}`};
}

// The insertions of program that link their item in: for each, the step
// that starts it (at), the key, the step that links it (linked), the list
// before it and the position it is stored into. A refused insertion links
// nothing, and is left out: no one can foresee a refusal.
function listInsertions(trace, program) {
    const steps = trace.steps;
    const insertions = [];
    steps.forEach((step, at) => {
        if (at === 0 || step.segment === steps[at - 1].segment || step.segment > trace.keys.length)
            return;
        const linked = steps.findIndex((s, index) => index > at && s.segment === step.segment && s[program].links);
        if (linked < 0)
            return;
        const column = steps[linked][program];
        const items = column.items.filter((item) => item.offset !== column.fresh.offset);
        insertions.push({at, segment: step.segment, key: trace.keys[step.segment - 1], linked, items, position: column.stored});
    });
    return insertions;
}

// The letters that the positions' lettering leaves out: L names the head,
// and the letter L would name an item's link beside it (from the twelfth).
const placeSkipped = "L";

// At an insertion's start, for program: where does the new item go? The
// positions (L, each item's link) as choices, lettered in the drawing from
// left to right (without L); asked where there are two at least.
function placeQuestion(program, insertion, add, view) {
    const {at, key, linked, items, position} = insertion;
    if (items.length === 0)
        return;
    const positions = [0, ...items.map((item, i) => i + 1)];
    add(at, {
        id: `place-${program}-${insertion.segment}`,
        kind: "place",
        program,
        shows: linked,
        en: `${program}: where does the new item ${key} go? Pick the pointer that will point to it: L or an item's link.`,
        cs: `${program}: kam patří nový prvek ${key}? Vyberte ukazatel, který na něj bude ukazovat: L nebo link některého prvku.`,
        choices: positions.map((p) => ({id: String(p), ...positionWords(items, p)})),
        answer: String(position),
        skipped: placeSkipped,
        why: () => {
            const reason = placeReason(items, position, key);
            return {en: `${reason.en}.`, cs: `${reason.cs}.`};
        },
        mark: (on, choose) => {
            if (on)
                view.showProgram(program);
            view.markPositions(program, on ? positions : [], choose, placeSkipped);
        },
    });
}

// The statements of program that link the new item in or store its own
// link (the trace's links and kind): the candidates, the same for every
// insertion, as choices in the order of their words.
function linkCandidates(trace, program) {
    const candidates = new Map();
    for (const step of trace.steps) {
        const column = step[program];
        if ((column.links || column.kind === "storeLink") && column.lines.length > 0) {
            const statement = codeChoice(trace, column.function, column.lines[0]);
            candidates.set(statement.id, statement);
        }
    }
    return [...candidates.values()].sort((a, b) => (a.en < b.en ? -1 : 1));
}

// At an insertion's start, for program: which statement links the new
// item into the list? The reason names the comparison that decides the
// branch, and, where differ is the question's (the first of the last
// program asked), how the strategies differ.
function linkQuestion(trace, program, insertion, add, context) {
    const {at, key, linked, items, position} = insertion;
    const linking = trace.steps[linked][program];
    const right = codeChoice(trace, linking.function, linking.lines[0]);
    const statement = right.en.replace(/^[^:]*: /, "");
    const name = trace.functions[linking.function].name;
    const place = placeReason(items, position, key);
    // chainplace's create_item allocating into L itself.
    const straight = linking.kind === "allocate"
        ? {en: "; zarad hands create_item the address of L, and create_item stores the new item's address straight into L as it allocates it",
            cs: "; zarad předá funkci create_item adresu L a create_item uloží adresu nového prvku rovnou do L, hned jak ho alokuje"}
        : {en: "", cs: ""};
    const differ = context.differ === insertion ? {en: ` ${listDiffer.en}`, cs: ` ${listDiffer.cs}`} : {en: "", cs: ""};
    add(at, {
        id: `link-${program}-${insertion.segment}`,
        kind: "link",
        program,
        shows: linked,
        en: `${program}: which statement links the new item ${key} into the list?`,
        cs: `${program}: který příkaz zapojí nový prvek ${key} do seznamu?`,
        choices: context.choices,
        answer: right.id,
        why: () => ({en: `${statement} in ${name} links it: ${place.en}${straight.en}.${differ.en}`,
            cs: `příkaz ${statement} ve funkci ${name} zapojí nový prvek: ${place.cs}${straight.cs}.${differ.cs}`}),
        mark: (on) => on && context.showProgram(program),
    });
}

// The harder level, for program: which line runs next, wherever the next
// step's line is the one that does (line-questions.js).
function listLineQuestions(trace, program, add, showProgram) {
    const steps = trace.steps;
    steps.forEach((step, index) => {
        const column = step[program];
        const question = lineQuestion(trace, index > 0 ? steps[index - 1][program] : null, column, {
            id: `line-${program}-${index}`,
            program,
            caption: {en: column.en || step.en, cs: column.cs || step.cs},
            rows: () => document.querySelector(`[data-program="${program}"] .source`),
            mark: (on) => on && showProgram(program),
        });
        if (question)
            add(index, question);
    });
}

function listQuestions(trace, hard, showProgram, markPositions) {
    const programs = ["chainplace", "chainsplice"];
    const asked = new Map();
    const add = (step, question) => asked.set(step, [...(asked.get(step) || []), question]);
    const view = {showProgram, markPositions};
    const insertions = new Map(programs.map((program) => [program, listInsertions(trace, program)]));
    const last = programs.filter((program) => insertions.get(program).length > 0).pop();
    const context = {showProgram, differ: last && insertions.get(last)[0]};
    // At an insertion's start, each program's questions in turn: where,
    // then which statement.
    for (const program of programs) {
        context.choices = linkCandidates(trace, program);
        for (const insertion of insertions.get(program)) {
            placeQuestion(program, insertion, add, view);
            linkQuestion(trace, program, insertion, add, context);
        }
    }
    if (hard) // at a step, each program's question in turn
        for (const program of programs)
            listLineQuestions(trace, program, add, showProgram);
    return asked;
}
