/* Keys typed into the page, run by the project's own code compiled to
 * WebAssembly (pages/live, carried in the page: Emscripten's glue,
 * makePageModule, and the module compressed, pageModuleWasm): the page
 * tool's main, the same C++ as `tree_page --json KEY...`, makes the trace of
 * the run and the page steps through it. A program's button runs the
 * program's own main in the browser, recorded as its recorded build records
 * it, and the tool makes the page's steps of that recording. The run goes
 * into the address (#keys=5,3,8&refuse=2&step=4, #browser&step=1), so that a
 * link reproduces it. Without the module, or where WebAssembly is off or
 * fails to start, the page's own run stays as it is and one line says why
 * nothing can be typed. */
/* startLive(page, config) takes the page (startPage) and the tool's facts
 * (below) and returns nothing: the form, its run and the runs the address
 * names. showPlatform(trace) says where the run shown was made; the
 * drawings call it. The module stands in the module's script element,
 * before the page's script, whose czechCount, czechPlural, quotedInput and
 * readAddress it calls once the page has started. */
/* exported startLive, showPlatform */
/* global makePageModule, pageModuleWasm, czechCount, czechPlural, quotedInput, readAddress */
"use strict";

// The module compiled once, from the page's gzip in base64.
let compiledModule = null;
const compilePageModule = () => {
    if (compiledModule === null) {
        const packed = Uint8Array.from(atob(pageModuleWasm), (c) => c.charCodeAt(0));
        const bytes = new Blob([packed]).stream().pipeThrough(new window.DecompressionStream("gzip"));
        compiledModule = new Response(bytes).arrayBuffer().then((wasm) => WebAssembly.compile(wasm));
    }
    return compiledModule;
};

// A new instance of the module, with a heap and globals of its own.
const startPageModule = () => compilePageModule().then((compiled) => makePageModule({
    instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
        return {};
    },
}));

// Says where the run shown was made, in the header: recorded where the page
// was made, or run in this browser; and, below the field, what differs there.
function showPlatform(trace) {
    const line = document.getElementById("platform");
    const why = document.getElementById("platform-why");
    if (!trace.inBrowser) {
        line.dataset.en = `shown is a run recorded where this page was made (${trace.platform})`;
        line.dataset.cs = `zobrazen je běh zaznamenaný tam, kde byla stránka vytvořena (${trace.platform})`;
        why.dataset.en = why.dataset.cs = "";
    } else {
        line.dataset.en = `shown is a run in this browser (${trace.platform})`;
        line.dataset.cs = `zobrazen je běh v tomto prohlížeči (32bitové WebAssembly)`;
        // Only treeprint draws its keys; the list programs insert fixed ones.
        const keys = trace.program === "treeprint" ? [", and rand draws other keys", " a rand zde dává jiné klíče"]
            : ["", ""];
        why.dataset.en = `In the browser a pointer has ${trace.pointer} bytes, so sizes and offsets differ from those of ${TRACE.platform}${keys[0]}.`;
        why.dataset.cs = `V prohlížeči má ukazatel ${czechCount(trace.pointer, "bajt", "bajty", "bajtů")}, takže se velikosti a posuny liší od těch na ${TRACE.platform}${keys[1]}.`;
    }
}

// The buffer of the bytes each trace was read from (traceOfKeys): its
// steps are read from them as they are used.
const traceBuffers = new WeakMap();

// A module instance run: its exit status, the bytes its code wrote to
// standard output (out, {bytes}) and its standard error as text (err).
// The bytes stay where the run wrote them, for its trace to read: the
// instance writes into two buffers in turn, each run into the one that the
// trace shown (kept, its buffer, or null) does not read, so that no run
// makes or copies a buffer of its own.
function callModule(module, name, words, kept = null) {
    const written = module.written;
    if (written.bytes.buffer === kept) {
        const other = module.otherBytes;
        module.otherBytes = written.bytes;
        written.bytes = other && other.length >= written.bytes.length ? other : new Uint8Array(written.bytes.length);
    }
    written.length = 0;
    module.errors.length = 0;
    const status = module.ccall("run", "number", ["string", "string"], [name, words.join("\n")]);
    const out = {bytes: written.bytes.subarray(0, written.length)};
    const err = new TextDecoder().decode(module.errors.bytes.subarray(0, module.errors.length));
    return {status, out, err};
}

// Where the lines of bytes end: the index of each line break, and the
// length after a last line without one.
function lineEnds(bytes) {
    const ends = [];
    for (let end = bytes.indexOf(10); end >= 0; end = bytes.indexOf(10, end + 1))
        ends.push(end);
    if (ends.length === 0 || ends[ends.length - 1] < bytes.length - 1)
        ends.push(bytes.length);
    return ends;
}

