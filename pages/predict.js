/* The predict mode: stepping forward onto a step that has a question asks
 * it first, and shows the step once it is answered (or its answer asked
 * for), saying right or not quite and why; at the last step, the tally.
 * startPredict(page, questionsOf) takes the page (startPage) and the page's
 * questions: questionsOf(trace, hard) is a Map from a step's index to its
 * questions, asked in turn (tree-questions.js, list-questions.js); each is
 *   {id, kind, en, cs, choices: [{id, en, cs, code, node}], answer, why(choice) → {en, cs},
 *    mark(on, choose), rows, skipped}
 * where id names it within its trace, kind what it asks (insert, listing,
 * walk, cell, resume, message, place, link, line; a choice's node is the node it
 * names, where it names one), answer is the id of the right choice,
 * why gives the reason shown after a choice (null: the answer asked for),
 * mark, if given, draws the choices into the page (on) or takes them away,
 * choose(id) answering; rows, if given, is a code panel whose lines are the
 * choices (their ids the lines' indexes); skipped, if given, the letters
 * that its choices' lettering leaves out, where its words name something
 * so (the list's L). The tally of each page and run,
 * right at the first try out of asked, is kept in the browser's storage.
 * Also exposes choiceLetter and codeChoice, which the questions use. */
/* exported startPredict, choiceLetter, codeChoice */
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

// The tally of the page's run shown: {question id: {right, step}}, each
// question's first try, in the browser's storage where it keeps one, else
// for as long as the page is open. Returns {read(), write(tally), stored()}.
function startTally(page) {
    let stored = true;
    const storageKey = () => `pages.tally:${page.trace().title.en}:${page.run() || "own"}`;
    const memory = new Map();
    return {
        read: () => {
            try {
                return JSON.parse(window.localStorage.getItem(storageKey()) || "{}");
            } catch (error) {
                stored = false;
                return memory.get(storageKey()) || {};
            }
        },
        write: (tally) => {
            memory.set(storageKey(), tally);
            try {
                window.localStorage.setItem(storageKey(), JSON.stringify(tally));
            } catch (error) {
                stored = false;
            }
        },
        stored: () => stored,
    };
}

