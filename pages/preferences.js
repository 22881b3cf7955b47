/* The learner's preferences: the language of the texts, the size of the
 * text (large for a projector) and the predict mode. Each is read once, the
 * first valid of: the address's (#…&lang=cs; for the language also ?lang=cs
 * of older links), the one the learner chose before (the browser's
 * storage), and a default (the browser's language, the normal size, predict
 * off). Each is written in one place (write): chosen, it is also
 * remembered; once named by the address or chosen, the address carries it.
 * startPreferences(addressed, search, chosen) takes the address read
 * (readAddress), the page's query and chosen(name), called after the
 * learner chose one with its button. It returns {language(), size(),
 * predict(), address(), follow(asked)}: the values, the part of the address
 * they add ("&lang=cs&size=large&predict=on", those named; all three where
 * a predict mode on is named: an exercise, as the address fixes it), and follow,
 * which takes those an address names (readAddress) and returns the names
 * of the ones that changed. */
/* exported startPreferences */
"use strict";

// What the browser's storage remembers of key, "" for nothing (or the
// storage refused, as for some file:// pages).
function recalled(key) {
    try {
        return window.localStorage.getItem(key) || "";
    } catch (error) {
        return "";
    }
}

// Remembers a choice where the browser lets the page keep it.
function remember(key, value) {
    try {
        window.localStorage.setItem(key, value);
    } catch (error) {
        // not remembered; the address still carries it
    }
}

// One preference: kind {part, key, values}, its name in the address, its
// key in the storage and its values; asked, the address's; fallback, the
// default; apply(value) shows it in the page.
function makePreference(kind, asked, fallback, apply) {
    const valid = (value) => kind.values.includes(value);
    let named = valid(asked);
    let value = [asked, recalled(kind.key), fallback].find(valid);
    const write = (next, chosen) => {
        value = next;
        named = true;
        if (chosen)
            remember(kind.key, value);
        apply(value);
    };
    return {
        value: () => value,
        // Its part of the address: where it is named, or every one is (all).
        part: (all) => (named || all ? `&${kind.part}=${value}` : ""),
        write,
        apply: () => apply(value),
        // A value the address names, taken where it differs.
        follow: (next) => {
            if (!valid(next) || next === value)
                return false;
            write(next, false);
            return true;
        },
    };
}

function startPreferences(addressed, search, chosen) {
    const element = (id) => document.getElementById(id);
    const pressed = (id, on) => element(id).setAttribute("aria-pressed", String(on));
    const browser = (navigator.language || "en").toLowerCase().startsWith("cs") ? "cs" : "en";
    const all = {
        language: makePreference({part: "lang", key: "pages.language", values: ["en", "cs"]},
            addressed.lang || new URLSearchParams(search).get("lang"), browser, () => {}),
        size: makePreference({part: "size", key: "pages.size", values: ["large", "normal"]},
            addressed.size, "normal", (size) => {
                document.body.classList.toggle("presentation", size === "large");
                pressed("size", size === "large");
            }),
        predict: makePreference({part: "predict", key: "pages.predict", values: ["on", "hard", "off"]},
            addressed.predict, "off", (mode) => {
                document.body.classList.toggle("predicting", mode !== "off");
                pressed("predict", mode !== "off");
                element("predict-level").value = mode === "hard" ? "hard" : "on";
            }),
    };
    const parts = {language: "lang", size: "size", predict: "predict"};
    const choose = (name, value) => {
        all[name].write(value, true);
        chosen(name);
    };
    const {language, size, predict} = all;
    element("language").addEventListener("click", () => choose("language", language.value() === "en" ? "cs" : "en"));
    element("size").addEventListener("click", () => choose("size", size.value() === "large" ? "normal" : "large"));
    element("predict").addEventListener("click", () =>
        choose("predict", predict.value() === "off" ? element("predict-level").value : "off"));
    element("predict-level").addEventListener("change", (event) => choose("predict", event.target.value));
    for (const name of Object.keys(all)) {
        element(name).hidden = false;
        all[name].apply();
    }
    return {
        language: language.value,
        size: size.value,
        predict: predict.value,
        // An address that names a predict mode on is an exercise: it names
        // the language and the size too, so that it is shown as it was set.
        address: () => {
            const exercise = predict.value() !== "off" && predict.part() !== "";
            return language.part(exercise) + size.part(exercise) + predict.part();
        },
        follow: (asked) => Object.keys(all).filter((name) => all[name].follow(asked[parts[name]])),
    };
}
