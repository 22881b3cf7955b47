/* The predict mode: stepping forward onto a step that has a question asks
 * it first, and shows the step once it is answered (or its answer asked
 * for), saying right or not quite and why; at the last step, the tally
 * (tally.js). While a question is open the page shows the step before it,
 * and the verdict of a question before it at the same step only as right
 * or not; a question closes when the page goes to another step (the
 * buttons, the browser's Back, an address typed) or the mode is turned off.
 * startPredict(page, questionsOf) takes the page (startPage) and the page's
 * questions: questionsOf(trace, hard) is a Map from a step's index to its
 * questions, asked in turn (tree-questions.js, list-questions.js); each is
 *   {id, kind, en, cs, choices: [{id, en, cs, code, node}], answer, why(choice) → {en, cs},
 *    mark(on, choose), rows, shows, program, skipped, focus()}
 * where id names it within its trace, kind what it asks (insert, listing,
 * walk, cell, resume, message, place, link, line; a choice's node is the node it
 * names, where it names one), answer is the id of the right choice,
 * why gives the reason shown after a choice (null: the answer asked for),
 * mark, if given, draws the choices into the page (on) or takes them away,
 * choose(id) answering; rows, if given, is a code panel whose lines are the
 * choices (their ids the lines' indexes); shows, if given, the step whose
 * drawing shows the answer (else the step it stands before), where the
 * tally's link goes; program, if given, the program it asks of; skipped,
 * if given, the letters that its choices' lettering leaves out, where its
 * words name something so (the list's L); focus, if given, puts the
 * focus as it opens (else it lands on its first choice). The tally
 * of each page and run, each question's first try, is kept in the
 * browser's storage (tally.js), and a question missed may be asked again.
 * Also exposes choiceLetter, codeChoice and lineInView, which the
 * questions use. */
/* global startTally, startTallyView */
/* exported startPredict, choiceLetter, codeChoice, lineInView */
"use strict";

// The letter of the choice at (from 0): A to Z, then AA, AB, …, without
// the letters of skipped.
const choiceLetter = (at, skipped = "") => {
    const letters = [..."ABCDEFGHIJKLMNOPQRSTUVWXYZ"].filter((letter) => !skipped.includes(letter));
    return (at < letters.length ? "" : letters[Math.floor(at / letters.length) - 1]) + letters[at % letters.length];
};

// A choice that names line l of the trace's function f, as the code
// panel numbers it: "print_tree, 100: if (setjmp(recovery) != 0) {".
function codeChoice(trace, f, l) {
    const source = trace.functions[f];
    const code = `${source.name}, ${source.first + l}: ${source.lines[l].trim()}`;
    return {id: `${f}:${l}`, code: true, en: code, cs: code};
}

// The verdict on choice (null: the answer asked for), in both languages,
// with its judgement alone (judged), which is all said of it while the
// next question of its step is open.
function verdictOf(question, choice) {
    const why = question.why(choice);
    if (choice === null)
        return {en: `The answer: ${why.en}`, cs: `Odpověď: ${why.cs}`, judged: {en: "answer shown", cs: "odpověď ukázána"}};
    return choice === question.answer
        ? {en: `Right: ${why.en}`, cs: `Správně: ${why.cs}`, judged: {en: "right", cs: "správně"}}
        : {en: `Not quite: ${why.en}`, cs: `Ne úplně: ${why.cs}`, judged: {en: "not quite", cs: "ne úplně"}};
}

// The question's choices as buttons, lettered as the drawing marks them,
// each answering with answer(id); say(words) picks the page's language.
function choiceButtons(question, say, answer) {
    return question.choices.map((choice, at) => {
        const button = document.createElement("button");
        button.type = "button";
        button.dataset.choice = choice.id;
        if (choice.node !== undefined)
            button.dataset.node = String(choice.node);
        button.append(`${choiceLetter(at, question.skipped)}: `);
        const words = document.createElement(choice.code ? "code" : "span");
        words.textContent = say(choice);
        button.append(words);
        button.addEventListener("click", () => answer(choice.id));
        return button;
    });
}