// The verdict on choice (null: the answer asked for), in both languages.
function verdictOf(question, choice) {
    const why = question.why(choice);
    return choice === null ? {en: `The answer: ${why.en}`, cs: `Odpověď: ${why.cs}`}
        : choice === question.answer ? {en: `Right: ${why.en}`, cs: `Správně: ${why.cs}`}
            : {en: `Not quite: ${why.en}`, cs: `Ne tak docela: ${why.cs}`};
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

// The focus on the question's first choice, a button or a line of code.
function focusChoice(question) {
    const first = document.getElementById("choices").querySelector("button") ||
        (question.rows && question.rows.querySelector(".choosable"));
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

// The steps missed, as links that go to them (page.go).
function missedSteps(page, missed, en) {
    const list = document.createElement("p");
    list.className = "missed";
    list.append(en ? "Missed: " : "Chybně: ");
    missed.forEach((step, at) => {
        const link = Object.assign(document.createElement("a"), {href: page.addressOf(step)});
        link.textContent = `${en ? "step" : "krok"} ${step + 1}`;
        link.dataset.step = String(step);
        link.addEventListener("click", (event) => {
            event.preventDefault();
            page.go(step);
        });
        list.append(...(at > 0 ? [", ", link] : [link]));
    });
    return list;
}

// The tally's words in summary: right at the first try out of asked of
// entries (the tally's of the questions this run asks), the steps missed,
// and whether the browser keeps the tally (stored).
function tallyWords(page, summary, entries, stored, en) {
    const right = entries.filter((entry) => entry.right).length;
    const line = document.createElement("p");
    line.textContent = entries.length === 0 ? (en ? "No question answered yet." : "Zatím žádná zodpovězená otázka.")
        : en ? `Right at the first try: ${right} of ${entries.length}.`
            : `Správně napoprvé: ${right} z ${entries.length}.`;
    const missed = [...new Set(entries.filter((entry) => !entry.right).map((entry) => entry.step))]
        .sort((a, b) => a - b);
    const parts = [line];
    if (missed.length > 0)
        parts.push(missedSteps(page, missed, en));
    if (!stored) {
        const note = document.createElement("p");
        note.className = "note";
        note.textContent = en
            ? "This browser keeps nothing for a page opened from the disk: the tally lasts while the page is open."
            : "Tento prohlížeč si pro stránku otevřenou z disku nic neuloží: výsledky vydrží, dokud je stránka otevřená.";
        parts.push(note);
    }
    // The words anew, the button kept: a step shown again (the panels
    // resized) leaves the focus where it was.
    summary.replaceChildren(...parts);
    return right;
}

// The tally's view, at the last step: right at the first try out of asked,
// the steps missed, a way to start again (again(), after the tally is
// cleared). known() is the ids of the questions this run asks at this
// level: a tally kept from another version of the page, or the other
// level, counts none. Returns show().
function startTallyView(page, tally, known, again) {
    const view = document.getElementById("tally");
    const summary = document.createElement("div");
    summary.className = "summary";
    const button = Object.assign(document.createElement("button"), {type: "button", id: "start-again"});
    button.addEventListener("click", () => {
        tally.write({});
        again();
    });
    view.replaceChildren(summary, button);
    return () => {
        const ids = known();
        const entries = Object.entries(tally.read()).filter(([id]) => ids.has(id)).map(([, entry]) => entry);
        const en = page.language() === "en";
        view.hidden = false;
        view.dataset.right = String(tallyWords(page, summary, entries, tally.stored(), en));
        view.dataset.asked = String(entries.length);
        button.textContent = en ? "Start again" : "Začít znovu";
    };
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
// line too), made once for each: {at(step), known()}, the questions before
// a step and the ids of all.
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
    const known = () => {
        at(0);
        return new Set([...questions.values()].flat().map((question) => question.id));
    };
    return {at, known};
}

function startPredict(page, questionsOf) {
    const element = (id) => document.getElementById(id);
    const verdict = element("verdict");
    const say = (words) => (page.language() === "en" ? words.en : words.cs);
    const questions = startQuestions(page, questionsOf);
    const tally = startTally(page);
    let open = null; // {step, pending, proceed}: the questions standing before step
    let said = null; // the verdict's words, kept while its step is shown
    let saidAt = -1;
    let askedIn = null; // the language the question was set in
    const unmark = () => {
        unmarkRows();
        if (open && open.pending[0].mark)
            open.pending[0].mark(false);
    };
    const showVerdict = () => (verdict.textContent = said ? say(said) : "");
    const answer = (question, choice) => {
        const kept = tally.read();
        if (!kept[question.id])
            kept[question.id] = {right: choice === question.answer, step: open.step};
        tally.write(kept);
        said = verdictOf(question, choice);
        unmark();
        open.pending.shift();
        if (open.pending.length > 0)
            return ask();
        const {step, proceed} = open;
        open = null;
        saidAt = step;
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
        showVerdict();
        askedIn = page.language();
        mark(question);
        focusChoice(question);
    };
    element("reveal").addEventListener("click", () => open && answer(open.pending[0], null));
    const showTally = startTallyView(page, tally, questions.known, () => {
        said = null;
        page.go(0);
    });
    page.ask((step, proceed) => {
        const kept = tally.read();
        const pending = questions.at(step).filter((question) => !kept[question.id]);
        if (pending.length === 0)
            return false;
        said = null;
        open = {step, pending, proceed};
        ask();
        return true;
    });
    page.onShow((step, asking) => {
        if (asking && open) // shown anew (resized, another language): the question too
            return askedIn !== page.language() ? ask() : mark(open.pending[0]);
        if (open) {
            unmark();
            open = null;
        }
        if (step !== saidAt)
            said = null;
        return showNoQuestion(page, step, said, showVerdict, showTally);
    });
}

// The question panel at a step with no question open: the verdict said of
// it, if any, and in the predict mode at the last step the tally
// (showTally); hidden when it has neither.
function showNoQuestion(page, step, said, showVerdict, showTally) {
    const panel = document.getElementById("question");
    const predicting = page.predicting() !== "off";
    const last = step === page.trace().steps.length - 1;
    panel.classList.remove("asking");
    document.getElementById("question-text").textContent = "";
    document.getElementById("choices").replaceChildren();
    showVerdict();
    document.getElementById("tally").hidden = true;
    if (predicting && last)
        showTally();
    panel.hidden = !predicting || (!said && !last);
}
