/* The predict mode's tally (predict.js asks the questions): each
 * question's first try, kept for each page and run in the browser's
 * storage; shown at the last step, with the steps that answer the
 * questions missed and those whose answer was asked for, listed apart; and
 * the result a student hands in (the page, the keys, the level, right at
 * the first try out of asked, for each kind of question), copied with one
 * button or printed on one page.
 * startTally(page) keeps the tally of the run the page (startPage) shows;
 * startTallyView(page, tally, known, actions) shows it: known() is the
 * questions this run asks at its level (a Map from their ids), actions
 * {again(), retry()} start again and ask again the questions missed.
 * Exposes startTally and startTallyView; takes czechCount (words.js). */
/* global czechCount */
/* exported startTally, startTallyView */
"use strict";

// The key the tally of trace's run is stored under: the page (its title),
// the run's keys and its refusal, so that pages of other keys, or the same
// keys refused elsewhere, keep tallies of their own.
function tallyKey(trace) {
    const refusal = trace.refusedPush !== undefined ? trace.refusedPush : trace.refusedInsertion;
    return `pages.tally:${trace.title.en}:keys=${trace.keys.join(",")}:refuse=${JSON.stringify(refusal || 0)}`;
}

// Whether entry, read from storage, is a tally's entry of a trace of steps
// steps: {right, step} at least, step a step of the trace.
function validEntry(entry, steps) {
    return typeof entry === "object" && entry !== null && typeof entry.right === "boolean" &&
        Number.isInteger(entry.step) && entry.step >= 0 && entry.step < steps;
}

// The tally in value, as read from storage: its valid entries, each as
// {right, revealed, step, again?, retry?}; anything but an object is none.
function keptTally(value, steps) {
    const kept = Object.create(null);
    if (typeof value !== "object" || value === null || Array.isArray(value))
        return kept;
    for (const [id, entry] of Object.entries(value)) {
        if (!validEntry(entry, steps))
            continue;
        kept[id] = {right: entry.right, revealed: !entry.right && entry.revealed === true, step: entry.step};
        if (typeof entry.again === "boolean")
            kept[id].again = entry.again;
        if (entry.retry === true)
            kept[id].retry = true;
    }
    return kept;
}

// The tally of the page's run shown: {question id: {right, revealed, step,
// again, retry}}, each question's first try (right, or its answer asked
// for), the step that shows its answer, and, asked again, the last try
// (again) or that it is to be asked again (retry); in the browser's
// storage where it keeps one, else for as long as the page is open.
// Returns {read(), write(tally), stored()}.
function startTally(page) {
    let stored = true;
    const memory = new Map();
    const parsed = (text) => {
        try {
            return JSON.parse(text);
        } catch (error) {
            return null; // not a tally: none
        }
    };
    return {
        read: () => {
            const key = tallyKey(page.trace());
            let value;
            try {
                value = parsed(window.localStorage.getItem(key));
            } catch (error) {
                stored = false;
                value = memory.get(key);
            }
            return keptTally(value, page.trace().steps.length);
        },
        write: (tally) => {
            const key = tallyKey(page.trace());
            memory.set(key, tally);
            try {
                window.localStorage.setItem(key, JSON.stringify(tally));
            } catch (error) {
                stored = false;
            }
        },
        stored: () => stored,
    };
}

// What each kind of question asks, in the result (predict.js names the
// kinds); a kind not named here is named by its id.
const kindWords = {
    insert: {en: "where a node goes", cs: "kam patří uzel"},
    listing: {en: "how many calls are open when a key is written", cs: "kolik volání je rozpracováno, když se vypisuje klíč"},
    walk: {en: "what the walk does next", cs: "co průchod udělá dál"},
    cell: {en: "which cell list_pop releases", cs: "kterou buňku list_pop uvolní"},
    resume: {en: "where the run goes on after the longjmp", cs: "kde běh pokračuje po longjmp"},
    message: {en: "what the program prints", cs: "co program vypíše"},
    place: {en: "where the new item goes", cs: "kam patří nový prvek"},
    link: {en: "which statement links the new item", cs: "který příkaz zapojí nový prvek"},
    line: {en: "which line runs next", cs: "který řádek se provede jako další"},
};

