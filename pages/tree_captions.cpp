/*
 * Turns one step of a traced run into a pair of sentences, English and Czech, for the page and for
 * its trace. tree_caption chooses by the step's kind and passes comparisons, links, the recursive
 * listing, the stack walk and the final release to helpers; tree_note and tree_depth_note add what
 * is derived and what needs saying of depth. Nodes are passed as indices into walk.nodes, and a
 * negative index means there is no such node. The functions keep no state, so steps can be
 * captioned in any order, and an empty pair means there is nothing to say.
 */
#include "pages/tree_captions.h"

#include <cstddef>
#include <string>

namespace {

using caption = page_caption;

// A line's indentation by its level, in English and Czech: unindented,
// indented by 1 level, 2 levels; bez odsazení, s odsazením o 1 úroveň, 2–4
// úrovně, 5 úrovní.
std::string indented_en(std::size_t n)
{
    // Zero has its own word in both languages, so the count below starts at 1 and the English
    // plural has only 1 to set apart.
    if (n == 0)
        return "unindented";
    return "indented by " + std::to_string(n) + (n == 1 ? " level" : " levels");
}
std::string indented_cs(std::size_t n)
{
    if (n == 0)
        return "bez odsazení";
    // The three forms go with 1, with 2 to 4 and with 5 or more, in that order: 3 gives "3
    // úrovně", 5 gives "5 úrovní".
    return "s odsazením o " + czech_count(n, "úroveň", "úrovně", "úrovní");
}
// The calls beneath a print_tree_rek0 call, as the calls panel lists them:
// more print_tree_rek0 calls, then print_tree_rek and main.
std::string beneath_en(std::size_t n)
{
    // Joined only when n is above 0; the sentence for 0 names the two remaining calls itself,
    // without "then".
    const std::string rest = ", then print_tree_rek and main";
    if (n == 0)
        return "beneath its print_tree_rek0 call wait only print_tree_rek and main";
    // Verb and noun both agree with n: 1 gives "waits 1 more print_tree_rek0 call", 2 gives "wait
    // 2 more print_tree_rek0 calls".
    return std::string("beneath its print_tree_rek0 call ") + (n == 1 ? "waits " : "wait ") +
           std::to_string(n) + " more print_tree_rek0 " + (n == 1 ? "call" : "calls") + rest;
}
std::string beneath_cs(std::size_t n)
{
    if (n == 0)
        return "pod jeho voláním print_tree_rek0 čekají už jen print_tree_rek a main";
    // Only the verb changes here, since "volání" reads the same after every number. The verb and
    // the number are built separately because "ještě" stands between them; 1 and 5 or more share
    // "čeká", 2 to 4 take "čekají".
    return std::string("pod jeho voláním print_tree_rek0 ") +
           czech_form(n, "čeká", "čekají", "čeká") + " ještě " + std::to_string(n) +
           " volání print_tree_rek0, pak print_tree_rek a main";
}

// A node named for the page: its key and its offset, which tell equal keys
// apart.
std::string node_name(const traced_walk &walk, int node)
{
    // The node must be a real index: a negative one, cast to std::size_t, would become a huge
    // subscript.
    return key_text(walk, node) + " (" +
           offset_text(walk.nodes[static_cast<std::size_t>(node)].offset) + ")";
}

// One comparison of tree_put's loop: the new key against the node compared,
// and the way it goes.
caption comparison_caption(const traced_walk &walk, const tree_step &s)
{
    // The two signs cover all cases, with equality on the right: inserting 5 below another 5 reads
    // "5 ≥ 5" and goes to the right son.
    const std::string compared = std::to_string(walk.nodes[static_cast<std::size_t>(s.node)].key) +
                                 (s.left ? " < " : " ≥ ") + key_text(walk, s.compared);
    const std::string node = node_name(walk, s.compared);
    return s.left ? caption{"tree_put: " + compared + ", so to the left son of " + node + ".",
                            "tree_put: " + compared + ", tedy k levému synovi uzlu " + node + "."}
                  : caption{"tree_put: " + compared + ", so to the right son of " + node + ".",
                            "tree_put: " + compared + ", tedy k pravému synovi uzlu " + node + "."};
}

// *link = node: where the store went, bvs or a son's pointer of a node.
caption link_caption(const traced_walk &walk, const tree_step &s)
{
    // Stands when the step has no parent: the tree was empty, and the store went into bvs itself,
    // whose name is the same in both languages.
    caption where = {"bvs", "bvs"};
    if (s.parent >= 0) {
        // Here s.left tells which pointer of the parent took the new node; in comparison_caption
        // it tells which way the loop goes on.
        const std::string field = s.left ? "lchild" : "rchild";
        where = {"the " + field + " of " + node_name(walk, s.parent),
                 field + " uzlu " + node_name(walk, s.parent)};
    }
    const std::string node = node_name(walk, s.node);
    // Depth is the length of s.path, so a node linked with an empty path is at depth 0 and one
    // with two entries is at depth 2.
    const std::string depth = std::to_string(s.path.size());
    return {"*link = node: " + where.en + " now points to " + node + ", a new leaf at depth " +
                depth + ".",
            "*link = node: " + where.cs + " teď ukazuje na " + node + ", nový list v hloubce " +
                depth + "."};
}

// Captions one step of print_tree's walk. s.node is the node written, pushed, popped or released,
// and s.current is where the walk stands. Both texts are made before the switch, so key_text is
// also called for kinds whose sentence names no node, such as empty_pop.
caption walk_caption(const traced_walk &walk, const tree_step &s)
{
    const std::string key = key_text(walk, s.node);
    const std::string current = key_text(walk, s.current);
    switch (s.walk_kind) {
    case walk_step::line:
        // A line is written either on the way back up from a finished left subtree or at once,
        // where there is no left son to go down to; s.climbing tells the two apart.
        return s.climbing
                   ? caption{"print_node writes " + key +
                                 ": its left subtree is done, so its line follows.",
                             "print_node vypíše " + key +
                                 ": jeho levý podstrom je hotový, a tak následuje jeho řádek."}
                   : caption{"print_node writes " + key + ": it has no left son.",
                             "print_node vypíše " + key + ": nemá levého syna."};
    case walk_step::push:
        // s.current is already the son the walk goes down to, so the side is found by comparing it
        // with the pushed node's left index. Comparing indices rather than keys keeps this right
        // when keys repeat.
        return walk.nodes[static_cast<std::size_t>(s.node)].left == s.current
                   ? caption{"push " + key + ", and down to its left son " + current + ".",
                             "Průchod uloží " + key + " na zásobník (push) a jde dolů k uzlu " +
                                 current + ", jeho levému synovi."}
                   : caption{"push " + key + ", and down to its right son " + current + ".",
                             "Průchod uloží " + key + " na zásobník (push) a jde dolů k uzlu " +
                                 current + ", jeho pravému synovi."};
    case walk_step::pop:
        // 0 stands for the left subtree and any other value for the right. walk_note makes the
        // same test, so a pop's caption and its note name the same side.
        return s.came_from == 0
                   ? caption{"pop " + key + ": back up from its left subtree.",
                             "Průchod vyjme " + key +
                                 " ze zásobníku (pop) a vrací se nahoru z jeho levého podstromu."}
                   : caption{"pop " + key + ": back up from its right subtree.",
                             "Průchod vyjme " + key +
                                 " ze zásobníku (pop) a vrací se nahoru z jeho pravého podstromu."};
    case walk_step::empty_pop:
        return {"pop: the stack is empty, current becomes NULL, and so the loop while (current != "
                "nullptr) ends the walk.",
                "Pop nenajde nic: zásobník je prázdný, current je NULL, a tak cyklus while "
                "(current != nullptr) "
                "průchod ukončí."};
    // The failure path starts here: the 0 returned by push_node leads to the jump, the jump to the
    // message, and the cells still on the stack are then released.
    case walk_step::refused:
        return {"The push of " + key +
                    " cannot allocate its cell: malloc in list_create_item returns NULL, and "
                    "list_push and push_node return 0.",
                "Při ukládání " + key +
                    " na zásobník (push) se nepodaří alokovat buňku: malloc v list_create_item "
                    "vrátí NULL a "
                    "list_push i push_node vrátí 0."};
    case walk_step::jump:
        return {"push_or_abandon calls std::longjmp(recovery, 1): its own call ends there, and "
                "the run goes back to the setjmp in print_tree.",
                "push_or_abandon zavolá std::longjmp(recovery, 1): jeho vlastní volání tím "
                "skončí a běh se vrátí k volání setjmp v print_tree."};
    case walk_step::message:
        // setjmp returns 0 when called directly and, after a jump, the value handed to longjmp,
        // here 1; that is how the code tells a landing from the first pass.
        return {"longjmp lands at the setjmp, which now returns 1: the message follows the lines "
                "already written, on standard output.",
                "Po longjmp běh pokračuje u volání setjmp, které teď vrátí 1: chybová zpráva se "
                "vypíše na standardní výstup, za již vypsané řádky."};
    case walk_step::release:
        return {"list_free releases the stack's cell holding node " + key + ".",
                "list_free uvolní buňku zásobníku s uzlem " + key + "."};
    }
    // Reached only by a kind without a case above. The empty pair keeps the function from running
    // off its end without a value, which would be undefined behaviour.
    return {};
}

// The captions of the recursive listing's steps.
caption rek0_caption(const traced_walk &walk, const tree_step &s)
{
    const std::string key = key_text(walk, s.node);
    // The call as it would be written in the source, with the node's pointer and level; the call
    // and return captions use it, the line caption does not.
    const std::string call =
        "print_tree_rek0(" + pointer_text(walk, s.node) + ", " + std::to_string(s.level) + ")";
    if (s.kind == tree_step_kind::rek0_call)
        return {"Call " + call + ".", "Volá se " + call + "."};
    if (s.kind == tree_step_kind::rek0_line) {
        // s.open includes the call that writes the line, so 3 open calls leave 2 waiting. It must
        // not be empty: the size is unsigned, and 0 - 1 would wrap to a huge count.
        const std::size_t waiting = s.open.size() - 1; // the calls beneath the line's
        return {"print_node writes " + key + " " + indented_en(s.level) + "; " +
                    beneath_en(waiting) + ".",
                "print_node vypíše " + key + " " + indented_cs(s.level) + "; " +
                    beneath_cs(waiting) + "."};
    }
    // Only returns get this far. The returning call still counts as open, so a size of 1 means it
    // is the outermost one and the whole listing ends with it.
    return s.open.size() == 1 ? caption{call + " returns: the listing is complete.",
                                        call + " se vrací: výpis je úplný."}
                              : caption{call + " returns to the call beneath it.",
                                        call + " se vrací do volání pod ním."};
}

// Words the end of tree_free by the number of nodes released; 1 is set apart because "all 1 nodes"
// would not read as a sentence.
caption released_caption(std::size_t released)
{
    if (released == 1)
        return {"tree_free has released the tree's one node.",
                "tree_free uvolnil jediný uzel stromu."};
    // The first form is empty because 1 has already returned above. The other forms carry their
    // own trailing space: 3 gives "všechny 3 uzly", 11 gives "všech 11 uzlů".
    return {"tree_free has released all " + std::to_string(released) + " nodes.",
            std::string("tree_free uvolnil ") + czech_form(released, "", "všechny ", "všech ") +
                czech_count(released, "uzel", "uzly", "uzlů") + "."};
}

// What of walk step s is derived: where a pop came back from, or the
// current node.
caption walk_note(const traced_walk &walk, const tree_step &s)
{
    // Tested before the current node, because a pop may have one too and would otherwise get the
    // general note below.
    if (s.walk_kind == walk_step::pop)
        return {std::string("Derived: where the walk came back from (") +
                    (s.came_from == 0 ? "the left" : "the right") +
                    " subtree), from the node just left; the pop is recorded.",
                std::string("Odvozeno: odkud se průchod vrátil (z ") +
                    (s.came_from == 0 ? "levého" : "pravého") +
                    " podstromu), z právě opuštěného uzlu; pop je zaznamenán."};
    // A negative index means the walk has no current node at this step, so there is nothing
    // derived to explain.
    if (s.current >= 0)
        return {"Derived: the current node " + key_text(walk, s.current) +
                    ", from the tree and the steps before.",
                "Odvozeno: aktuální uzel " + key_text(walk, s.current) +
                    ", ze stromu a předchozích kroků."};
    return {};
}

} // namespace

