/* What the two drawings (tree.js, list.js) share: an SVG element made and
 * appended, and the least scale that keeps a drawing's labels as large as
 * the code's text.
 * Takes the document; exposes svgElement and labelScale. */
/* exported svgElement, labelScale */
"use strict";

// A new SVG element name with attributes, appended to parent.
function svgElement(name, attributes, parent) {
    const made = document.createElementNS("http://www.w3.org/2000/svg", name);
    for (const [key, value] of Object.entries(attributes))
        made.setAttribute(key, String(value));
    parent.appendChild(made);
    return made;
}

// The classes of node and of its elements up to svg: labels alike in them
// match the same rules of the page's style.
function classPath(node, svg) {
    let path = "";
    for (let at = node; at && at !== svg; at = at.parentNode)
        path += `${at.getAttribute("class")}/`;
    return path;
}

// The least scale of a drawing whose labels are never smaller than the
// text of the code beside it: svg's smallest label is in its own units.
// (Styles only, no layout: a hidden label counts as one shown.) The style
// is read once for the labels alike in their classes (classPath): a read
// costs about as much for one label as the page's layout for the drawing.
function labelScale(svg, code) {
    const kinds = new Map();
    for (const text of svg.querySelectorAll("text")) {
        const kind = classPath(text, svg);
        if (!kinds.has(kind))
            kinds.set(kind, text);
    }
    const sizes = [...kinds.values()].map((text) => parseFloat(getComputedStyle(text).fontSize));
    return sizes.length > 0 ? parseFloat(getComputedStyle(code).fontSize) / Math.min(...sizes) : 1;
}