// The trace a tool wrote (out, callModule's), read as it is used: its
// steps stand one a line between the lines of the rest (doc/trace.md), so
// the rest is read at once and each step when first used. The page shows
// a run's first step before it has read the others; a JSON text on one
// line is read whole.
function readTrace(out) {
    const decoder = new TextDecoder();
    const bytes = out.bytes;
    const ends = lineEnds(bytes);
    const text = (from, to) => decoder.decode(bytes.subarray(from, to));
    if (ends.length < 3)
        return JSON.parse(text(0, bytes.length));
    const last = ends.length - 1;
    const trace = JSON.parse(text(0, ends[0]) + text(ends[last - 1] + 1, ends[last]));
    // Step at stands on the line after the line break ends[at]; each line
    // but the last ends with the comma between two steps.
    const read = (at) => {
        const to = ends[at + 1];
        return JSON.parse(text(ends[at] + 1, bytes[to - 1] === 0x2c ? to - 1 : to));
    };
    const steps = new Array(last - 1).fill(null);
    trace.steps = new Proxy(steps, {get: (target, key, receiver) => {
        if (typeof key === "string" && target[key] === null)
            target[key] = read(Number(key));
        return Reflect.get(target, key, receiver);
    }});
    return trace;
}

function setModuleVariable(module, name, value) {
    module.ccall("set_variable", null, ["string", "string"], [name, value]);
}

// The keys and the refusal the form holds (text, refuse), {keys, refuse},
// or what is wrong with them ({en, cs}), by the tool's rules.
function readKeys(tool, text, refuse) {
    // Keys stand between spaces or commas, as the field's hint says; a
    // comma with no key on one side is an empty entry.
    const trimmed = text.trim();
    if (trimmed === "")
        return {en: "Type at least one key.", cs: "Napište aspoň jeden klíč."};
    const entries = trimmed.split(",").map((entry) => entry.trim());
    if (entries.includes(""))
        return {en: "An empty entry: a comma stands between two keys.",
            cs: "Prázdná položka: čárka patří jen mezi dva klíče."};
    const words = entries.flatMap((entry) => entry.split(/\s+/));
    const wrong = words.map((word) => wrongKey(tool, word)).find((why) => why !== null);
    if (wrong)
        return wrong;
    if (words.length > tool.mostKeys)
        return {en: `At most ${tool.mostKeys} keys: the page draws no more legibly.`,
            cs: `Nejvýše ${tool.mostKeys} klíčů: víc jich stránka čitelně nenakreslí.`};
    const asked = refuse.trim();
    const countSyntax = new RegExp(`^[1-9]\\d{0,${tool.countDigits - 1}}$`);
    if (asked !== "" && asked !== "last" && !countSyntax.test(asked))
        return {en: `${quotedInput(asked, "en")}: the allocation to refuse is a number from 1, or last.`,
            cs: `${quotedInput(asked, "cs")}: odmítnutá alokace se zadává číslem od 1 nebo slovem last.`};
    return {keys: words.map(Number), refuse: asked};
}

// What is wrong with a word of the field as a key of the tool, or null.
function wrongKey(tool, word) {
    const keySyntax = new RegExp(`^-?\\d{1,${tool.keyDigits}}$`);
    if (/^-?\d+$/.test(word) && word.replace("-", "").length > tool.keyDigits)
        return {en: `${quotedInput(word, "en")} is not a key: a key has at most ${tool.keyDigits} digits.`,
            cs: `${quotedInput(word, "cs")} není klíč: klíč má nejvýše ${czechCount(tool.keyDigits, "číslici", "číslice", "číslic")}.`};
    const value = keySyntax.test(word) ? Number(word) : NaN;
    if (!(value >= tool.leastKey && value <= tool.greatestKey))
        return {en: `${quotedInput(word, "en")} is not a key: a key is a whole number from ${tool.leastKey} to ${tool.greatestKey}.`,
            cs: `${quotedInput(word, "cs")} není klíč: klíč je celé číslo od ${tool.leastKey} do ${tool.greatestKey}.`};
    return null;
}

