/* The order of a question's choices where their order means nothing (a
 * walk's next action, a cell, where the run goes on, what it prints): dealt
 * by a generator seeded with the run and the step, so that whoever opens
 * the same run sees the same letters at the same step (a teacher can say
 * "B" to a room), and no letter holds more than half the right answers of
 * a kind of question, nor of a page's questions dealt. Choices placed in
 * space (the drawing's lettered targets, lines of code, counts) keep their
 * order and do not come here.
 * Takes nothing; exposes orderSeed(...parts), a 32-bit seed of any values
 * JSON writes; shuffled(items, seed), a new array of items in the order
 * the seed deals, the same in every browser; and startDeal(...run), which
 * returns deal(choices, answer, step, kind): the choices of the question of
 * that kind asked before step, whose right choice's id is answer, in the
 * order of the run and the step, the questions dealt in the order they are
 * asked. It stands before predict.js. */
/* exported orderSeed, shuffled, startDeal */
"use strict";

// FNV-1a of the parts as JSON writes them.
function orderSeed(...parts) {
    const text = JSON.stringify(parts);
    let hash = 0x811c9dc5;
    for (let at = 0; at < text.length; ++at) {
        hash ^= text.charCodeAt(at);
        hash = Math.imul(hash, 0x01000193) >>> 0;
    }
    return hash;
}

// Fisher and Yates's shuffle, drawn from mulberry32 seeded with seed: 32-bit
// integer arithmetic alone, so every browser deals alike.
function shuffled(items, seed) {
    let state = seed >>> 0;
    const next = () => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = Math.imul(state ^ (state >>> 15), state | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const dealt = [...items];
    for (let at = dealt.length - 1; at > 0; --at) {
        const other = Math.floor(next() * (at + 1));
        [dealt[at], dealt[other]] = [dealt[other], dealt[at]];
    }
    return dealt;
}

// The letters of the right answers dealt so far: {asked, at: [count a
// letter]}; a letter fits the next right answer when it would then hold no
// more than half (the first answer fits anywhere).
const newLetters = () => ({asked: 0, at: []});
const letterFits = (letters, at) => letters.asked === 0 || 2 * ((letters.at[at] || 0) + 1) <= letters.asked + 1;

// A shuffle alone lets chance put most of a kind's answers at one letter
// (17 of 27 at C, say); where it would go past half, the right choice
// changes places with the next choice whose letter fits, in its kind and
// the page if one does (one always does in its kind: with three letters
// or more, not all can hold half). Questions of two choices are shuffled
// and not counted: of three answers, two share a letter.
function startDeal(...run) {
    const kinds = new Map();
    const page = newLetters();
    return (choices, answer, step, kind) => {
        const dealt = shuffled(choices, orderSeed(...run, step, kind));
        if (dealt.length < 3)
            return dealt;
        if (!kinds.has(kind))
            kinds.set(kind, newLetters());
        const letters = kinds.get(kind);
        const right = dealt.findIndex((choice) => choice.id === answer);
        const after = dealt.map((_, k) => (right + k) % dealt.length);
        const to = [...after.filter((at) => letterFits(page, at)), ...after].find((at) => letterFits(letters, at));
        [dealt[right], dealt[to]] = [dealt[to], dealt[right]];
        for (const held of [letters, page]) {
            held.asked += 1;
            held.at[to] = (held.at[to] || 0) + 1;
        }
        return dealt;
    };
}