// The tally's entries of the questions known (a Map from their ids), each
// with its question: [{question, right, revealed, step, again?}].
function tallyEntries(tally, known) {
    const kept = tally.read();
    return [...known.values()].filter((question) => kept[question.id])
        .map((question) => ({question, ...kept[question.id]}));
}

// The counts of entries: {asked, right, revealed, again, againRight}.
function counted(entries) {
    const again = entries.filter((entry) => entry.again !== undefined);
    return {asked: entries.length, right: entries.filter((entry) => entry.right).length,
        revealed: entries.filter((entry) => entry.revealed).length,
        again: again.length, againRight: again.filter((entry) => entry.again).length};
}

// The entries asked again by "Try the missed ones again": not right at
// the first try, nor the last time they were asked again.
const missedEntries = (entries) => entries.filter((entry) => !entry.right && entry.again !== true);

// The steps of entries, in order, after heading, as links that go to them
// (page.go); className names the list.
function stepLinks(page, className, heading, entries, en) {
    const steps = [...new Set(entries.map((entry) => entry.step))].sort((a, b) => a - b);
    const list = document.createElement("p");
    list.className = className;
    list.append(heading);
    steps.forEach((step, at) => {
        const link = Object.assign(document.createElement("a"), {href: page.addressOf(step)});
        // A no-break space: a link's word and its number stay on one line.
        link.textContent = `${en ? "step" : "krok"}\u00a0${step + 1}`;
        link.dataset.step = String(step);
        link.addEventListener("click", (event) => {
            event.preventDefault();
            page.go(step);
        });
        list.append(...(at > 0 ? [", ", link] : [link]));
    });
    return list;
}

// A paragraph of text, of class className if given.
function paragraph(text, className) {
    const made = document.createElement("p");
    made.textContent = text;
    if (className)
        made.className = className;
    return made;
}

// The tally's words: right at the first try out of asked (its first line,
// the text returned), and as paragraphs in parts the steps that answer the
// questions missed and those whose answer was shown, the tries again, and
// whether the browser keeps the tally (stored).
function tallyWords(page, entries, stored, en, parts) {
    const n = counted(entries);
    const wrong = entries.filter((entry) => !entry.right && !entry.revealed);
    const revealed = entries.filter((entry) => entry.revealed);
    if (wrong.length > 0)
        parts.push(stepLinks(page, "missed", en ? "Wrong answers: " : "Chybné odpovědi: ", wrong, en));
    if (revealed.length > 0)
        parts.push(stepLinks(page, "revealed", en ? "Answers shown: " : "Ukázané odpovědi: ", revealed, en));
    if (n.again > 0)
        parts.push(paragraph(en ? `Right when tried again: ${n.againRight} of ${n.again}.`
            : `Správně při opakování: ${n.againRight} z ${n.again}.`));
    if (!stored)
        parts.push(paragraph(en
            ? "This browser keeps nothing for a page opened from the disk: the tally lasts while the page is open."
            : "Tento prohlížeč si pro stránku otevřenou z disku nic neuloží: výsledky vydrží, dokud je stránka otevřená.",
        "note"));
    return n.asked === 0 ? (en ? "No question answered yet." : "Zatím žádná zodpovězená otázka.")
        : en ? `Right at the first try: ${n.right} of ${n.asked}.` : `Správně napoprvé: ${n.right} z ${n.asked}.`;
}