page_caption tree_caption(const traced_walk &walk, const tree_step &s)
{
    // Made for every kind, also for those such as main_separator whose caption names no node.
    const std::string key = key_text(walk, s.node);
    switch (s.kind) {
    case tree_step_kind::main_separator:
        return {"main writes a separator line.", "main vypíše oddělovací čáru."};
    case tree_step_kind::main_empty_line:
        return {"main writes an empty line.", "main vypíše prázdný řádek."};
    case tree_step_kind::empty_listing:
        return {"main lists the still empty tree: print_tree_rek(bvs).",
                "main vypíše dosud prázdný strom: print_tree_rek(bvs)."};
    case tree_step_kind::empty_line:
        return {"bvs is NULL, so print_tree_rek writes \"(prázdný strom)\".",
                "bvs je NULL, a tak print_tree_rek vypíše „(prázdný strom)“."};
    case tree_step_kind::insertion:
        return {"main inserts " + key + ": zarad(&bvs, " + key + ").",
                "main vloží " + key + ": zarad(&bvs, " + key + ")."};
    // The braces give the local its own scope; without them the later case labels would jump past
    // its initialisation, which C++ does not allow.
    case tree_step_kind::allocation: {
        const std::string at = offset_text(walk.nodes[static_cast<std::size_t>(s.node)].offset);
        // The NULL sons are those of the moment of allocation. walk.nodes may already give this
        // node sons, since it also holds links made by later insertions, so they are not read
        // here.
        return {"create_node allocates the node of " + key + " at " + at + ", with both sons NULL.",
                "create_node alokuje uzel " + key + " na " + at + ", oba synové jsou NULL."};
    }
    case tree_step_kind::comparison:
        return comparison_caption(walk, s);
    case tree_step_kind::link:
        return link_caption(walk, s);
    case tree_step_kind::listing:
        return {"main lists the tree recursively: print_tree_rek(bvs).",
                "main vypíše strom rekurzivně: print_tree_rek(bvs)."};
    // The three kinds share one helper because their captions are built from the same node, level
    // and open calls.
    case tree_step_kind::rek0_call:
    case tree_step_kind::rek0_line:
    case tree_step_kind::rek0_return:
        return rek0_caption(walk, s);
    case tree_step_kind::walk_call:
        return {"main lists the tree again, without recursion: print_tree(bvs).",
                "main vypíše strom znovu, bez rekurze: print_tree(bvs)."};
    case tree_step_kind::walk:
        return walk_caption(walk, s);
    case tree_step_kind::release:
        return {"main releases the tree: tree_free(bvs) frees the left subtree, the right "
                "subtree, then the node.",
                "main uvolní strom: tree_free(bvs) uvolní levý podstrom, pravý podstrom a pak "
                "uzel."};
    case tree_step_kind::node_freed: {
        const traced_node &n = walk.nodes[static_cast<std::size_t>(s.node)];
        const std::string node = node_name(walk, s.node);
        // The leaf test has to come first: after it, one missing son implies that the other
        // exists. Tested later, a leaf would be said to be freed "after its left subtree".
        if (n.left < 0 && n.right < 0)
            return {"tree_free frees the node " + node + ", a leaf.",
                    "tree_free uvolní uzel " + node + ", list stromu."};
        if (n.right < 0)
            return {"tree_free frees the node " + node + ", after its left subtree.",
                    "tree_free uvolní uzel " + node + ", až po jeho levém podstromu."};
        if (n.left < 0)
            return {"tree_free frees the node " + node + ", after its right subtree.",
                    "tree_free uvolní uzel " + node + ", až po jeho pravém podstromu."};
        return {"tree_free frees the node " + node + ", after both its subtrees.",
                "tree_free uvolní uzel " + node + ", až po obou jeho podstromech."};
    }
    case tree_step_kind::released:
        return released_caption(s.count);
    case tree_step_kind::end: {
        const std::string status = std::to_string(s.status);
        return {"main returns " + status + ": the exit status is " + status + ".",
                "main vrací " + status + ": návratový kód je " + status + "."};
    }
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a new kind; until it gets a case, its caption is empty.
    return {};
}

page_caption tree_note(const traced_walk &walk, const tree_step &s)
{
    switch (s.kind) {
    case tree_step_kind::comparison:
        return {"Derived: the comparisons of tree_put's loop, from the tree as it stands.",
                "Odvozeno: porovnání ve smyčce tree_put, z okamžitého stavu stromu."};
    // The three notes of the recursive listing share their first half, as node and level are
    // derived each time; they differ in what was recorded: calls and returns, the written line, or
    // the return.
    case tree_step_kind::rek0_call:
        return {"Derived: the calls' node and level, from the tree; the calls and returns are "
                "recorded.",
                "Odvozeno: uzel a úroveň volání, ze stromu; volání a návraty jsou zaznamenány."};
    case tree_step_kind::rek0_line:
        return {"Derived: the calls' node and level, from the tree; the line is the one written.",
                "Odvozeno: uzel a úroveň volání, ze stromu; řádek je ten, který program skutečně "
                "vypsal."};
    case tree_step_kind::rek0_return:
        return {"Derived: the calls' node and level, from the tree; the return is recorded.",
                "Odvozeno: uzel a úroveň volání, ze stromu; návrat je zaznamenán."};
    case tree_step_kind::walk:
        return walk_note(walk, s);
    // Kinds not listed have no note. A new kind with derived facts needs a case here, as the
    // default would leave it silently without one.
    default:
        return {};
    }
}

page_caption tree_depth_note(const tree_step &s)
{
    // depth belongs to print_tree, so the fields read below count only for steps of its walk.
    if (s.kind != tree_step_kind::walk)
        return {};
    // Tested before the kind of walk step, so a hidden depth is explained whichever step it is.
    // The trace writes null for depth in this case, and this note gives the reason.
    if (!s.depth_shown)
        return {"Not shown: after longjmp the value of depth, a local that changed after setjmp "
                "and is not volatile, is indeterminate.",
                "depth se nezobrazuje: po longjmp je její hodnota neurčitá, protože je to lokální "
                "proměnná, která se po setjmp změnila a není volatile."};
    // Each pop lowers depth by one, so the last pop, which finds no cell, takes it from 0 to -1;
    // the note keeps that from looking like a mistake on the page.
    if (s.walk_kind == walk_step::empty_pop)
        return {"pop_node lowers depth also when the stack is empty: -1.",
                "pop_node sníží depth i při prázdném zásobníku: na -1."};
    return {};
}
