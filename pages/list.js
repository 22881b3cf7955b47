/* global startPage, svgElement */
/* The list page: for each strategy the list as its items stand, the
 * position (the head pointer L or an item's link) that the walk looks at,
 * the new item once it is allocated and where it is stored, and the lines
 * vypis has written. */
"use strict";

(function () {
    const hex = (offset) => `+0x${offset.toString(16)}`;
    const make = svgElement;
    const most = Math.max(...TRACE.keys.map((_, k) => k + 1), 1);
    const itemX = (i) => 70 + i * 96;

    const drawColumn = (panel, program, column, language) => {
        const svg = panel.querySelector("svg");
        svg.replaceChildren();
        const width = itemX(most) + 20;
        svg.setAttribute("viewBox", `0 0 ${width} 110`);
        svg.setAttribute("width", String(width));
        svg.setAttribute("height", "110");
        make("rect", {x: 10, y: 20, width: 34, height: 34,
            class: `box${column.position === 0 ? " position" : ""}`, "data-position": 0}, svg);
        if (column.items.length === 0)  // L is null
            make("line", {x1: 10, y1: 54, x2: 44, y2: 20, class: "arrow"}, svg);
        make("text", {x: 27, y: 14, class: "label"}, svg).textContent = "L";
        column.items.forEach((item, i) => {
            const x = itemX(i);
            const fresh = column.fresh.linked && item.offset === column.fresh.offset;
            const group = make("g", {class: `item${fresh ? " new" : ""}`, "data-offset": item.offset}, svg);
            make("rect", {x, y: 20, width: 50, height: 34, class: "box"}, group);
            make("text", {x: x + 25, y: 42, class: "key"}, group).textContent = String(item.key);
            make("rect", {x: x + 50, y: 20, width: 26, height: 34,
                class: `box link${column.position === i + 1 ? " position" : ""}`,
                "data-position": i + 1}, group);
            make("text", {x: x + 38, y: 72, class: "address"}, group).textContent = hex(item.offset);
            if (i === column.items.length - 1)  // the last link is null
                make("line", {x1: x + 50, y1: 54, x2: x + 76, y2: 20, class: "arrow"}, group);
        });
        for (let i = 0; i <= column.items.length; ++i) {
            const from = i === 0 ? 27 : itemX(i - 1) + 63;
            if (i < column.items.length)
                make("line", {x1: from, y1: 37, x2: itemX(i) - 2, y2: 37, class: "arrow"}, svg);
        }
        const looked = column.phase === "look" ? column.position : -1;
        if (looked >= 0 && looked < column.items.length)
            svg.querySelectorAll(".item")[looked].classList.add("looked");

        const note = panel.querySelector(".fresh");
        const en = language === "en";
        if (column.fresh.refused)
            note.textContent = en
                ? `The allocation of ${column.fresh.key}'s item is refused: the list stays as it was, and the program stops with "Chyba." on standard error, status 1.`
                : `Alokace položky ${column.fresh.key} je odmítnuta: seznam zůstává, jak byl, a program končí s "Chyba." na standardním chybovém výstupu, stav 1.`;
        else if (!column.fresh.allocated)
            note.textContent = en ? "The new item is not allocated yet." : "Nová položka ještě není alokována.";
        else if (!column.fresh.linked)
            note.textContent = en
                ? `New item ${column.fresh.key} at ${hex(column.fresh.offset)}, allocated, not yet in the list.`
                : `Nová položka ${column.fresh.key} na ${hex(column.fresh.offset)}, alokovaná, ještě mimo seznam.`;
        else
            note.textContent = en ? `The item ${column.fresh.key} is in the list.`
                : `Položka ${column.fresh.key} je v seznamu.`;
        note.dataset.allocated = String(column.fresh.allocated);
        note.dataset.linked = String(column.fresh.linked);
        note.dataset.refused = String(column.fresh.refused);
        panel.querySelector(".terminal").textContent =
            TRACE.output[program].slice(0, column.lines).map((line) => `${line}\n`).join("");
    };

    const render = (step, index, language) => {
        for (const program of ["chainplace", "chainsplice"])
            drawColumn(document.querySelector(`[data-program="${program}"]`), program, step[program], language);
    };

    startPage(render);
}());
