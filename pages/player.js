/* The player: it steps through a trace's steps, one caption each, with
 * buttons, a slider, the keys (arrows, Space, Home, End, Page Up and Page
 * Down) and play at a speed, and keeps the step shown in the address and
 * the browser's history (address.js), the texts in the language of the
 * preferences (preferences.js).
 * startPage(setUp, marksOf) starts it over the page's own run (TRACE):
 * setUp(trace) draws what a trace's steps share and returns render(step,
 * index, language), which shows one step; marksOf(trace) names the steps
 * where its phases begin ([{step, en, cs}]), marked on the slider, listed
 * to jump to, and reached with Page Up and Page Down. It returns the page:
 * load(trace, run, step, followed) shows another run from its step, run
 * naming it in the address (which follows, with the phases' marks, once
 * the step is drawn); onRun(handler) has handler(run, step) called
 * when the address names a run not shown; language() is the page's
 * language; predicting() the predict mode ("on", "hard" or "off");
 * ask(asker) has asker(step, proceed) called before the learner steps
 * forward onto a step in the predict mode: it returns whether it asks, and
 * then calls proceed() once the step may be shown (a question stands until
 * another step is shown, by any way, or the predict mode is chosen anew;
 * proceed then shows nothing); onShow(handler) has handler(step, asking)
 * called after each step shown, asking whether a question still stands
 * before the next; redraw() shows the
 * step anew; trace(), run(), index(), go(step) and addressOf(step).
 * Before anything reads TRACE, its steps are made objects again: a page
 * carries them as rows of their values, their keys once (stepKeys). */
/* global readAddress, writeAddress, startHistory, startPreferences, panelsResized, focusScrolling, writeText */
/* exported startPage */
"use strict";

if (TRACE.stepKeys) {
    const keys = TRACE.stepKeys;
    TRACE.steps = TRACE.steps.map((row) => Object.fromEntries(keys.map((key, at) => [key, row[at]])));
    delete TRACE.stepKeys;
}

// A control's name (a button's or a slider's), or an element's text, in
// language; each written only where it differs, as a text or a name
// written anew lays the page out anew.
function label(node, language) {
    const text = node.dataset[language];
    if (node.tagName === "BUTTON" || node.tagName === "INPUT" || node.tagName === "SELECT") {
        if (node.title !== text)
            node.title = text;
        if (node.getAttribute("aria-label") !== text)
            node.setAttribute("aria-label", text);
    } else if (node.textContent !== text) {
        node.textContent = text;
    }
}

// Every text of the page in language, title the trace's.
function translatePage(language, title) {
    const button = document.getElementById("language");
    const heading = document.getElementById("title");
    if (document.documentElement.lang !== language) // a language set anew restyles the whole page
        document.documentElement.lang = language;
    for (const node of document.querySelectorAll("[data-en]"))
        label(node, language);
    const other = language === "en" ? ["Česky", "cs"] : ["English", "en"];
    if (button.textContent !== other[0]) {
        button.textContent = other[0];
        button.lang = other[1];
    }
    if (document.title !== title[language])
        document.title = title[language];
    if (heading.textContent !== title[language])
        heading.textContent = title[language];
}

// The phases' marks on the slider and in the list to jump to, in language.
function showMarks(marks, language) {
    const option = (value) => Object.assign(document.createElement("option"), {value});
    document.getElementById("phase-marks").replaceChildren(...marks.map((mark) => option(String(mark.step))));
    const first = option("");
    first.dataset.en = "phase…";
    first.dataset.cs = "fáze…";
    const named = marks.map((mark) => {
        const made = option(String(mark.step));
        made.dataset.en = mark.en;
        made.dataset.cs = mark.cs;
        return made;
    });
    for (const made of [first, ...named])
        label(made, language);
    document.getElementById("phase").replaceChildren(first, ...named);
}

// then() called once the frame after this task has been drawn: the work a
// step shown does not need waits for it. A hidden page draws no frames;
// there it waits a moment at most.
function afterFrame(then) {
    let called = false;
    const call = () => {
        if (!called) {
            called = true;
            then();
        }
    };
    window.requestAnimationFrame(() => window.setTimeout(call, 0));
    window.setTimeout(call, 200);
}

// Play at the speed chosen: player {index(), last(), go(step), language(),
// asking()} steps and names the play button; while a question is open
// (asking), play waits for its answer. Returns {toggle(), stop()}.
function startPlayback(player) {
    const play = document.getElementById("play");
    const speed = document.getElementById("speed");
    let timer = null;
    // The play button says what pressing it does.
    const playing = (on) => {
        if (play.textContent !== (on ? "❚❚" : "▶")) // written anew, it lays the page out anew
            play.textContent = on ? "❚❚" : "▶";
        play.dataset.en = on ? "Pause" : "Play";
        play.dataset.cs = on ? "Pozastavit" : "Přehrát";
        label(play, player.language());
    };
    const stop = () => {
        window.clearInterval(timer);
        timer = null;
        playing(false);
    };
    const start = () => {
        if (player.asking())
            return;
        if (player.index() >= player.last())
            player.go(0);
        playing(true);
        timer = window.setInterval(() => {
            if (player.index() >= player.last())
                stop();
            else
                player.go(player.index() + 1);
        }, Number(speed.value));
    };
    const toggle = () => (timer === null ? start() : stop());
    play.addEventListener("click", toggle);
    speed.addEventListener("change", () => {
        if (timer !== null) {
            stop();
            start();
        }
    });
    return {toggle, stop};
}