// The lines of the code panel rows as choices, each answering with
// answer(line); en: the page is in English.
function markRows(rows, en, answer) {
    for (const row of rows.querySelectorAll("span[data-line]")) {
        const line = Number(row.dataset.line);
        row.classList.add("choosable");
        row.setAttribute("role", "button");
        row.tabIndex = 0;
        row.dataset.choice = String(line);
        row.setAttribute("aria-label", `${en ? "line" : "řádek"} ${row.textContent.trim().split(/\s+/)[0]}`);
        row.onclick = () => answer(line);
        row.onkeydown = (event) => {
            if (event.key === "Enter" || event.key === " ") {
                event.preventDefault();
                event.stopPropagation();
                answer(line);
            }
        };
    }
}

// The question's choices in the page, each answering with answer(id):
// the code's lines, the drawing's marks. en: the page is in English.
function markChoices(question, en, answer) {
    if (question.rows)
        markRows(question.rows, en, answer);
    if (question.mark)
        question.mark(true, answer);
}

// The first of the lines offered in the code panel rows that stands whole
// in its view as it is scrolled, else the first: the focus lands on a
// line in view, and the panel keeps the highlighted lines in view.
function lineInView(rows) {
    const offered = [...rows.querySelectorAll(".choosable")];
    const view = rows.getBoundingClientRect();
    const top = view.top + rows.clientTop;
    const bottom = top + rows.clientHeight;
    return offered.find((row) => {
        const box = row.getBoundingClientRect();
        return box.height > 0 && box.top >= top - 1 && box.bottom <= bottom + 1;
    }) || offered[0];
}

// The focus on the question's first choice, a button or a line of code
// (the first in view), or where the question's own focus() puts it.
function focusChoice(question) {
    if (question.focus)
        return question.focus();
    const first = document.getElementById("choices").querySelector("button") ||
        (question.rows && lineInView(question.rows));
    if (first)
        first.focus({preventScroll: true});
}

// The code's lines chosen from no more.
function unmarkRows() {
    for (const row of document.querySelectorAll(".source .choosable")) {
        row.classList.remove("choosable");
        row.removeAttribute("role");
        row.removeAttribute("tabindex");
        row.removeAttribute("aria-label");
        row.onclick = row.onkeydown = null;
    }
}

// The question panel open on question, its choices as buttons answering
// with answer(id); say(words) picks the page's language.
function showQuestion(question, say, answer) {
    const panel = document.getElementById("question");
    panel.hidden = false;
    panel.classList.add("asking");
    document.getElementById("tally").hidden = true;
    document.getElementById("question-text").textContent = say(question);
    panel.dataset.kind = question.kind;
    document.getElementById("choices").replaceChildren(...choiceButtons(question, say, answer));
}

// The questions of the trace shown, at the level chosen (hard: the next
// line too), made once for each: {at(step), known(), firstAt(ids)}, the
// questions before a step, all of them (a Map from their ids, in the order
// asked) and the first step that asks one of ids.
function startQuestions(page, questionsOf) {
    let questions = new Map();
    let madeFor = null;
    let madeAt = null;
    const at = (step) => {
        if (madeFor !== page.trace() || madeAt !== page.predicting()) {
            madeFor = page.trace();
            madeAt = page.predicting();
            questions = questionsOf(madeFor, madeAt === "hard");
        }
        return questions.get(step) || [];
    };
    const steps = () => {
        at(0);
        return [...questions.keys()].sort((a, b) => a - b);
    };
    const known = () => new Map(steps().flatMap((step) => questions.get(step)).map((question) => [question.id, question]));
    const firstAt = (ids) => steps().find((step) => questions.get(step).some((question) => ids.has(question.id)));
    return {at, known, firstAt};
}

