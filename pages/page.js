/* The controls every page shares: it steps through a trace's steps, one
 * caption each, with buttons, a slider, the keys (arrows, Space, Home,
 * End) and play at a speed. The step is in the address (#1 is the first of
 * the page's own run, TRACE; #RUN&step=1 the first of a run made in the
 * page, RUN saying how: live.js), so a link can point at a step and the
 * browser's back button works. The texts are in English or in Czech: the
 * address's (#1&lang=cs; readAddress), the one last chosen, or the
 * browser's. */
/* exported kamenicky, labelScale, startPage, svgElement, showSource, showCounted, showFrames, showVariables, showOutput, hex, czechCount,
   browserPlatformCs, readAddress */
"use strict";

// The platform of the pages' module (pages/live, live.js) as Czech says
// "compiled to" it; its traces name it in English.
const browserPlatformCs = "32bitového WebAssembly";

// What the output and the code's strings are: the programs write Czech in
// the Kamenický code page.
const kamenicky = {
    en: " The programs write Czech in the Kamenický code page: the output panel shows the letters its bytes stand for, and a string's escapes in the code are those bytes (\\xA0 is á, \\x98 is ý, \\x88 is ě).",
    cs: " Programy píší česky v kódování Kamenických: panel výstupu ukazuje písmena, která jeho bajty znamenají, a únikové sekvence v řetězcích kódu jsou právě tyto bajty (\\xA0 je á, \\x98 je ý, \\x88 je ě).",
};

// An offset as the pages write it: +0x2a0.
const hex = (offset) => `+0x${offset.toString(16)}`;

// The least scale of a drawing whose labels are never smaller than the
// text of the code beside it: svg's smallest label is in its own units.
// (Styles only, no layout: a hidden label counts as one shown.)
function labelScale(svg, code) {
    const sizes = [...svg.querySelectorAll("text")].map((text) => parseFloat(getComputedStyle(text).fontSize));
    return sizes.length > 0 ? parseFloat(getComputedStyle(code).fontSize) / Math.min(...sizes) : 1;
}

// A count with its Czech noun: 1 buňka, 2–4 buňky, 5 buněk.
const czechCount = (n, one, few, many) =>
    `${n} ${n === 1 ? one : n >= 2 && n <= 4 ? few : many}`;

// Shows items in list, first to last, while its panel has room: the items
// that do not fit stand as one, counted(from, to) for items from to to,
// between the first ones and the last. The count stands for two items at
// least, as it takes the room of one. Returns whether the items fit.
function showCounted(list, items, counted) {
    const panel = list.closest(".panel, .calls");
    const fits = () => !panel || panel.scrollHeight <= panel.clientHeight + 1;
    list.replaceChildren(...items);
    for (let shown = items.length - 3; !fits() && shown >= 1; --shown)
        list.replaceChildren(...items.slice(0, shown), counted(shown, items.length - 1), items[items.length - 1]);
    return fits();
}

// The calls running, innermost first, as the items of list; those that do
// not fit are counted in one item, the calls it stands for in its data:
// those between the innermost ones and main, and when one innermost call is
// left, main too.
function showFrames(list, frames, language) {
    const item = (text) => Object.assign(document.createElement("li"), {textContent: text});
    const counted = (from, to) => {
        const hidden = frames.slice(from, to);
        const line = item(language === "en"
            ? `… ${hidden.length} more calls`
            : `… ${czechCount(hidden.length, "další volání", "další volání", "dalších volání")}`);
        line.className = "more-calls";
        line.dataset.frames = JSON.stringify(hidden);
        return line;
    };
    if (!showCounted(list, frames.map(item), counted) && frames.length >= 3)
        list.replaceChildren(item(frames[0]), counted(1, frames.length));
}

// The variables of the function whose code is shown, in its running call,
// as the items of list, "name = value"; title names the function. They are
// derived, which the title says.
function showVariables(title, list, name, variables, language) {
    const en = language === "en";
    title.textContent = variables.length === 0
        ? (en ? `Variables of ${name}: none shown` : `Proměnné funkce ${name}: žádné k zobrazení`)
        : (en ? `Variables of ${name} (derived):` : `Proměnné funkce ${name} (odvozené):`);
    list.replaceChildren(...variables.map((v) => {
        const item = document.createElement("li");
        item.textContent = `${v.name} = ${v.indeterminate ? (en ? "indeterminate" : "neurčitá") : v.value}`;
        item.dataset.name = v.name;
        return item;
    }));
}

