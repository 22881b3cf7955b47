// list_page [--refuse-insertion=N|last] [--json] [KEY...] >list.html
// Writes a page that steps a learner through chainplace's and chainsplice's
// insertions side by side, as the real list module makes them: each
// insertion's walk along the links, the moment its item is allocated (at the
// place, or before the walk) and the store *position = item, then the line
// vypis writes. The keys are the arguments, or with none the programs' own
// 10 20 30 5 25. With --refuse-insertion the N-th insertion's allocation (or
// the last's) is refused, and the run stops there, as the programs stop. Both
// strategies run in this one process: the list module is compiled once for
// each, its functions renamed with the strategy as suffix.

#include "explain/trace.h"
#include "pages/list_assets.h"
#include "pages/page_writer.h"
#include "sorted_list/chain_main.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

int zarad_place(list_item **head, std::int32_t key);
int zarad_splice(list_item **head, std::int32_t key);
void freeList_place(list_item *head);

namespace {

const std::size_t most_keys = 20; // longer lists no longer fit a screen legibly

struct item_copy {
    long offset;
    std::int32_t key;
};

// One strategy's run: the list after each insertion (in order, from the real
// items), each insertion's new item, and the lines vypis wrote.
struct list_run {
    std::vector<std::vector<item_copy>> lists; // lists[0] is the empty list
    std::vector<item_copy> fresh;              // the item each insertion allocated
    std::vector<std::string> lines;
    bool refused = false; // the last insertion's allocation was refused, and the run stopped
    std::string fault;
};

// The items in list order, with their keys, from the live items' bytes.
std::vector<std::pair<std::uintptr_t, std::int32_t>>
in_order(const std::vector<traced_block> &items)
{
    std::vector<std::pair<std::uintptr_t, std::int32_t>> list;
    for (std::size_t i : trace_chain(items, offsetof(list_item, link)))
        list.emplace_back(items[i].address,
                          trace_field<std::int32_t>(items[i].bytes, offsetof(list_item, key)));
    return list;
}

list_run run_strategy(int (*insert)(list_item **, std::int32_t),
                      const std::vector<std::int32_t> &keys, long refuse)
{
    list_run run;
    list_item *head = nullptr;
    if (!trace_start(refuse, sizeof(list_item))) {
        run.fault = "cannot record: standard output cannot be redirected";
        return run;
    }
    vypis(head);
    std::size_t attempted = 0;
    for (std::int32_t key : keys) {
        ++attempted;
        if (insert(&head, key) != 1) {
            run.refused = true; // as the programs do: they stop at a failed insertion
            break;
        }
        vypis(head);
    }
    const trace t = trace_stop();
    freeList_place(head); // both builds release alike
    if (t.events.size() != attempted || run.refused != (refuse > 0)) {
        run.fault = "cannot record the insertions";
        return run;
    }
    std::uintptr_t base = t.events.empty() ? 0 : t.events.front().address;
    for (const trace_event &e : t.events)
        if (e.address != 0)
            base = e.address < base || base == 0 ? e.address : base;
    const auto copies = [base](const std::vector<traced_block> &items) {
        std::vector<item_copy> list;
        for (const auto &[address, key] : in_order(items))
            list.push_back({static_cast<long>(address - base), key});
        return list;
    };
    run.lists.emplace_back();
    for (std::size_t k = 0; k < t.events.size(); ++k) {
        if (t.events[k].kind == trace_event::refusal) {
            run.fresh.push_back({-1, keys[k]});
            break;
        }
        run.lists.push_back(copies(k + 1 < t.events.size() ? t.events[k + 1].watched : t.live));
        run.fresh.push_back({static_cast<long>(t.events[k].address - base), keys[k]});
    }
    std::size_t start = 0;
    for (std::size_t end; (end = t.output.find('\n', start)) != std::string::npos; start = end + 1)
        run.lines.push_back(utf8_of_kamenicky(t.output.substr(start, end - start)));
    return run;
}

// Where key goes in list: the index of the position (0: the head pointer L,
// i: the link of the i-th item) that holds the first greater key, or the last
// item's link.
std::size_t place_of(const std::vector<item_copy> &list, std::int32_t key)
{
    std::size_t i = 0;
    while (i < list.size() && list[i].key <= key)
        ++i;
    return i;
}

std::string position_name(const std::vector<item_copy> &list, std::size_t position)
{
    return position == 0 ? "&L" : "&item(" + std::to_string(list[position - 1].key) + ")->link";
}

// The phases of one insertion in one strategy, each a micro-step: look at
// the item at a position, allocate, store. Place: the walk, then allocate,
// then store; splice: allocate, then the walk, then store. Both take the
// same number, so the two stand side by side.
// A refused allocation ends an insertion: the place strategy has walked by
// then, the splice strategy has not; the shorter is padded with its end.
struct phase {
    enum kind_t { look, allocate, store, refused } kind;
    std::size_t position;
};

std::vector<phase> phases(const std::vector<item_copy> &before, std::int32_t key, bool at_place,
                          bool refused)
{
    const std::size_t place = place_of(before, key);
    std::vector<phase> walk;
    // zarad looks at the head's item first; an empty list has none to look at.
    for (std::size_t p = 0; p < before.size() && p <= place; ++p)
        walk.push_back({phase::look, p});
    std::vector<phase> all;
    if (refused) {
        if (at_place)
            all = walk;
        all.push_back({phase::refused, place});
        return all;
    }
    if (!at_place)
        all.push_back({phase::allocate, place});
    all.insert(all.end(), walk.begin(), walk.end());
    if (at_place)
        all.push_back({phase::allocate, place});
    all.push_back({phase::store, place});
    return all;
}

void write_column(json_writer &out, const list_run &run, std::size_t k, const phase &p,
                  bool at_place)
{
    const std::vector<item_copy> &before = run.lists[k];
    const bool stored = p.kind == phase::store;
    const bool refused = p.kind == phase::refused;
    const bool allocated =
        !refused && (stored || p.kind == phase::allocate || (!at_place && p.kind == phase::look));
    out.open_object();
    out.key("items").open_array();
    for (const item_copy &i : stored ? run.lists[k + 1] : before) {
        out.open_object();
        out.key("offset").number(i.offset);
        out.key("key").number(i.key);
        out.close();
    }
    out.close();
    out.key("fresh").open_object();
    out.key("offset").number(run.fresh[k].offset);
    out.key("key").number(run.fresh[k].key);
    out.key("allocated").number(allocated ? 1 : 0);
    out.key("linked").number(stored ? 1 : 0);
    out.key("refused").number(refused ? 1 : 0);
    out.close();
    static const char *const names[] = {"look", "allocate", "store", "refused"};
    out.key("phase").string(names[p.kind]);
    out.key("position").number(static_cast<long>(p.position));
    out.key("lines").number(static_cast<long>(stored ? k + 2 : k + 1));
    out.close();
}

page_caption caption_of(const list_run &run, std::size_t k, const phase &p, const char *program)
{
    const std::vector<item_copy> &before = run.lists[k];
    const std::string key = std::to_string(run.fresh[k].key);
    const std::string name = program;
    const std::string at = position_name(before, p.position);
    switch (p.kind) {
    case phase::look: {
        const bool last = p.position < before.size() &&
                          before[p.position].key <= run.fresh[k].key &&
                          p.position + 1 == before.size();
        const std::string current = std::to_string(before[p.position].key);
        if (before[p.position].key > run.fresh[k].key)
            return {name + ": " + current + " > " + key + ": the place is " + at + ".",
                    name + ": " + current + " > " + key + ": místo je " + at + "."};
        if (last)
            return {name + ": " + current + " ≤ " + key +
                        " and it is the last item: the place is its link.",
                    name + ": " + current + " ≤ " + key + " a je poslední: místo je jeho link."};
        return {name + ": " + current + " ≤ " + key + ": on along the link.",
                name + ": " + current + " ≤ " + key + ": dál po linku."};
    }
    case phase::allocate:
        return std::string(program) == "chainplace"
                   ? page_caption{name + ": create_item allocates the item of " + key +
                                      " at the place, linked to what stands there.",
                                  name + ": create_item alokuje položku " + key +
                                      " na místě, s linkem na to, co tam stojí."}
                   : page_caption{name + ": zarad allocates the item of " + key +
                                      " before the walk.",
                                  name + ": zarad alokuje položku " + key + " před průchodem."};
    case phase::store:
        return {name + ": *position = item: " + at + " now points to " + key + ".",
                name + ": *position = item: " + at + " nyní ukazuje na " + key + "."};
    case phase::refused:
        return std::string(program) == "chainplace"
                   ? page_caption{name + ": at the place create_item finds no memory: zarad "
                                         "returns 0 with the list as it was, and the program "
                                         "writes \"Chyba.\" and ends with status 1.",
                                  name + ": na místě create_item nenajde paměť: zarad vrátí 0 "
                                         "se seznamem beze změny a program vypíše \"Chyba.\" "
                                         "a skončí se stavem 1."}
                   : page_caption{name + ": before any walk malloc finds no memory: zarad "
                                         "returns 0 with the list as it was, and the program "
                                         "writes \"Chyba.\" and ends with status 1.",
                                  name + ": ještě před průchodem malloc nenajde paměť: zarad "
                                         "vrátí 0 se seznamem beze změny a program vypíše "
                                         "\"Chyba.\" a skončí se stavem 1."};
    }
    return {};
}

// One caption of the insertion of key in both programs; a program whose
// insertion has ended says nothing more.
page_caption side_by_side(std::int32_t key, const page_caption &place, const page_caption &splice)
{
    const std::string call = "zarad(&L, " + std::to_string(key) + ") — ";
    const auto both = [](const std::string &a, const std::string &b) {
        return a.empty() || b.empty() ? a + b : a + " " + b;
    };
    return {call + both(place.en, splice.en), call + both(place.cs, splice.cs)};
}

} // namespace