// The refusal of trace's run, in words: the walk's push refused (the tree)
// or each program's insertion (the list), or none.
function refusalWords(trace, en) {
    const refused = trace.refusedPush !== undefined ? {tree: trace.refusedPush} : trace.refusedInsertion || {};
    const counts = Object.entries(refused).filter(([, n]) => n > 0);
    if (counts.length === 0)
        return en ? "none" : "žádná";
    const same = counts.length === Object.keys(refused).length && counts.every(([, n]) => n === counts[0][1]);
    return same ? String(counts[0][1]) : counts.map(([name, n]) => `${name} ${n}`).join(", ");
}

// The lines of the result for each kind of question (on the list, each
// program's apart), in the order the run asks them.
function kindLines(entries, en) {
    const kinds = new Map();
    for (const entry of entries) {
        const {kind, program} = entry.question;
        const words = kindWords[kind] ? kindWords[kind][en ? "en" : "cs"] : kind;
        const name = program ? `${program}: ${words}` : words;
        kinds.set(name, [...(kinds.get(name) || []), entry]);
    }
    return [...kinds].map(([name, of]) => {
        const n = counted(of);
        const shown = n.revealed === 0 ? ""
            : en ? `, ${n.revealed} shown` : `, ${czechCount(n.revealed, "ukázaná odpověď", "ukázané odpovědi", "ukázaných odpovědí")}`;
        return `  ${name}: ${n.right} ${en ? "of" : "z"} ${n.asked}${shown}`;
    });
}

// The result a student hands in, as text: the page and the exercise's
// address, the keys, the refusal and the level, right at the first try out
// of asked and of all, for each kind, the answers shown and the tries again.
function resultText(page, entries, total, en) {
    const trace = page.trace();
    const n = counted(entries);
    const file = decodeURIComponent(window.location.pathname.split("/").pop() || "");
    const level = page.predicting() === "hard" ? (en ? "also the next line" : "i další řádek")
        : en ? "what the run does" : "co běh udělá";
    const lines = en ? [trace.title.en, `Exercise: ${file}${page.addressOf(0)}`, `Keys: ${trace.keys.join(" ")}`,
        `Allocation refused: ${refusalWords(trace, true)}`, `Questions: ${level}`,
        `Questions answered: ${n.asked} of ${total}`, `Right at the first try: ${n.right} of ${n.asked}`,
        `Answers shown: ${n.revealed}`]
        : [trace.title.cs, `Cvičení: ${file}${page.addressOf(0)}`, `Klíče: ${trace.keys.join(" ")}`,
            `Odmítnutá alokace: ${refusalWords(trace, false)}`, `Otázky: ${level}`,
            `Zodpovězené otázky: ${n.asked} z ${total}`, `Správně napoprvé: ${n.right} z ${n.asked}`,
            `Ukázané odpovědi: ${n.revealed}`];
    lines.push(en ? "By kind, right at the first try:" : "Podle druhu otázky, správně napoprvé:", ...kindLines(entries, en));
    if (n.again > 0)
        lines.push(en ? `Right when tried again: ${n.againRight} of ${n.again}` : `Správně při opakování: ${n.againRight} z ${n.again}`);
    return lines.join("\n");
}

// The text of the element text selected, to be copied by the keys.
function selectText(text) {
    const range = document.createRange();
    range.selectNodeContents(text);
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
}

// A button of id, doing act(); its words are set where it is shown.
function actionButton(id, act) {
    const button = Object.assign(document.createElement("button"), {type: "button", id});
    button.addEventListener("click", act);
    return button;
}

