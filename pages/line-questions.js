/* The harder level's question of the predict mode, on both pages
 * (predict.js says what a question is): which line runs next? Its choices
 * are the lines of the code panel of the function shown, its answer the
 * first line of the next step, which is the line that really runs next:
 * it is asked only where the trace says so, where the next step follows
 * the one shown (its follows: the program runs nothing between them, no
 * test of a loop or a branch and no other line, doc/trace.md), in the
 * same function, on a line not highlighted already. Tests are no steps,
 * so where one runs between two steps the question is not asked.
 * lineQuestion(trace, shown, next, words) takes the trace, the step shown
 * and the next (a tree step, or a list step's column of one program) and
 * {id, program, caption, rows, mark}: the question's id, the list's
 * program (null on the tree page), the words of the step that answers
 * ({en, cs}), rows(), the code panel whose lines are offered, and
 * mark(on, choose), if any, beside the question's own (the list's shows
 * the program's column); it returns the question, or null where none is
 * well posed. The question's focus lands on the first line offered that
 * stands in view (lineInView). */
/* global lineInView */
/* exported lineQuestion */
"use strict";

function lineQuestion(trace, shown, next, words) {
    if (!shown || !next.follows || next.function !== shown.function || next.lines.length === 0 ||
        shown.lines.includes(next.lines[0]))
        return null;
    const f = trace.functions[next.function];
    const line = next.lines[0];
    const number = f.first + line;
    const who = words.program ? `${words.program}: ` : "";
    const question = {
        id: words.id,
        kind: "line",
        en: `${who}${who ? "which" : "Which"} line runs next? Pick it in the code of ${f.name}.`,
        cs: `${who}${who ? "který" : "Který"} řádek se provede jako další? Vyberte ho v kódu funkce ${f.name}.`,
        choices: [],
        get rows() {
            return words.rows();
        },
        answer: line,
        why: () => ({en: `line ${number} is the next to run: ${words.caption.en}`,
            cs: `další se provede řádek ${number}: ${words.caption.cs}`}),
    };
    if (words.program)
        question.program = words.program;
    // The page draws the code panel anew with the step, when the question
    // opens too (its panel takes room): the line the learner focused goes
    // with it, so the focus lands again on the line that had it, else on
    // the first line offered in view, found anew in the panel as drawn.
    let focused = null;
    let placing = false;
    const place = (rows) => {
        const row = rows.find((r) => r.dataset.choice === focused) || lineInView(question.rows);
        placing = true; // the page's focus, not the learner's
        row.focus({preventScroll: true});
        placing = false;
    };
    question.mark = (on, choose) => {
        if (words.mark)
            words.mark(on, choose);
        const rows = on && question.rows ? [...question.rows.querySelectorAll(".choosable")] : [];
        for (const row of rows)
            row.addEventListener("focus", () => (focused = placing ? focused : row.dataset.choice));
        const lost = !document.activeElement || document.activeElement === document.body;
        if (rows.length > 0 && lost)
            place(rows);
    };
    // The question's focus as it opens: on the first line offered in view.
    question.focus = () => {
        focused = null;
        const rows = question.rows ? [...question.rows.querySelectorAll(".choosable")] : [];
        if (rows.length > 0)
            place(rows);
    };
    return question;
}
