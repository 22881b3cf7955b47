/* The address: what a page shows, all in its hash, so that a link points at
 * a step and the browser's back button works. readAddress(hash) reads it,
 * writeAddress(run, step, named) writes it, and startHistory(address) puts
 * the address of what is shown into the browser's history, at once or once
 * the steps pause.
 * Takes window.location and window.history; exposes readAddress,
 * writeAddress and startHistory. */
/* exported readAddress, writeAddress, startHistory */
"use strict";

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

// The address of step (from 0) of run ("" the page's own), with named, the
// preferences it carries ("&lang=cs&size=large&predict=on", or "").
function writeAddress(run, step, named) {
    return `#${run ? `${run}&step=` : ""}${step + 1}${named}`;
}

// The history of the steps shown, address() naming what is shown. A step
// the learner chose goes into the history; play only replaces it. The step
// is shown at once, the address follows once the steps pause for a moment
// (later): a browser refuses to change it hundreds of times in a few
// seconds (a key held down), and then the address would lag behind.
// Returns {later(push), cancel(), replace(), push()}: cancel drops a change
// not yet made; replace and push make one at once.
function startHistory(address) {
    let pending = null; // the address's pending change: {push, timer}
    const cancel = () => {
        if (pending !== null) {
            window.clearTimeout(pending.timer);
            pending = null;
        }
    };
    const replace = () => window.history.replaceState(null, "", address());
    const push = () => window.history.pushState(null, "", address());
    const later = (pushed) => {
        const pushing = pushed || (pending !== null && pending.push);
        cancel();
        pending = {push: pushing, timer: window.setTimeout(() => {
            pending = null;
            if (pushing)
                push();
            else
                replace();
        }, 80)};
    };
    return {later, cancel, replace, push};
}