// The dialog of the result to hand in, made once: its text, Copy (the
// clipboard where the browser allows it, else the text selected to copy
// by the keys), Print (the result alone, on one page) and Close. Returns
// open(text, en).
function startResult() {
    const dialog = Object.assign(document.createElement("dialog"), {id: "result", className: "result"});
    const heading = Object.assign(document.createElement("h2"), {id: "result-title"});
    const text = Object.assign(document.createElement("pre"), {id: "result-text", tabIndex: 0});
    const note = Object.assign(document.createElement("p"), {id: "result-note", className: "note"});
    note.setAttribute("role", "status");
    dialog.setAttribute("aria-labelledby", "result-title");
    let en = true;
    const selected = () => {
        selectText(text);
        note.textContent = en ? "The text is selected: copy it with Ctrl+C." : "Text je označen: zkopírujte ho zkratkou Ctrl+C.";
    };
    const copy = actionButton("copy-result", () => {
        if (!navigator.clipboard || !navigator.clipboard.writeText)
            return selected();
        return navigator.clipboard.writeText(text.textContent).then(
            () => (note.textContent = en ? "Copied." : "Zkopírováno."), selected);
    });
    const print = actionButton("print-result", () => window.print());
    const close = actionButton("close-result", () => dialog.close());
    const actions = Object.assign(document.createElement("p"), {className: "result-actions"});
    actions.append(copy, print, close);
    dialog.append(heading, text, actions, note);
    document.body.append(dialog);
    // Printed while open: the result alone.
    dialog.addEventListener("close", () => document.body.classList.remove("handing-in"));
    return (words, english) => {
        en = english;
        heading.textContent = en ? "Result to hand in" : "Výsledek k odevzdání";
        copy.textContent = en ? "Copy" : "Kopírovat";
        print.textContent = en ? "Print" : "Vytisknout";
        close.textContent = en ? "Close" : "Zavřít";
        text.textContent = words;
        note.textContent = "";
        document.body.classList.add("handing-in");
        if (!dialog.open)
            dialog.showModal();
        copy.focus();
    };
}

// The tally's view, at the last step: its words, the result to hand in,
// "Try the missed ones again" (actions.retry(), where some were missed)
// and "Start again" (actions.again(), after the tally is cleared). known()
// is the questions this run asks at this level: a tally kept from another
// version of the page, or the other level, counts none. Returns show().
function startTallyView(page, tally, known, actions) {
    const view = document.getElementById("tally");
    const summary = Object.assign(document.createElement("div"), {className: "summary"});
    const openResult = startResult();
    const en = () => page.language() === "en";
    // The questions missed to be asked again, marked so in the tally.
    const retry = actionButton("try-again", () => {
        const kept = tally.read();
        const ids = new Set(missedEntries(tallyEntries(tally, known())).map((entry) => entry.question.id));
        for (const id of ids)
            kept[id].retry = true;
        tally.write(kept);
        actions.retry(ids);
    });
    const handIn = actionButton("hand-in", () =>
        openResult(resultText(page, tallyEntries(tally, known()), known().size, en()), en()));
    const again = actionButton("start-again", () => {
        tally.write({});
        actions.again();
    });
    const buttons = Object.assign(document.createElement("p"), {className: "tally-actions"});
    buttons.append(retry, handIn, again);
    // The count and the buttons on one line, the lists of steps below.
    const line = paragraph("");
    const lists = Object.assign(document.createElement("div"), {className: "lists"});
    summary.append(line, buttons, lists);
    view.replaceChildren(summary);
    return () => {
        const entries = tallyEntries(tally, known());
        const n = counted(entries);
        view.hidden = false;
        view.dataset.right = String(n.right);
        view.dataset.asked = String(n.asked);
        view.dataset.revealed = String(n.revealed);
        // The words anew, the buttons kept: a step shown again (the panels
        // resized) leaves the focus where it was.
        const parts = [];
        line.textContent = tallyWords(page, entries, tally.stored(), en(), parts);
        lists.replaceChildren(...parts);
        retry.hidden = missedEntries(entries).length === 0;
        retry.textContent = en() ? "Try the missed ones again" : "Zopakovat otázky, které nevyšly";
        handIn.textContent = en() ? "Result to hand in" : "Výsledek k odevzdání";
        again.textContent = en() ? "Start again" : "Začít znovu";
    };
}
