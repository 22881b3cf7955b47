/* The list page's questions of the predict mode (predict.js says what a
 * question is), each answered by the recorded steps that follow it: at an
 * insertion's start, for each program in turn, which statement links the
 * new item in; with hard, the line each program's next step highlights,
 * where it is the same function's.
 * listQuestions(trace, hard, showProgram) takes the trace, the level and
 * showProgram(program), which shows a program's column where one is shown
 * at a time (list.js); it returns a Map from a step's index to its
 * questions. */
/* global codeChoice */
/* exported listQuestions */
"use strict";

// How the strategies differ, said after each link question.
const listDiffer = {
    en: "chainplace allocates the item at its place (create_item, from zarad_rek2 or zarad); chainsplice allocates it first, in zarad, and links it in after (zarad or zarad_rek).",
    cs: "chainplace alokuje prvek na jeho místě (create_item, ze zarad_rek2 nebo zarad); chainsplice ho alokuje nejdřív, v zarad, a zapojí ho až potom (zarad nebo zarad_rek).",
};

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

// At each insertion's start, for program: which statement links the new
// item into the list? add(step, question) adds one.
function linkQuestions(trace, program, add, showProgram) {
    const steps = trace.steps;
    const choices = linkCandidates(trace, program);
    steps.forEach((step, index) => {
        if (index === 0 || step.segment === steps[index - 1].segment || step.segment > trace.keys.length)
            return;
        const linked = steps.findIndex((s, at) => at > index && s.segment === step.segment && s[program].links);
        if (linked < 0)
            return; // a refused insertion links nothing
        const key = trace.keys[step.segment - 1];
        const linking = steps[linked][program];
        const right = codeChoice(trace, linking.function, linking.lines[0]);
        add(index, {
            id: `link-${program}-${step.segment}`,
            kind: "link",
            program,
            shows: linked,
            en: `${program}: which statement links the new item ${key} into the list?`,
            cs: `${program}: který příkaz zapojí nový prvek ${key} do seznamu?`,
            choices,
            answer: right.id,
            why: () => ({en: `${right.en.replace(/^[^:]*: /, "")} links it: ${linking.en} ${listDiffer.en}`,
                cs: `${right.cs.replace(/^[^:]*: /, "")} ho zapojí: ${linking.cs} ${listDiffer.cs}`}),
            mark: (on) => on && showProgram(program),
        });
    });
}

// The harder level, for program: the next line, where no link is asked
// (busy) and its next step highlights another line of the function shown.
function listLineQuestions(trace, program, busy, add, showProgram) {
    const steps = trace.steps;
    steps.forEach((step, index) => {
        const column = step[program];
        const before = index > 0 ? steps[index - 1][program] : null;
        if (!before || column.function !== before.function || column.lines.length === 0 ||
            column.lines[0] === before.lines[0] || busy.has(index))
            return;
        const f = trace.functions[column.function];
        add(index, {
            id: `line-${program}-${index}`,
            kind: "line",
            program,
            en: `${program}: which line does the next step highlight? Pick it in the code of ${f.name}.`,
            cs: `${program}: který řádek zvýrazní další krok? Vyberte ho v kódu funkce ${f.name}.`,
            choices: [],
            get rows() {
                return document.querySelector(`[data-program="${program}"] .source`);
            },
            answer: column.lines[0],
            why: () => ({en: `line ${f.first + column.lines[0]}: ${column.en || step.en}`,
                cs: `řádek ${f.first + column.lines[0]}: ${column.cs || step.cs}`}),
            mark: (on) => on && showProgram(program),
        });
    });
}

function listQuestions(trace, hard, showProgram) {
    const programs = ["chainplace", "chainsplice"];
    const asked = new Map();
    const add = (step, question) => asked.set(step, [...(asked.get(step) || []), question]);
    for (const program of programs)
        linkQuestions(trace, program, add, showProgram);
    const busy = new Set(asked.keys());
    if (hard) // at a step, each program's question in turn
        for (const program of programs)
            listLineQuestions(trace, program, busy, add, showProgram);
    return asked;
}