// The keys that step, moves[key]() for each: none while a list, a field or
// a dialog (the result to hand in) has them, and Space and Enter press a
// focused button and open a focused summary (About this page, Keys of your
// own), as everywhere.
function listenKeys(moves) {
    document.addEventListener("keydown", (event) => {
        const tag = event.target.tagName;
        if (tag === "SELECT" || tag === "INPUT" || tag === "TEXTAREA" || document.querySelector("dialog[open]"))
            return;
        const pressable = tag === "BUTTON" || tag === "SUMMARY";
        if (pressable && (event.key === " " || event.key === "Enter"))
            return;
        if (moves[event.key]) {
            event.preventDefault();
            moves[event.key]();
        }
    });
}

// The buttons, the slider and the list of phases, each going to a step by
// go(step); at() is the step shown, last() the last.
function listenControls(go, at, last) {
    const element = (id) => document.getElementById(id);
    element("first").addEventListener("click", () => go(0));
    element("back").addEventListener("click", () => go(at() - 1));
    element("forward").addEventListener("click", () => go(at() + 1));
    element("last").addEventListener("click", () => go(last()));
    element("slider").addEventListener("input", (event) => go(Number(event.target.value)));
    element("phase").addEventListener("change", (event) => {
        if (event.target.value !== "")
            go(Number(event.target.value));
        event.target.value = "";
    });
}

// The steps of the trace shown and the one shown: {trace, run, index,
// render, asking, asker, shown, steps(), marks(), inRange(step),
// show(step), setUp(trace, run)}; marks() are the trace's, named when
// first asked for. language() is the page's language.
function makeSteps(setUp, marksOf, language) {
    const element = (id) => document.getElementById(id);
    const p = {trace: TRACE, run: "", index: -1, asking: false, asker: null, shown: []};
    let marks = null;
    p.steps = () => p.trace.steps;
    p.marks = () => marks || (marks = marksOf(p.trace));
    p.inRange = (step) => Math.max(0, Math.min(step, p.steps().length - 1));
    p.setUp = (trace, run) => {
        p.asking = false; // a question of the run before stands no more
        p.trace = trace;
        p.run = run;
        p.render = setUp(trace);
        marks = null;
    };
    // A step shown: its position, caption and drawing; then each handler
    // told, with whether a question stands before the next step. Another
    // step shown (the browser's Back, an address typed) closes a question:
    // it stood before the step after the one shown.
    p.show = (step) => {
        const steps = p.steps();
        if (step !== p.index)
            p.asking = false;
        p.index = step;
        if (element("slider").value !== String(step))
            element("slider").value = String(step);
        element("position").textContent = `${step + 1} / ${steps.length}`;
        writeText(element("caption"), steps[step][language()]);
        p.render(steps[step], step, language());
        for (const handler of p.shown)
            handler(step, p.asking);
    };
    p.setUp(TRACE, "");
    return p;
}