// What a program has written so far in pre, kept at its newest line.
function showOutput(pre, text) {
    pre.textContent = text;
    pre.scrollTop = pre.scrollHeight;
}

// A line of code as nodes that break only between its words: the spaces
// as text, each word a span kept whole; inside, each word may break too
// after ( or , and before -> (a <wbr> between its pieces).
function words(text, inside) {
    const span = (piece) => Object.assign(document.createElement("span"), {className: "word", textContent: piece});
    return text.split(/(\s+)/).flatMap((part) => (/^\s*$/.test(part) ? [document.createTextNode(part)]
        : (inside ? part.split(/(?<=[(,])|(?=->)/) : [part]).flatMap((piece, at) =>
            (at > 0 ? [document.createElement("wbr"), span(piece)] : [span(piece)]))));
}

// The source of one function in pre, its title in title, the given lines
// (indexes within the function) highlighted and scrolled into view inside
// pre: all of them, centred, where they fit, else the first.
function showSource(title, pre, source, lines, language) {
    title.textContent = `${source.name} ${language === "en" ? "in" : "v"} ${source.file}`;
    const active = new Set(lines);
    pre.replaceChildren();
    let first = null;
    let last = null;
    source.lines.forEach((line, at) => {
        const row = document.createElement("span");
        row.textContent = `${String(source.first + at).padStart(4)}  ${line}`;
        row.dataset.line = String(at);
        if (active.has(at)) {
            // A highlighted line wraps rather than leave its end out of
            // view, each further part indented past the line's number and
            // a little of its own indentation. It breaks between words.
            const indent = 6 + Math.min(line.search(/\S|$/), 4) + 4;
            row.style.paddingLeft = `${indent}ch`;
            row.style.textIndent = `-${indent}ch`;
            row.replaceChildren(...words(row.textContent, false));
            row.className = "active";
            first = first || row;
            last = row;
        }
        pre.appendChild(row);
    });
    pre.scrollLeft = 0;
    // A word wider than a highlighted line's room breaks inside, after an
    // opening parenthesis or a comma or before ->; one wider still anywhere.
    for (const row of pre.querySelectorAll(".active")) {
        const wide = () => row.scrollWidth > row.clientWidth + 1;
        if (wide())
            row.replaceChildren(...words(row.textContent, true));
        if (wide())
            row.replaceChildren(row.textContent);
    }
    if (!first)
        return;
    const span = last.offsetTop + last.offsetHeight - first.offsetTop;
    const room = pre.clientHeight - span;
    pre.scrollTop = Math.max(0, first.offsetTop - (room > 0 ? room / 2 : pre.clientHeight / 6));
}

// A new SVG element name with attributes, appended to parent.
function svgElement(name, attributes, parent) {
    const made = document.createElementNS("http://www.w3.org/2000/svg", name);
    for (const [key, value] of Object.entries(attributes))
        made.setAttribute(key, String(value));
    parent.appendChild(made);
    return made;
}

// What an address names, all in its hash, each part kept when another
// changes: the run ("" the page's own, else its parts, keys=5,3,8&refuse=2
// or browser), the step (from 0; step=N, or N alone for the page's own
// run), the language (lang=cs; "" for none named) and the size of the
// text (size=large, the presentation's; "" for none named) and the
// predict mode (predict=on, predict=hard with the next line asked too,
// predict=off; "" for none named). #4 is step 4 of the page's own run,
// #keys=5,3&step=2&lang=cs a run of typed keys in Czech.
function readAddress(hash) {
    const run = [];
    let step = 0;
    let lang = "";
    let size = "";
    let predict = "";
    for (const part of hash.replace(/^#/, "").split("&").filter((p) => p !== "")) {
        const number = /^(?:step=)?(\d+)$/.exec(part);
        const language = /^lang=(en|cs)$/.exec(part);
        const sized = /^size=(large|normal)$/.exec(part);
        const predicting = /^predict=(on|hard|off)$/.exec(part);
        if (predicting)
            predict = predicting[1];
        else if (number)
            step = Number(number[1]) - 1;
        else if (language)
            lang = language[1];
        else if (sized)
            size = sized[1];
        else
            run.push(part);
    }
    return {run: run.join("&"), step, lang, size, predict};
}

// Starts the controls over the page's own run: setUp(trace) draws what a
// trace's steps share and returns render(step, index, language), which
// shows one step; marksOf(trace) names the steps where its phases begin
// ([{step, en, cs}]), marked on the slider, listed to jump to, and reached
// with Page Up and Page Down. Returns the page: load(trace, run, step) shows another
// run from its step, run naming it in the address; onRun(handler) has
// handler(run, step) called when the address names a run not shown;
// language() is the page's language; predicting() the predict mode ("on",
// "hard" or "off"); ask(asker) has asker(step, proceed) called before the
// learner steps forward onto a step in the predict mode: it returns
// whether it asks, and then calls proceed() once the step may be shown.
function startPage(setUp, marksOf) {
    let trace = TRACE;
    let steps = trace.steps;
    let run = "";
    let render = setUp(trace);
    let marks = marksOf(trace);
    let runAsked = null;
    const element = (id) => document.getElementById(id);
    const slider = element("slider");
    const play = element("play");
    // What the browser's storage remembers of key, "" for nothing (or the
    // storage refused, as for some file:// pages).
    const recalled = (key) => {
        try {
            return window.localStorage.getItem(key) || "";
        } catch (error) {
            return "";
        }
    };
    const addressed = readAddress(window.location.hash);
    // The language: the address's (#…&lang=cs, or ?lang=cs of older links),
    // the one chosen before, the browser's. Once named or chosen, the
    // address carries it.
    const asked = addressed.lang || new URLSearchParams(window.location.search).get("lang");
    let named = asked === "en" || asked === "cs";
    const browser = (navigator.language || "en").toLowerCase().startsWith("cs") ? "cs" : "en";
    let language = [asked, recalled("pages.language"), browser].find((l) => l === "en" || l === "cs");
    // The size of the text, large for a projector, and the predict mode:
    // the address's, else the one chosen before; once named or chosen, the
    // address carries it.
    let sizeNamed = addressed.size !== "";
    let large = (sizeNamed ? addressed.size : recalled("pages.size")) === "large";
    let predictNamed = addressed.predict !== "";
    const predictAsked = predictNamed ? addressed.predict : recalled("pages.predict");
    let predict = predictAsked === "on" || predictAsked === "hard" ? predictAsked : "off";
    let asker = null;
    let index = -1;
    let timer = null;

    const inRange = (step) => Math.max(0, Math.min(step, steps.length - 1));
    const address = (at = index) => `#${run ? `${run}&step=` : ""}${at + 1}${named ? `&lang=${language}` : ""}` +
        (sizeNamed ? `&size=${large ? "large" : "normal"}` : "") + (predictNamed ? `&predict=${predict}` : "");
    const sized = () => {
        document.body.classList.toggle("presentation", large);
        element("size").setAttribute("aria-pressed", String(large));
    };
    const predicted = () => {
        document.body.classList.toggle("predicting", predict !== "off");
        element("predict").setAttribute("aria-pressed", String(predict !== "off"));
        element("predict-level").value = predict === "hard" ? "hard" : "on";
    };

    // A control's name (a button's or a slider's), or an element's text, in
    // the language.
    const label = (node) => {
        const text = node.dataset[language];
        if (node.tagName === "BUTTON" || node.tagName === "INPUT" || node.tagName === "SELECT") {
            node.title = text;
            node.setAttribute("aria-label", text);
        } else {
            node.textContent = text;
        }
    };

    // The phases' marks on the slider and in the list to jump to.
    const showMarks = () => {
        const ticks = element("phase-marks");
        ticks.replaceChildren(...marks.map((mark) => Object.assign(document.createElement("option"),
            {value: String(mark.step)})));
        const choice = element("phase");
        const first = Object.assign(document.createElement("option"), {value: ""});
        first.dataset.en = "phase…";
        first.dataset.cs = "fáze…";
        choice.replaceChildren(first, ...marks.map((mark) => {
            const option = Object.assign(document.createElement("option"), {value: String(mark.step)});
            option.dataset.en = mark.en;
            option.dataset.cs = mark.cs;
            return option;
        }));
    };
    const markAfter = (at) => marks.find((mark) => mark.step > at);
    const markBefore = (at) => [...marks].reverse().find((mark) => mark.step < at);

    const translate = () => {
        document.documentElement.lang = language;
        for (const node of document.querySelectorAll("[data-en]"))
            label(node);
        element("language").textContent = language === "en" ? "Česky" : "English";
        element("language").lang = language === "en" ? "cs" : "en";
        document.title = trace.title[language];
        element("title").textContent = trace.title[language];
    };

    const shown = []; // handlers told of each step shown
    const show = (step) => {
        index = step;
        slider.value = String(step);
        element("position").textContent = `${step + 1} / ${steps.length}`;
        element("caption").textContent = steps[step][language];
        render(steps[step], step, language);
        for (const handler of shown)
            handler(step, asking);
    };

    // Panels of another size (another window, About opened) lay the step
    // out anew: the calls that fit and where the panels scroll depend on
    // their size.
    let resizing = 0;
    const panels = document.querySelector(".panels, .columns");
    if (panels && window.ResizeObserver)
        new ResizeObserver(() => {
            window.cancelAnimationFrame(resizing);
            resizing = window.requestAnimationFrame(() => index >= 0 && show(index));
        }).observe(panels);

    // A step the learner chose goes into the history; play only replaces it.
    // The step is shown at once, the address follows once the steps pause
    // for a moment: a browser refuses to change it hundreds of times in a
    // few seconds (a key held down), and then the address would lag behind.
    let addressing = null; // the address's pending change: {push, timer}
    let asking = false; // a question stands before the next step
    const go = (step, replace, answered) => {
        const target = Math.max(0, Math.min(step, steps.length - 1));
        if (asking && !answered && target === index + 1)
            return; // the question is answered first
        asking = false;
        if (!answered && predict !== "off" && asker && target === index + 1) {
            asking = true; // while the question is set up, the page may be drawn anew
            if (asker(target, () => go(target, replace, true))) {
                stop();
                return;
            }
            asking = false;
        }
        const push = !replace && (target !== index || window.location.hash === "");
        show(target);
        if (addressing !== null)
            window.clearTimeout(addressing.timer);
        const pushing = push || (addressing !== null && addressing.push);
        addressing = {push: pushing, timer: window.setTimeout(() => {
            addressing = null;
            if (pushing)
                window.history.pushState(null, "", address());
            else
                window.history.replaceState(null, "", address());
        }, 80)};
    };

    // The play button says what pressing it does.
    const playing = (on) => {
        play.textContent = on ? "❚❚" : "▶";
        play.dataset.en = on ? "Pause" : "Play";
        play.dataset.cs = on ? "Pozastavit" : "Přehrát";
        label(play);
    };
    const stop = () => {
        window.clearInterval(timer);
        timer = null;
        playing(false);
    };
    const start = () => {
        if (index === steps.length - 1)
            go(0, true);
        playing(true);
        timer = window.setInterval(() => {
            if (index >= steps.length - 1)
                stop();
            else
                go(index + 1, true);
        }, Number(element("speed").value));
    };
    const toggle = () => (timer === null ? start() : stop());

    element("first").addEventListener("click", () => go(0));
    element("back").addEventListener("click", () => go(index - 1));
    element("forward").addEventListener("click", () => go(index + 1));
    element("last").addEventListener("click", () => go(steps.length - 1));
    play.addEventListener("click", toggle);
    element("speed").addEventListener("change", () => {
        if (timer !== null) {
            stop();
            start();
        }
    });
    slider.addEventListener("input", () => go(Number(slider.value)));
    element("phase").addEventListener("change", (event) => {
        if (event.target.value !== "")
            go(Number(event.target.value));
        event.target.value = "";
    });
    // A choice of the learner's (the language, the size, the predict mode):
    // remembered where the browser lets the page keep it, and in the address.
    const keep = (key, value) => {
        try {
            window.localStorage.setItem(key, value);
        } catch (error) {
            // not remembered; the address still carries it
        }
        window.history.replaceState(null, "", window.location.pathname + address());
    };
    element("language").addEventListener("click", () => {
        language = language === "en" ? "cs" : "en";
        named = true;
        keep("pages.language", language);
        translate();
        show(index);
    });
    const choosePredict = (mode) => {
        predict = mode;
        predictNamed = true;
        keep("pages.predict", predict);
        predicted();
        show(index);
    };
    element("predict").addEventListener("click", () =>
        choosePredict(predict === "off" ? element("predict-level").value : "off"));
    element("predict-level").addEventListener("change", (event) => choosePredict(event.target.value));
    element("size").addEventListener("click", () => {
        large = !large;
        sizeNamed = true;
        keep("pages.size", large ? "large" : "normal");
        sized();
        show(index);
    });
    // The browser's back and forward buttons, and an address typed anew.
    const follow = () => {
        if (addressing !== null) {
            window.clearTimeout(addressing.timer);
            addressing = null;
        }
        const asked = readAddress(window.location.hash);
        if (asked.lang !== "" && asked.lang !== language) {
            language = asked.lang;
            named = true;
            translate();
            show(index);
        }
        if (asked.size !== "" && (asked.size === "large") !== large) {
            large = asked.size === "large";
            sizeNamed = true;
            sized();
            show(index);
        }
        if (asked.predict !== "" && asked.predict !== predict) {
            predict = asked.predict;
            predictNamed = true;
            predicted();
        }
        if (asked.run !== run) {
            if (asked.run === "")
                load(TRACE, "", asked.step, true);
            else if (runAsked)
                runAsked(asked.run, asked.step);
        } else if (inRange(asked.step) !== index) {
            show(inRange(asked.step));
        }
    };
    window.addEventListener("popstate", follow);
    window.addEventListener("hashchange", follow);
    document.addEventListener("keydown", (event) => {
        if (event.target.tagName === "SELECT" || event.target.tagName === "INPUT")
            return;
        // Space and Enter press a focused button and open a focused
        // summary (About this page, Keys of your own), as everywhere.
        const pressable = event.target.tagName === "BUTTON" || event.target.tagName === "SUMMARY";
        if (pressable && (event.key === " " || event.key === "Enter"))
            return;
        const moves = {
            ArrowLeft: () => go(index - 1),
            ArrowRight: () => go(index + 1),
            Home: () => go(0),
            End: () => go(steps.length - 1),
            PageDown: () => go((markAfter(index) || {step: steps.length - 1}).step),
            PageUp: () => go((markBefore(index) || {step: 0}).step),
            " ": toggle,
        };
        if (moves[event.key]) {
            event.preventDefault();
            moves[event.key]();
        }
    });

    // Another run from its step; from the address (followed) it stays as it
    // is, else the run goes into the history.
    const load = (next, name, step, followed) => {
        stop();
        if (addressing !== null) { // a step of the run before, not yet in the address
            window.clearTimeout(addressing.timer);
            addressing = null;
        }
        trace = next;
        steps = trace.steps;
        run = name;
        render = setUp(trace);
        marks = marksOf(trace);
        showMarks();
        slider.max = String(steps.length - 1);
        translate();
        show(inRange(step));
        // The address names what is shown: a step past the end as the last;
        // the run shown already is no new entry of the history.
        if (followed || address() === window.location.hash)
            window.history.replaceState(null, "", address());
        else
            window.history.pushState(null, "", address());
    };

    element("page").hidden = false;
    element("language").hidden = false;
    element("size").hidden = false;
    element("predict").hidden = false;
    sized();
    predicted();
    // Each panel that scrolls takes the focus, so that a keyboard can
    // scroll it too.
    for (const node of element("page").querySelectorAll("*")) {
        const style = window.getComputedStyle(node);
        if ([style.overflowX, style.overflowY].some((o) => o === "auto" || o === "scroll") && node.tabIndex < 0)
            node.tabIndex = 0;
    }
    showMarks();
    slider.max = String(steps.length - 1);
    translate();
    // A run the address names is shown once it is made (onRun); until then
    // the page's own, from its first step.
    const first = readAddress(window.location.hash);
    show(inRange(first.run === "" ? first.step : 0));
    if (first.run === "" && window.location.hash !== "" && window.location.hash !== address())
        window.history.replaceState(null, "", address()); // #0, or a step past the last
    return {
        load,
        onRun: (handler) => {
            runAsked = handler;
            const asked = readAddress(window.location.hash);
            if (asked.run !== "")
                handler(asked.run, asked.step);
        },
        language: () => language,
        // Shows the step anew, as when the panels change size.
        redraw: () => show(index),
        predicting: () => predict,
        ask: (handler) => {
            asker = handler;
        },
        trace: () => trace,
        // handler(step, asking) after each step shown, asking when a
        // question stands before the next.
        onShow: (handler) => shown.push(handler),
        run: () => run,
        index: () => index,
        // Goes to a step, as the slider does; the address of a step.
        go: (step) => go(step),
        addressOf: (step) => address(step),
    };
}
