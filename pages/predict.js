/* exported startPredict, choiceLetter, codeChoice */
/* The predict mode: stepping forward onto a step that has a question asks
 * it first, and shows the step once it is answered (or its answer asked
 * for), saying right or not quite and why. The questions are the page's
 * (questionsOf(trace, hard): a Map from a step's index to its questions, asked in
 * turn); each is
 *   {id, kind, en, cs, choices: [{id, en, cs, code, node}], answer, why(choice) → {en, cs},
 *    mark(on, choose), rows}
 * where id names it within its trace, kind what it asks (insert, listing,
 * walk, cell, resume, message, link, line; a choice's node is the node it
 * names, where it names one), answer is the id of the right choice,
 * why gives the reason shown after a choice (null: the answer asked for),
 * mark, if given, draws the choices into the page (on) or takes them away,
 * choose(id) answering; rows, if given, is a code panel whose lines are the
 * choices (their ids the lines' indexes). The tally of each page and run,
 * right at the first try out of asked, is kept in the browser's storage. */
"use strict";

// The letter of the choice at (from 0): A to Z, then AA, AB, …
const choiceLetter = (at) => (at < 26 ? "" : String.fromCharCode(64 + Math.floor(at / 26))) +
    String.fromCharCode(65 + (at % 26));

// A choice that names line l of the trace's function f, as the code
// panel numbers it: "print_tree, 100: if (setjmp(recovery) != 0) {".
function codeChoice(trace, f, l) {
    const source = trace.functions[f];
    const code = `${source.name}, ${source.first + l}: ${source.lines[l].trim()}`;
    return {id: `${f}:${l}`, code: true, en: code, cs: code};
}