function startPage(setUp, marksOf) {
    let runAsked = null;
    const prefs = startPreferences(readAddress(window.location.hash), window.location.search, (name) => chosen(name));
    const p = makeSteps(setUp, marksOf, prefs.language);
    const address = (at = p.index) => writeAddress(p.run, at, prefs.address());
    const addressing = startHistory(() => address());
    const translate = () => translatePage(prefs.language(), p.trace.title);
    // A preference chosen: the address carries it, the step is shown in it;
    // the predict mode chosen anew (off, or another level) closes a question.
    const chosen = (name) => {
        if (name === "predict")
            p.asking = false;
        window.history.replaceState(null, "", window.location.pathname + address());
        if (name === "language")
            translate();
        p.show(p.index);
    };
    const go = makeGo(p, prefs, addressing, () => playback.stop());
    const playback = startPlayback({index: () => p.index, last: () => p.steps().length - 1,
        go: (step) => go(step, true), language: prefs.language, asking: () => p.asking});
    // Another run from its step; from the address (followed) it stays as it
    // is, else the run goes into the history. The step is shown first; the
    // address and the phases' marks, which read every step, follow.
    const load = (next, name, step, followed) => {
        playback.stop();
        addressing.cancel(); // a step of the run before, not yet in the address
        p.setUp(next, name);
        if (document.getElementById("slider").max !== String(p.steps().length - 1))
            document.getElementById("slider").max = String(p.steps().length - 1);
        translate();
        p.show(p.inRange(step));
        // The address names what is shown: a step past the end as the last;
        // the run shown already is no new entry of the history.
        addressing.later(!followed && address() !== window.location.hash);
        afterFrame(() => p.trace === next && showMarks(p.marks(), prefs.language()));
    };
    const follow = followAddress(p, prefs, translate, load, () => runAsked);
    const last = () => p.steps().length - 1;
    listenControls((step) => go(step), () => p.index, last);
    listenKeys(stepKeys(p, go, playback.toggle));
    const followed = () => {
        addressing.cancel();
        follow();
    };
    window.addEventListener("popstate", followed);
    window.addEventListener("hashchange", followed);
    panelsResized(() => p.index >= 0 && p.show(p.index));
    showFirst(p, translate, address);
    return {
        load,
        onRun: (handler) => {
            runAsked = handler;
            const asked = readAddress(window.location.hash);
            if (asked.run !== "")
                handler(asked.run, asked.step);
        },
        language: prefs.language,
        redraw: () => p.show(p.index), // as when the panels change size
        predicting: prefs.predict,
        ask: (handler) => (p.asker = handler),
        trace: () => p.trace,
        onShow: (handler) => p.shown.push(handler),
        run: () => p.run,
        index: () => p.index,
        go: (step) => go(step), // as the slider does
        addressOf: (step) => address(step),
    };
}

// go(step, replace, answered) for the steps of p: the step shown and its
// address written (addressing), but where a question stands before it, in
// the predict mode, the question asked first (stop() stopping play, as
// does a step forward while it is open): the step is shown once the
// question has been answered. A step the learner chose goes into the
// history; play only replaces it (replace).
function makeGo(p, prefs, addressing, stop) {
    // Whether a question stands before target, the step after the one
    // shown: the step then waits for the answer.
    const asks = (target, replace) => {
        if (prefs.predict() === "off" || !p.asker || target !== p.index + 1)
            return false;
        p.asking = true; // while the question is set up, the page may be drawn anew
        // Answered, the step after the one the question stands after, if it
        // still stands: an answer never moves the page elsewhere.
        const answered = () => p.asking && p.index === target - 1 && go(target, replace, true);
        if (p.asker(target, answered)) {
            stop();
            return true;
        }
        p.asking = false;
        return false;
    };
    const go = (step, replace, answered) => {
        const target = p.inRange(step);
        if (p.asking && !answered && target === p.index + 1)
            return stop(); // the question is answered first: play waits too
        p.asking = false;
        if (!answered && asks(target, replace))
            return;
        const push = !replace && (target !== p.index || window.location.hash === "");
        p.show(target);
        addressing.later(push);
    };
    return go;
}

// The keys' moves over the steps of p: go(step) and toggle() playing.
function stepKeys(p, go, toggle) {
    const markAfter = (at) => p.marks().find((mark) => mark.step > at);
    const markBefore = (at) => [...p.marks()].reverse().find((mark) => mark.step < at);
    const last = () => p.steps().length - 1;
    return {
        ArrowLeft: () => go(p.index - 1),
        ArrowRight: () => go(p.index + 1),
        Home: () => go(0),
        End: () => go(last()),
        PageDown: () => go((markAfter(p.index) || {step: last()}).step),
        PageUp: () => go((markBefore(p.index) || {step: 0}).step),
        " ": toggle,
    };
}

// The browser's back and forward buttons, and an address typed anew: the
// preferences it names, its run (load for the page's own, runAsked()
// else) and its step.
function followAddress(p, prefs, translate, load, runAsked) {
    return () => {
        const asked = readAddress(window.location.hash);
        const changed = prefs.follow(asked);
        if (changed.includes("predict"))
            p.asking = false; // the mode named anew: a question closes
        if (changed.includes("language"))
            translate();
        if (changed.length > 0)
            p.show(p.index);
        if (asked.run !== p.run) {
            if (asked.run === "")
                load(TRACE, "", asked.step, true);
            else if (runAsked())
                runAsked()(asked.run, asked.step);
        } else if (p.inRange(asked.step) !== p.index) {
            p.show(p.inRange(asked.step));
        }
    };
}

// The page shown at the address's step of its own run; a run the address
// names is shown once it is made (onRun), until then the page's own from
// its first step.
function showFirst(p, translate, address) {
    const page = document.getElementById("page");
    page.hidden = false;
    focusScrolling(page);
    showMarks(p.marks(), "en"); // translated below
    document.getElementById("slider").max = String(p.steps().length - 1);
    translate();
    const first = readAddress(window.location.hash);
    p.show(p.inRange(first.run === "" ? first.step : 0));
    if (first.run === "" && window.location.hash !== "" && window.location.hash !== address())
        window.history.replaceState(null, "", address()); // #0, or a step past the last
}
