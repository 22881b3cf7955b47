/* global labelScale, codeChoice, startPredict, startPage, startLive, showPlatform, browserPlatformCs, czechCount, svgElement, showSource, showFrames, showVariables, showOutput, hex, kamenicky */
/* The list page: for each program the list as its items stand, linked
 * from L, the position (L or an item's link) that the running call works
 * on and the item it looks at, the new item from its allocation on, the
 * pointer just stored, the source line of the function that runs, the
 * calls running and the lines vypis has written. */
"use strict";

(function () {
    const make = svgElement;
    const row = 26;        // the list's row
    const aside = 88;      // the row of a new item not yet in the list
    const height = 128;    // with a new item aside; 84 without

    // Where the runs shown were made, and what of them is the platform's.
    const originOf = (trace, language) => {
        const en = language === "en";
        const browser = trace.inBrowser;
        const keys = trace.keys.join(" ");
        const bytes = en ? `${trace.pointer} bytes` : czechCount(trace.pointer, "bajt", "bajty", "bajtů");
        if (trace.program && !browser)
            return en ? `These are chainplace's and chainsplice's own runs, recorded by chainplace_recorded and chainsplice_recorded where this page was made (${trace.platform}): their allocations, their order and their offsets (from each run's lowest item) are the programs', and the output is their standard output, byte for byte.`
                : `Toto jsou vlastní běhy programů chainplace a chainsplice, zaznamenané sestaveními chainplace_recorded a chainsplice_recorded tam, kde byla tato stránka vytvořena (${trace.platform}): jejich alokace, jejich pořadí a posuny (od nejnižšího prvku každého běhu) patří programům a výstup je jejich standardní výstup, bajt po bajtu.`;
        if (trace.program)
            return en ? `These are chainplace's and chainsplice's own main, compiled to ${trace.platform} and run in this browser, recorded as their recorded builds record them: the offsets are from the browser's heap, where a pointer has ${bytes}, so sizes and offsets differ from the runs recorded where the page was made (${TRACE.platform}).`
                : `Toto jsou vlastní main programů chainplace a chainsplice, přeložené do ${browserPlatformCs} a spuštěné v tomto prohlížeči, zaznamenané tak, jak je zaznamenávají jejich nahrávací sestavení: posuny jsou z haldy prohlížeče, kde má ukazatel ${bytes}, takže se velikosti a posuny liší od běhů zaznamenaných tam, kde byla stránka vytvořena (${TRACE.platform}).`;
        if (!browser)
            return en ? `This is the list module, built for each strategy and run by list_page over the keys ${keys}, with the programs' steps, where this page was made (${trace.platform}): the offsets are from list_page's own heap.`
                : `Toto je modul seznamu, sestavený pro každou strategii a spuštěný nástrojem list_page nad klíči ${keys}, s kroky programů, tam, kde byla tato stránka vytvořena (${trace.platform}): posuny jsou z vlastní haldy list_page.`;
        return en ? `This is the list module, built for each strategy and run over the keys ${keys} by list_page's own code, compiled to ${trace.platform} and run in this browser: the steps are those the tool makes where the page was made, but the offsets are from the browser's heap, where a pointer has ${bytes}, so sizes and offsets differ from those of ${TRACE.platform}.`
            : `Toto je modul seznamu, sestavený pro každou strategii a spuštěný nad klíči ${keys} vlastním kódem nástroje list_page, přeloženým do ${browserPlatformCs} a spuštěným v tomto prohlížeči: kroky jsou tytéž, jaké nástroj dělá tam, kde byla stránka vytvořena, ale posuny jsou z haldy prohlížeče, kde má ukazatel ${bytes}, takže se velikosti a posuny liší od těch na ${TRACE.platform}.`;
    };

    const setUp = (trace) => {
        // A key box as wide as the widest key, the items spaced by it, the
        // last one's link box and its NULL at the right.
        const longest = Math.max(2, ...trace.keys.map((key) => String(key).length));
        const keyWidth = Math.max(40, 12 * longest + 14);
        const gap = 14;
        const itemX = (i) => 56 + i * (keyWidth + 26 + gap);
        const width = itemX(Math.max(1, trace.keys.length)) - gap + 10;
        document.getElementById("origin").dataset.en = originOf(trace, "en") + kamenicky.en;
        document.getElementById("origin").dataset.cs = originOf(trace, "cs") + kamenicky.cs;
    if (typeof showPlatform === "function") // a page with the module (live.js)
        showPlatform(trace);

        // An arrow from (x1, y1) to (x2, y2) with the column's arrowhead.
        const arrow = (svg, program, x1, y1, x2, y2) =>
            make("line", {x1, y1, x2, y2, class: "arrow", "marker-end": `url(#head-${program})`}, svg);
        const nullMark = (svg, x, y) =>
            (make("text", {x, y, class: "null"}, svg).textContent = "NULL");
        // A link the code has not set yet.
        const unsetMark = (svg, x, y) =>
            (make("text", {x, y, class: "unset"}, svg).textContent = "?");

        const drawColumn = (panel, program, column, language) => {
            const en = language === "en";
            const svg = panel.querySelector("svg");
            svg.replaceChildren();
            const fresh = column.fresh;
            const tall = fresh.offset >= 0 && !fresh.linked && !fresh.refused ? height : 84;
            svg.setAttribute("viewBox", `0 0 ${width} ${tall}`);
            const marker = make("marker", {id: `head-${program}`, viewBox: "0 0 10 10", refX: 9, refY: 5,
                markerWidth: 7, markerHeight: 7, orient: "auto-start-reverse"}, make("defs", {}, svg));
            make("path", {d: "M 0 0 L 10 5 L 0 10 z", class: "head"}, marker);

            const box = (x, position, extra) => {
                const classes = ["box", extra];
                if (column.position === position)
                    classes.push("position");
                if (column.stored === position)
                    classes.push("stored");
                return classes.filter(Boolean).join(" ");
            };
            make("rect", {x: 10, y: row, width: 34, height: 34, class: box(10, 0, ""), "data-position": 0}, svg);
            make("text", {x: 27, y: row - 6, class: "label"}, svg).textContent = "L";
            if (column.items.length === 0)
                nullMark(svg, 27, row + 52);
            else
                arrow(svg, program, 27, row + 17, itemX(0) - 2, row + 17);
            column.items.forEach((item, i) => {
                const x = itemX(i);
                const fresh = item.offset === column.fresh.offset;
                const classes = ["item"];
                if (fresh)
                    classes.push("new");
                if (column.looked === i)
                    classes.push("looked");
                const group = make("g", {class: classes.join(" "), "data-offset": item.offset}, svg);
                make("rect", {x, y: row, width: keyWidth, height: 34, class: "box"}, group);
                make("text", {x: x + keyWidth / 2, y: row + 22, class: "key"}, group).textContent =
                    fresh && !column.fresh.keySet ? "?" : String(item.key);
                make("rect", {x: x + keyWidth, y: row, width: 26, height: 34, class: box(x + keyWidth, i + 1, "link"),
                    "data-position": i + 1}, group);
                make("text", {x: x + (keyWidth + 26) / 2, y: row + 52, class: "address"}, group).textContent =
                    hex(item.offset);
                if (i + 1 < column.items.length)
                    arrow(group, program, x + keyWidth + 13, row + 17, itemX(i + 1) - 2, row + 17);
                else if (fresh && column.fresh.link === -2)
                    unsetMark(group, x + keyWidth + 13, row - 6);
                else
                    nullMark(group, x + keyWidth + 13, row - 6);
            });
            // A new item not yet in the list, below it, with its link once set.
            if (tall === height) {
                const x = itemX(0) + 10;
                const group = make("g", {class: "item new unlinked", "data-offset": fresh.offset}, svg);
                make("rect", {x, y: aside, width: keyWidth, height: 34, class: "box"}, group);
                make("text", {x: x + keyWidth / 2, y: aside + 22, class: "key"}, group).textContent =
                    fresh.keySet ? String(fresh.key) : "?";
                make("rect", {x: x + keyWidth, y: aside, width: 26, height: 34, class: "box link"}, group);
                // Its offset at its left, under L, and its NULL at its right.
                make("text", {x: x - 4, y: aside + 22, class: "address at-left"}, group).textContent =
                    hex(fresh.offset);
                const target = column.items.findIndex((item) => item.offset === fresh.link);
                if (target >= 0)
                    arrow(group, program, x + keyWidth + 13, aside, itemX(target) + keyWidth / 2, row + 36);
                else if (fresh.link === -1)
                    nullMark(group, x + keyWidth + 52, aside + 22);
            }
            // The drawing's labels as large as the code's text, and no larger:
            // the code below needs the room. A longer list scrolls, kept at the
            // item the step is about.
            const scale = labelScale(svg, panel.querySelector(".source"));
            svg.setAttribute("width", String(Math.ceil(width * scale)));
            svg.setAttribute("height", String(Math.ceil(tall * scale)));
            const keys = column.items.map((item) =>
                item.offset === column.fresh.offset && !column.fresh.keySet ? "?" : item.key).join(", ");
            svg.setAttribute("aria-label", en
                ? `${program}'s list: ${keys || "empty"}.`
                : `Seznam programu ${program}: ${keys || "prázdný"}.`);

            const note = panel.querySelector(".fresh");
            const link = fresh.link === -2 ? (en ? "not set yet" : "zatím nenastaven")
                : fresh.link === -1 ? "NULL" : hex(fresh.link);
            // A field is shown from the step that stores it on.
            const key = fresh.keySet ? String(fresh.key) : "";
            const itsKey = fresh.keySet ? "" : (en ? "; its key: not set yet" : "; jeho klíč: zatím nenastaven");
            if (fresh.refused)
                note.textContent = en
                    ? "The new item's allocation is refused: the list stays as it was."
                    : "Alokace nového prvku je odmítnuta: seznam zůstává, jak byl.";
            else if (fresh.offset < 0)
                note.textContent = "";
            else if (!fresh.linked)
                note.textContent = en
                    ? `New item ${key ? `${key} ` : ""}at ${hex(fresh.offset)}, allocated, not yet in the list${itsKey}; its link: ${link}.`
                    : `Nový prvek ${key ? `${key} ` : ""}na ${hex(fresh.offset)}, alokovaný, ještě mimo seznam${itsKey}; jeho ukazatel: ${link}.`;
            else
                note.textContent = en ? `The new item ${key ? `${key} ` : ""}(${hex(fresh.offset)}) is in the list${itsKey}.`
                    : `Nový prvek ${key ? `${key} ` : ""}(${hex(fresh.offset)}) je v seznamu${itsKey}.`;
            note.dataset.keySet = String(fresh.keySet);
            note.dataset.allocated = String(fresh.offset >= 0 ? 1 : 0);
            note.dataset.linked = String(fresh.linked);
            note.dataset.refused = String(fresh.refused);
            panel.querySelector(".said").textContent = en ? column.en : column.cs;
            panel.querySelector(".derived").textContent = en ? column.noteEn : column.noteCs;
            showVariables(panel.querySelector(".variables-title"), panel.querySelector(".variables"),
                trace.functions[column.function].name, column.variables, language);
            // The status first: its line takes room from the output, kept at its newest line.
            panel.querySelector(".status").textContent = column.frames.length > 0 ? ""
                : en ? `The program has ended: exit status ${trace.status[program]}.`
                    : `Program skončil: návratový kód ${trace.status[program]}.`;
            showOutput(panel.querySelector(".terminal"), trace.output[program].slice(0, column.written));
        };

        // The item a column's step is about: the one looked at, the one whose
        // link was stored or is worked on, the new one.
        const about = (column) => [column.looked, column.stored - 1, column.position - 1,
            column.items.findIndex((item) => item.offset === column.fresh.offset)].find((i) => i >= 0);

        const render = (step, index, language) => {
            const programs = ["chainplace", "chainsplice"];
            for (const program of programs)
                drawColumn(document.querySelector(`[data-program="${program}"]`), program, step[program], language);
            // The columns share their rows, so one column's texts resize the
            // other's panels: the scrolling, and the calls that fit, are set
            // once both are drawn.
            for (const program of programs) {
                const panel = document.querySelector(`[data-program="${program}"]`);
                showSource(panel.querySelector(".source-title"), panel.querySelector(".source"),
                    trace.functions[step[program].function], step[program].lines, language);
                showFrames(panel.querySelector(".frames"), step[program].frames, language);
                const terminal = panel.querySelector(".terminal");
                terminal.scrollTop = terminal.scrollHeight;
            }
            // Both lists scroll alike, so that they stay aligned, kept at the
            // item either step is about.
            const focus = Math.max(0, ...programs.map((program) => about(step[program])).filter((i) => i >= 0));
            for (const program of programs) {
                const drawing = document.querySelector(`[data-program="${program}"] .drawing`);
                const scale = drawing.firstElementChild.width.baseVal.value / width;
                drawing.scrollLeft = Math.max(0, itemX(focus) * scale - drawing.clientWidth / 3);
            }
        };

        return render;
    };

    // Where the phases of the runs begin: the start, each insertion, the
    // release and the end.
    const marksOf = (trace) => {
        const marks = [];
        trace.steps.forEach((step, index) => {
            if (index > 0 && step.segment === trace.steps[index - 1].segment)
                return;
            const key = trace.keys[step.segment - 1];
            if (step.segment === 0)
                marks.push({step: index, en: "start", cs: "začátek"});
            else if (step.segment <= trace.keys.length)
                marks.push({step: index, en: `insert ${key}`, cs: `vložení ${key}`});
            else
                marks.push({step: index, en: "the release and the end", cs: "uvolnění a konec"});
        });
        return marks;
    };
    // In the large size one program is shown at a time; the button shows the other.
    // Shows a program's column, where the large size shows one at a time,
    // drawn anew: a column drawn while hidden is drawn to its room.
    const columns = document.querySelector(".columns");
    const showProgram = (program) => {
        if (columns.dataset.shown !== program) {
            columns.dataset.shown = program;
            page.redraw();
        }
    };
    document.getElementById("other-program").addEventListener("click", () =>
        showProgram(columns.dataset.shown === "chainplace" ? "chainsplice" : "chainplace"));
    // The questions of the predict mode, each answered by the recorded steps
    // that follow it: at an insertion's start, for each program in turn,
    // which statement links the new item in; with hard, the line each
    // program's next step highlights, where it is the same function's.
    const questionsOf = (trace, hard) => {
        const steps = trace.steps;
        const programs = ["chainplace", "chainsplice"];
        const asked = new Map();
        const add = (step, question) => asked.set(step, [...(asked.get(step) || []), question]);
        const statement = (column) => codeChoice(trace, column.function, column.lines[0]);
        const differ = {
            en: "chainplace allocates the item at its place (create_item, from zarad_rek2 or zarad); chainsplice allocates it first, in zarad, and links it in after (zarad or zarad_rek).",
            cs: "chainplace alokuje prvek na jeho místě (create_item, ze zarad_rek2 nebo zarad); chainsplice ho alokuje nejdřív, v zarad, a zapojí ho až potom (zarad nebo zarad_rek).",
        };
        for (const program of programs) {
            // The statements that store a pointer into L, a link or the new
            // item's link: the candidates, the same for every insertion.
            const candidates = new Map();
            steps.forEach((step, index) => {
                const column = step[program];
                const before = index > 0 ? steps[index - 1][program] : null;
                const linking = before && column.fresh.linked && !before.fresh.linked;
                const linkSet = before && before.fresh.offset === column.fresh.offset && before.fresh.link === -2
                    && column.fresh.link !== -2;
                if ((column.stored >= 0 || linking || linkSet) && column.lines.length > 0)
                    candidates.set(statement(column).id, statement(column));
            });
            const choices = [...candidates.values()].sort((a, b) => (a.en < b.en ? -1 : 1));
            steps.forEach((step, index) => {
                if (index === 0 || step.segment === steps[index - 1].segment || step.segment > trace.keys.length)
                    return;
                const linked = steps.findIndex((s, at) => at > index && s.segment === step.segment &&
                    s[program].fresh.linked && !steps[at - 1][program].fresh.linked);
                if (linked < 0)
                    return; // a refused insertion links nothing
                const key = trace.keys[step.segment - 1];
                const right = statement(steps[linked][program]);
                add(index, {
                    id: `link-${program}-${step.segment}`,
                    kind: "link",
                    program,
                    en: `${program}: which statement links the new item ${key} into the list?`,
                    cs: `${program}: který příkaz zapojí nový prvek ${key} do seznamu?`,
                    choices,
                    answer: right.id,
                    why: () => ({en: `${right.en.replace(/^[^:]*: /, "")} links it: ${steps[linked][program].en} ${differ.en}`,
                        cs: `${right.cs.replace(/^[^:]*: /, "")} ho zapojí: ${steps[linked][program].cs} ${differ.cs}`}),
                    mark: (on) => on && showProgram(program),
                });
            });
        }
        const busy = new Set(asked.keys());
        if (hard)
            steps.forEach((step, index) => {
                for (const program of programs) {
                    const column = step[program];
                    const before = index > 0 ? steps[index - 1][program] : null;
                    if (!before || column.function !== before.function || column.lines.length === 0 ||
                        column.lines[0] === before.lines[0] || busy.has(index))
                        continue;
                    const f = trace.functions[column.function];
                    add(index, {
                        id: `line-${program}-${index}`,
                        kind: "line",
                        program,
                        en: `${program}: which line does the next step highlight? Pick it in the code of ${f.name}.`,
                        cs: `${program}: který řádek zvýrazní další krok? Vyberte ho v kódu funkce ${f.name}.`,
                        choices: [],
                        get rows() {
                            return document.querySelector(`[data-program="${program}"] .source`);
                        },
                        answer: column.lines[0],
                        why: () => ({en: `line ${f.first + column.lines[0]}: ${column.en || step.en}`,
                            cs: `řádek ${f.first + column.lines[0]}: ${column.cs || step.cs}`}),
                        mark: (on) => on && showProgram(program),
                    });
                }
            });
        return asked;
    };
    document.body.classList.add("list-page");
    const page = startPage(setUp, marksOf);
    startPredict(page, questionsOf);
    if (typeof startLive === "function")
        startLive(page, {tool: TRACE.tool, largest: 100, own: TRACE.keys,
            refused: TRACE.refusedInsertion.chainplace === TRACE.refusedInsertion.chainsplice
                ? TRACE.refusedInsertion.chainplace : 0});
}());