// What the tool says of a refusal past the last of its n allocations.
function refusalRange(tool, n) {
    if (n === 0)
        return {en: "The walk of these keys makes no push: there is none to refuse.",
            cs: "S těmito klíči průchod nic na zásobník neuloží: není co odmítnout."};
    const range = n === 1 ? ["refuse 1", "odmítnout lze 1"]
        : [`refuse one of 1 to ${n}`, `odmítnout lze 1 až ${n}`];
    return tool.name === "tree_page"
        ? {en: `The walk of these keys makes ${n} ${n === 1 ? "push" : "pushes"}: ${range[0]}, or none.`,
            cs: `S těmito klíči průchod uloží na zásobník ${czechCount(n, "buňku", "buňky", "buněk")}: ${range[1]} nebo nic.`}
        : {en: `These keys make ${n} ${n === 1 ? "insertion" : "insertions"}: ${range[0]}, or none.`,
            cs: `S těmito klíči ${czechPlural(n, "proběhne", "proběhnou", "proběhne")} ${n} vložení: ${range[1]} nebo nic.`};
}

// The tool's trace of keys ({trace}), run in the module instance tools, or
// what is wrong with the refusal ({en, cs}): under --json the tool answers
// a refusal past the last allocation as JSON. shown is the trace the page
// shows, whose bytes the run leaves as they are.
function traceOfKeys(tools, tool, keys, refuse, shown) {
    const words = [...keys.map(String), "--json"];
    if (refuse !== "")
        words.unshift(`${tool.option}=${refuse}`);
    const run = callModule(tools, tool.name, words, traceBuffers.get(shown) || null);
    if (run.status === 0) {
        const trace = readTrace(run.out);
        traceBuffers.set(trace, run.out.bytes.buffer);
        return {trace};
    }
    const json = run.out.bytes[0] === 0x7b; // "{"
    const refused = run.status === 2 && json ? readTrace(run.out).refused : null;
    if (refused)
        return refusalRange(tool, refused.count);
    return {en: `The run failed: ${run.err.trim() || `exit status ${run.status}`}`,
        cs: `Běh selhal: ${run.err.trim() || `návratový kód ${run.status}`}`};
}

// The programs' own main, each in an instance of its own (module) as a
// main runs once per process, as it does from a shell, and the tool's
// trace of their recordings: {trace}, or what went wrong ({en, cs}).
function traceOfPrograms(module, tool) {
    const recordings = [];
    for (const program of tool.programs) {
        setModuleVariable(module, "RECORDING", `/${program}.rec`);
        setModuleVariable(module, tool.refuseVariable, "");
        const run = callModule(module, program, []);
        if (run.status === 2)
            return {en: `${program} could not be recorded: ${run.err.trim()}`,
                cs: `${program} se nepodařilo zaznamenat: ${run.err.trim()}`};
        recordings.push(`--recording=/${program}.rec`);
    }
    const made = callModule(module, tool.name, [...recordings, "--json"]);
    if (made.status !== 0)
        return {en: `The run failed: ${made.err.trim()}`, cs: `Běh selhal: ${made.err.trim()}`};
    return {trace: readTrace(made.out)};
}

// Keys of a shape, as many as config.own, the page's own keys.
function keysOfShape(config, shape) {
    const count = config.own.length;
    const shapes = {
        own: () => config.own,
        ascending: () => Array.from({length: count}, (_, i) => i + 1),
        descending: () => Array.from({length: count}, (_, i) => count - i),
        equal: () => Array.from({length: count}, () => 5),
        random: () => Array.from({length: count},
            () => config.drawn.least + Math.floor(Math.random() * (config.drawn.greatest - config.drawn.least + 1))),
    };
    return shapes[shape] ? shapes[shape]() : null;
}

// A text in both languages in node, shown in the page's; written only
// where it differs, as a text written anew lays the page out anew.
function sayLive(page, node, words) {
    node.dataset.en = words.en;
    node.dataset.cs = words.cs;
    const text = page.language() === "en" ? words.en : words.cs;
    if (node.textContent !== text)
        node.textContent = text;
}

// Why nothing can be typed (why, {en, cs}: what WebAssembly does here).
function liveUnavailable(page, why) {
    document.getElementById("live").hidden = true;
    const off = document.getElementById("live-off");
    off.hidden = false;
    // A link to typed keys, or to the programs' run here, cannot be followed.
    const linked = readAddress(window.location.hash).run !== ""
        ? ["The address names a run this page makes in the browser, which could not be made. ",
            "Adresa udává běh, který stránka spouští v prohlížeči, a ten se spustit nepodařilo. "]
        : ["", ""];
    sayLive(page, off, {en: `${linked[0]}Typing keys needs WebAssembly, which ${why.en}; the recorded run stays as it is.`,
        cs: `${linked[1]}Pro psaní klíčů je třeba WebAssembly, které ${why.cs}; zaznamenaný běh zůstává, jak je.`});
}