function startPredict(page, questionsOf) {
    const element = (id) => document.getElementById(id);
    const panel = element("question");
    const text = element("question-text");
    const choices = element("choices");
    const verdict = element("verdict");
    const tallyView = element("tally");
    const en = () => page.language() === "en";
    const say = (words) => (en() ? words.en : words.cs);

    // The questions of the trace shown, at the level chosen (hard: the
    // next line too), made once for each.
    let questions = new Map();
    let madeFor = null;
    let madeAt = null;
    const questionsAt = (step) => {
        if (madeFor !== page.trace() || madeAt !== page.predicting()) {
            madeFor = page.trace();
            madeAt = page.predicting();
            questions = questionsOf(madeFor, madeAt === "hard");
        }
        return questions.get(step) || [];
    };

    // The tally: {question id: {right, step}}, each question's first try.
    let stored = true;
    const storageKey = () => `pages.tally:${page.trace().title.en}:${page.run() || "own"}`;
    const memory = new Map();
    const readTally = () => {
        try {
            return JSON.parse(window.localStorage.getItem(storageKey()) || "{}");
        } catch (error) {
            stored = false;
            return memory.get(storageKey()) || {};
        }
    };
    const writeTally = (tally) => {
        memory.set(storageKey(), tally);
        try {
            window.localStorage.setItem(storageKey(), JSON.stringify(tally));
        } catch (error) {
            stored = false;
        }
    };

    let open = null; // {step, pending, proceed}: the questions standing before step
    let said = null; // the verdict's words, kept while its step is shown
    let saidAt = -1;

    const unmark = () => {
        for (const row of document.querySelectorAll(".source .choosable")) {
            row.classList.remove("choosable");
            row.removeAttribute("role");
            row.removeAttribute("tabindex");
            row.removeAttribute("aria-label");
            row.onclick = row.onkeydown = null;
        }
        if (open && open.pending[0].mark)
            open.pending[0].mark(false);
    };

    const showVerdict = () => {
        verdict.textContent = said ? say(said) : "";
    };

    const answer = (question, choice) => {
        const tally = readTally();
        const right = choice === question.answer;
        if (!tally[question.id])
            tally[question.id] = {right, step: open.step};
        writeTally(tally);
        const why = question.why(choice);
        said = choice === null ? {en: `The answer: ${why.en}`, cs: `Odpověď: ${why.cs}`}
            : right ? {en: `Right: ${why.en}`, cs: `Správně: ${why.cs}`}
                : {en: `Not quite: ${why.en}`, cs: `Ne tak docela: ${why.cs}`};
        unmark();
        open.pending.shift();
        if (open.pending.length > 0) {
            ask();
            return;
        }
        const {step, proceed} = open;
        open = null;
        saidAt = step;
        proceed();
    };

    // The question first in line, its choices as buttons (lettered, as the
    // drawing marks them) or as the code panel's lines.
    const ask = () => {
        const question = open.pending[0];
        panel.hidden = false;
        panel.classList.add("asking");
        tallyView.hidden = true;
        text.textContent = say(question);
        panel.dataset.kind = question.kind;
        showVerdict();
        choices.replaceChildren(...question.choices.map((choice, at) => {
            const button = document.createElement("button");
            button.type = "button";
            button.dataset.choice = choice.id;
            if (choice.node !== undefined)
                button.dataset.node = String(choice.node);
            const letter = choiceLetter(at);
            button.append(`${letter}: `);
            const words = document.createElement(choice.code ? "code" : "span");
            words.textContent = say(choice);
            button.append(words);
            button.addEventListener("click", () => answer(question, choice.id));
            return button;
        }));
        askedIn = page.language();
        mark(question);
        const first = choices.querySelector("button") || (question.rows && question.rows.querySelector(".choosable"));
        if (first)
            first.focus({preventScroll: true});
    };
    // The question's choices in the page: the code's lines, the drawing's
    // marks. The page draws them anew at each step shown, so they are
    // marked anew too.
    let askedIn = null;
    const mark = (question) => {
        if (question.rows)
            for (const row of question.rows.querySelectorAll("span[data-line]")) {
                const line = Number(row.dataset.line);
                row.classList.add("choosable");
                row.setAttribute("role", "button");
                row.tabIndex = 0;
                row.dataset.choice = String(line);
                row.setAttribute("aria-label", `${en() ? "line" : "řádek"} ${row.textContent.trim().split(/\s+/)[0]}`);
                row.onclick = () => answer(question, line);
                row.onkeydown = (event) => {
                    if (event.key === "Enter" || event.key === " ") {
                        event.preventDefault();
                        event.stopPropagation();
                        answer(question, line);
                    }
                };
            }
        if (question.mark)
            question.mark(true, (id) => answer(question, id));
    };
    element("reveal").addEventListener("click", () => {
        if (open)
            answer(open.pending[0], null);
    });

    // The tally, at the last step: right at the first try out of asked, the
    // steps missed, a way to start again.
    const showTally = () => {
        // Of the questions this run asks at this level: a tally kept from
        // another version of the page, or the other level, counts none.
        questionsAt(0);
        const known = new Set([...questions.values()].flat().map((question) => question.id));
        const tally = readTally();
        const entries = Object.entries(tally).filter(([id]) => known.has(id)).map(([, entry]) => entry);
        const right = entries.filter((entry) => entry.right).length;
        tallyView.hidden = false;
        tallyView.dataset.right = String(right);
        tallyView.dataset.asked = String(entries.length);
        const line = document.createElement("p");
        line.textContent = entries.length === 0 ? (en() ? "No question answered yet." : "Zatím žádná zodpovězená otázka.")
            : en() ? `Right at the first try: ${right} of ${entries.length}.`
                : `Správně napoprvé: ${right} z ${entries.length}.`;
        const missed = [...new Set(entries.filter((entry) => !entry.right).map((entry) => entry.step))]
            .sort((a, b) => a - b);
        const parts = [line];
        if (missed.length > 0) {
            const list = document.createElement("p");
            list.className = "missed";
            list.append(en() ? "Missed: " : "Chybně: ");
            missed.forEach((step, at) => {
                const link = Object.assign(document.createElement("a"), {href: page.addressOf(step)});
                link.textContent = `${en() ? "step" : "krok"} ${step + 1}`;
                link.dataset.step = String(step);
                link.addEventListener("click", (event) => {
                    event.preventDefault();
                    page.go(step);
                });
                list.append(...(at > 0 ? [", ", link] : [link]));
            });
            parts.push(list);
        }
        if (!stored) {
            const note = document.createElement("p");
            note.className = "note";
            note.textContent = en()
                ? "This browser keeps nothing for a page opened from the disk: the tally lasts while the page is open."
                : "Tento prohlížeč si pro stránku otevřenou z disku nic neuloží: výsledky vydrží, dokud je stránka otevřená.";
            parts.push(note);
        }
        // The words anew, the button kept: a step shown again (the panels
        // resized) leaves the focus where it was.
        summary.replaceChildren(...parts);
        again.textContent = en() ? "Start again" : "Začít znovu";
    };
    const summary = document.createElement("div");
    summary.className = "summary";
    const again = Object.assign(document.createElement("button"), {type: "button", id: "start-again"});
    again.addEventListener("click", () => {
        writeTally({});
        said = null;
        page.go(0);
    });
    tallyView.replaceChildren(summary, again);

    page.ask((step, proceed) => {
        const tally = readTally();
        const pending = questionsAt(step).filter((question) => !tally[question.id]);
        if (pending.length === 0)
            return false;
        said = null;
        open = {step, pending, proceed};
        ask();
        return true;
    });

    page.onShow((step, asking) => {
        if (asking && open) { // shown anew (resized, another language): the question too
            if (askedIn !== page.language())
                ask();
            else
                mark(open.pending[0]);
            return;
        }
        if (open) {
            unmark();
            open = null;
        }
        if (step !== saidAt)
            said = null;
        const predicting = page.predicting() !== "off";
        const last = step === page.trace().steps.length - 1;
        panel.classList.remove("asking");
        text.textContent = "";
        choices.replaceChildren();
        showVerdict();
        tallyView.hidden = true;
        if (predicting && last)
            showTally();
        panel.hidden = !predicting || (!said && !last);
    });
}