// The verdicts of the step shown (said, in turn) in the question panel:
// while the next question of the step is open (asking), the judgement of
// the one before alone, its reason folded away (it may name the next
// answer); else each in full, the last in the verdict.
function showVerdicts(said, asking, say) {
    const before = document.getElementById("verdict-before");
    const verdict = document.getElementById("verdict");
    const last = said[said.length - 1];
    if (asking) {
        before.textContent = last ? say({en: `The question before: ${last.judged.en}.`,
            cs: `Předchozí otázka: ${last.judged.cs}.`}) : "";
        verdict.textContent = "";
        return;
    }
    before.textContent = said.slice(0, -1).map(say).join(" ");
    verdict.textContent = last ? say(last) : "";
}

// The tally's entry of a question answered by choice (null: its answer
// asked for), asked before step: the first try, or a try again where the
// question was to be asked again. The entry's step is the one that shows
// the answer (question.shows), else the step it stands before.
function tallied(kept, question, choice, step) {
    const entry = kept[question.id];
    if (!entry) {
        kept[question.id] = {right: choice === question.answer, revealed: choice === null,
            step: question.shows !== undefined ? question.shows : step};
    } else if (entry.retry) {
        entry.again = choice === question.answer;
        delete entry.retry;
    }
    return kept;
}

function startPredict(page, questionsOf) {
    const say = (words) => (page.language() === "en" ? words.en : words.cs);
    const questions = startQuestions(page, questionsOf);
    const tally = startTally(page);
    let open = null; // {step, pending, proceed}: the questions standing before step
    let said = []; // the verdicts of the questions before saidAt, kept while it is shown
    let saidAt = -1;
    let askedIn = null; // the language the question was set in
    const unmark = () => {
        unmarkRows();
        if (open && open.pending[0].mark)
            open.pending[0].mark(false);
    };
    const answer = (question, choice) => {
        tally.write(tallied(tally.read(), question, choice, open.step));
        said.push(verdictOf(question, choice));
        unmark();
        open.pending.shift();
        if (open.pending.length > 0)
            return ask();
        const {proceed} = open;
        open = null;
        return proceed();
    };
    // The page draws the choices anew at each step shown, so they are
    // marked anew too.
    const mark = (question) => markChoices(question, page.language() === "en", (id) => answer(question, id));
    // The question first in line, its choices as buttons or as the code
    // panel's lines.
    const ask = () => {
        const question = open.pending[0];
        showQuestion(question, say, (id) => answer(question, id));
        showVerdicts(said, true, say);
        askedIn = page.language();
        mark(question);
        focusChoice(question);
    };
    document.getElementById("reveal").addEventListener("click", () => open && answer(open.pending[0], null));
    const showTally = startTallyView(page, tally, questions.known, {
        again: () => page.go(0),
        // Asked again from the step before the first of them.
        retry: (ids) => page.go(Math.max(0, (questions.firstAt(ids) || 1) - 1)),
    });
    page.ask((step, proceed) => {
        const kept = tally.read();
        const pending = questions.at(step).filter((question) => !kept[question.id] || kept[question.id].retry);
        if (pending.length === 0)
            return false;
        said = [];
        saidAt = step;
        open = {step, pending, proceed};
        ask();
        return true;
    });
    page.onShow((step, asking) => {
        if (asking && open) // shown anew (resized, another language): the question too
            return askedIn !== page.language() ? ask() : mark(open.pending[0]);
        if (open) { // the page went elsewhere, or the mode off: the question closes
            unmark();
            open = null;
        }
        if (step !== saidAt)
            said = [];
        showVerdicts(said, false, say);
        return showNoQuestion(page, step, said.length > 0, showTally);
    });
}

// The question panel at a step with no question open: the verdicts said
// of it, if any (verdicts), and in the predict mode at the last step the
// tally (showTally); hidden when it has neither.
function showNoQuestion(page, step, verdicts, showTally) {
    const panel = document.getElementById("question");
    const predicting = page.predicting() !== "off";
    const last = step === page.trace().steps.length - 1;
    panel.classList.remove("asking");
    document.getElementById("question-text").textContent = "";
    document.getElementById("choices").replaceChildren();
    document.getElementById("tally").hidden = true;
    if (predicting && last)
        showTally();
    panel.hidden = !predicting || (!verdicts && !last);
}