// The runs the page makes: {keys(text, refuse, step, fromAddress),
// programs(step, fromAddress)}, each showing its run from step
// (fromAddress: the address already names it, else it goes into the
// history); keys resolves true once the run is shown. The tool's instance
// is started at once, and anew after a run that aborted (a trap in the
// module leaves its instance unusable).
function startRuns(page, tool) {
    const element = (id) => document.getElementById(id);
    const message = element("live-message");
    const fail = (why) => {
        element("live").open = true;
        sayLive(page, message, why);
        return false;
    };
    const aborted = (error) => fail({en: `The run stopped: ${error}`, cs: `Běh se zastavil: ${error}`});
    // The instance that runs the tool for typed keys: null until it has
    // started, and when it could not; started, the promise of it.
    let tools = null;
    let started = null;
    const start = () => {
        started = startPageModule().then((module) => (tools = module), (error) =>
            liveUnavailable(page, {en: `could not start here (${error})`, cs: `se zde nepodařilo spustit (${error})`}));
    };
    start();
    const show = (made, shown, run, step, fromAddress) => {
        if (!made.trace)
            return fail(made);
        sayLive(page, message, {en: "", cs: ""});
        for (const [id, value] of [["keys", shown.keys], ["refuse", shown.refuse]])
            if (element(id).value !== value)
                element(id).value = value;
        page.load(made.trace, run, step, fromAddress);
        return true;
    };
    const keys = (text, refuse, step, fromAddress) => {
        const read = readKeys(tool, text, refuse);
        if (!read.keys)
            return Promise.resolve(fail(read));
        return started.then(() => {
            if (!tools)
                return false;
            let made = null;
            try {
                made = traceOfKeys(tools, tool, read.keys, read.refuse, page.trace());
            } catch (error) {
                tools = null;
                start();
                return aborted(error);
            }
            const refused = read.refuse === "" ? "" : `&refuse=${read.refuse}`;
            return show(made, {keys: read.keys.join(" "), refuse: read.refuse},
                `keys=${read.keys.join(",")}${refused}`, step, fromAddress);
        });
    };
    const programs = (step, fromAddress) => startPageModule().then((module) => {
        const made = traceOfPrograms(module, tool);
        show(made, {keys: made.trace ? made.trace.keys.join(" ") : "", refuse: ""}, "browser", step, fromAddress);
    }).catch(aborted);
    return {keys, programs, ready: () => started.then(() => tools !== null), fail};
}

// config: the tool's facts from the page's trace (tool: its name, option,
// most keys, the syntax of keys and counts, its programs), the range of
// the random keys (drawn: {least, greatest}), the page's own keys and the
// allocation its run refused (refused, 0: none), which the form starts
// with.
function startLive(page, config) {
    const tool = config.tool;
    const element = (id) => document.getElementById(id);
    const field = element("keys");
    const refusal = element("refuse");
    if (typeof makePageModule !== "function" || typeof pageModuleWasm !== "string")
        return; // a page made without the module: its own run alone
    element("live").hidden = false;
    if (typeof WebAssembly !== "object" || typeof window.DecompressionStream !== "function") {
        liveUnavailable(page, {en: "this browser has turned off or lacks", cs: "tento prohlížeč vypnul nebo nemá"});
        return;
    }
    const runs = startRuns(page, tool);
    // The choices beside the field fill it in.
    element("shape").addEventListener("change", (event) => {
        const keys = keysOfShape(config, event.target.value);
        if (keys)
            field.value = keys.join(" ");
        event.target.value = "";
    });
    field.value = config.own.join(" ");
    refusal.value = config.refused > 0 ? String(config.refused) : ""; // the page's own refusal
    element("live-form").addEventListener("submit", (event) => {
        event.preventDefault();
        // Once the run is shown, the arrow keys step it: the field lets go.
        runs.keys(field.value, refusal.value, 0, false).then((shown) => shown && document.activeElement.blur());
    });
    sayLive(page, element("run-programs").firstElementChild, {en: `Run ${tool.programs.join(" and ")} in this browser`,
        cs: `Spustit ${tool.programs.join(" a ")} v tomto prohlížeči`});
    element("run-programs").addEventListener("click", () => runs.programs(0, false));
    // A run the address names: its keys, or the programs' run in the browser.
    page.onRun((run, step) => {
        if (run === "browser")
            return runs.ready().then((ready) => ready && runs.programs(step, true));
        const asked = new URLSearchParams(run);
        if (!asked.has("keys"))
            return runs.fail({en: `The address names no run this page can make: ${quotedInput(run, "en")}.`,
                cs: `Adresa neudává žádný běh, který by tato stránka uměla spustit: ${quotedInput(run, "cs")}.`});
        return runs.keys(asked.get("keys"), asked.get("refuse") || "", step, true);
    });
}
