/* The controls every page shares: it steps through TRACE.steps, one
 * caption each, with buttons, a slider, the keys (arrows, Space, Home,
 * End) and play at a speed. The step is in the address (#1 is the first),
 * so a link can point at a step and the browser's back button works. The
 * texts are in English or in Czech, the browser's language first. */
/* exported startPage, svgElement, showSource, showFrames, showOutput, hex */
"use strict";

// An offset as the pages write it: +0x2a0.
const hex = (offset) => `+0x${offset.toString(16)}`;

// The calls running, innermost first, as the items of list.
function showFrames(list, frames) {
    list.replaceChildren();
    for (const frame of frames) {
        const item = document.createElement("li");
        item.textContent = frame;
        list.appendChild(item);
    }
}

// What a program has written so far in pre, kept at its newest line.
function showOutput(pre, text) {
    pre.textContent = text;
    pre.scrollTop = pre.scrollHeight;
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
            row.className = "active";
            first = first || row;
            last = row;
        }
        pre.appendChild(row);
    });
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

function startPage(render) {
    const steps = TRACE.steps;
    const element = (id) => document.getElementById(id);
    const slider = element("slider");
    const play = element("play");
    let language = (navigator.language || "en").toLowerCase().startsWith("cs") ? "cs" : "en";
    let index = -1;
    let timer = null;

    const stepInAddress = () => {
        const match = /^#(\d+)$/.exec(window.location.hash);
        const step = match ? Number(match[1]) - 1 : 0;
        return Math.max(0, Math.min(step, steps.length - 1));
    };

    const translate = () => {
        document.documentElement.lang = language;
        for (const node of document.querySelectorAll("[data-en]")) {
            const text = node.dataset[language];
            if (node.tagName === "BUTTON") {
                node.title = text;
                node.setAttribute("aria-label", text);
            } else {
                node.textContent = text;
            }
        }
        element("language").textContent = language === "en" ? "Česky" : "English";
        document.title = TRACE.title[language];
        element("title").textContent = TRACE.title[language];
    };

    const show = (step) => {
        index = step;
        slider.value = String(step);
        element("position").textContent = `${step + 1} / ${steps.length}`;
        element("caption").textContent = steps[step][language];
        render(steps[step], step, language);
    };

    // A step the learner chose goes into the history; play only replaces it.
    const go = (step, replace) => {
        const target = Math.max(0, Math.min(step, steps.length - 1));
        if (replace) {
            window.history.replaceState(null, "", `#${target + 1}`);
            show(target);
        } else if (stepInAddress() !== target || window.location.hash === "") {
            window.location.hash = `#${target + 1}`;
        }
    };

    const stop = () => {
        window.clearInterval(timer);
        timer = null;
        play.textContent = "▶";
    };
    const start = () => {
        if (index === steps.length - 1)
            go(0, true);
        play.textContent = "❚❚";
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
    slider.max = String(steps.length - 1);
    slider.addEventListener("input", () => go(Number(slider.value)));
    element("language").addEventListener("click", () => {
        language = language === "en" ? "cs" : "en";
        translate();
        show(index);
    });
    window.addEventListener("hashchange", () => show(stepInAddress()));
    document.addEventListener("keydown", (event) => {
        if (event.target.tagName === "SELECT" || event.target.tagName === "INPUT")
            return;
        const moves = {
            ArrowLeft: () => go(index - 1),
            ArrowRight: () => go(index + 1),
            Home: () => go(0),
            End: () => go(steps.length - 1),
            " ": toggle,
        };
        if (moves[event.key]) {
            event.preventDefault();
            moves[event.key]();
        }
    });

    element("page").hidden = false;
    translate();
    show(stepInAddress());
}