int main(int argc, char **argv)
{
    page_arguments args;
    if (!read_arguments("list_page", argc, argv, most_keys, {"--refuse-insertion", "an insertion"},
                        args))
        return 2;
    const std::vector<std::int32_t> keys =
        args.keys.empty() ? std::vector<std::int32_t>{10, 20, 30, 5, 25} : args.keys;
    // Each insertion allocates once, so the N-th allocation is the N-th insertion's.
    const long refuse = args.refuse_last ? static_cast<long>(keys.size()) : args.refuse;
    if (refuse > static_cast<long>(keys.size())) {
        std::fprintf(stderr, "list_page: --refuse-insertion=%ld: there are %zu insertions\n",
                     refuse, keys.size());
        return 2;
    }
    const list_run place = run_strategy(zarad_place, keys, refuse);
    const list_run splice = run_strategy(zarad_splice, keys, refuse);
    for (const list_run *run : {&place, &splice}) {
        if (!run->fault.empty()) {
            std::fprintf(stderr, "list_page: %s\n", run->fault.c_str());
            return 1;
        }
    }

    json_writer out;
    std::vector<page_caption> captions;
    out.open_object();
    out.key("keys").open_array();
    for (std::int32_t key : keys)
        out.number(key);
    out.close();
    out.key("output").open_object();
    for (const auto &[name, run] : {std::pair<const char *, const list_run *>{"chainplace", &place},
                                    {"chainsplice", &splice}}) {
        out.key(name).open_array();
        for (const std::string &line : run->lines)
            out.string(line);
        out.close();
    }
    out.close();
    out.key("steps").open_array();
    for (std::size_t k = 0; k < place.fresh.size(); ++k) {
        const bool refused = place.refused && k + 1 == place.fresh.size();
        std::vector<phase> at_place = phases(place.lists[k], keys[k], true, refused);
        std::vector<phase> spliced = phases(splice.lists[k], keys[k], false, refused);
        const std::size_t length = std::max(at_place.size(), spliced.size());
        std::vector<bool> place_ended(length, false);
        std::vector<bool> splice_ended(length, false);
        for (std::size_t i = at_place.size(); i < length; ++i)
            place_ended[i] = true, at_place.push_back(at_place.back());
        for (std::size_t i = spliced.size(); i < length; ++i)
            splice_ended[i] = true, spliced.push_back(spliced.back());
        for (std::size_t i = 0; i < length; ++i) {
            const page_caption a =
                place_ended[i] ? page_caption{} : caption_of(place, k, at_place[i], "chainplace");
            const page_caption b =
                splice_ended[i] ? page_caption{} : caption_of(splice, k, spliced[i], "chainsplice");
            const page_caption c = side_by_side(keys[k], a, b);
            out.open_object();
            out.key("insertion").number(static_cast<long>(k));
            out.key("key").number(keys[k]);
            out.key("chainplace");
            write_column(out, place, k, at_place[i], true);
            out.key("chainsplice");
            write_column(out, splice, k, spliced[i], false);
            out.key("en").string(c.en);
            out.key("cs").string(c.cs);
            out.close();
            captions.push_back(c);
        }
    }
    out.close();
    out.close();
    if (args.json)
        return write_whole("list_page", out.text() + "\n");
    const page_parts parts{
        std::string(page_shell, page_shell_size), std::string(page_body, page_body_size),
        std::string(page_css, page_css_size),
        std::string(page_js, page_js_size) + std::string(page_script, page_script_size),
        out.text()};
    return write_whole(
        "list_page",
        make_page(parts, "chainplace and chainsplice: the insertions side by side", captions));
}
