// list_page [--json] [KEY...] >list.html
// Writes a page that steps a learner through chainplace's and chainsplice's
// insertions side by side, as the real list module makes them: each
// insertion's walk along the links, the moment its item is allocated (at the
// place, or before the walk) and the store *position = item, then the line
// vypis writes. The keys are the arguments, or with none the programs' own
// 10 20 30 5 25. Both strategies run in this one process: the list module is
// compiled once for each, its functions renamed with the strategy as suffix.

#include "explain/trace.h"
#include "pages/list_assets.h"
#include "pages/page_writer.h"
#include "sorted_list/chain_main.h"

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
                      const std::vector<std::int32_t> &keys)
{
    list_run run;
    list_item *head = nullptr;
    if (!trace_start(0, sizeof(list_item))) {
        run.fault = "cannot record: standard output cannot be redirected";
        return run;
    }
    vypis(head);
    bool inserted = true;
    for (std::int32_t key : keys) {
        inserted = inserted && insert(&head, key) == 1;
        vypis(head);
    }
    const trace t = trace_stop();
    freeList_place(head); // both builds release alike
    if (!inserted || t.events.size() != keys.size()) {
        run.fault = "cannot record the insertions";
        return run;
    }
    std::uintptr_t base = t.events.empty() ? 0 : t.events.front().address;
    for (const trace_event &e : t.events)
        base = e.address < base ? e.address : base;
    const auto copies = [base](const std::vector<traced_block> &items) {
        std::vector<item_copy> list;
        for (const auto &[address, key] : in_order(items))
            list.push_back({static_cast<long>(address - base), key});
        return list;
    };
    run.lists.emplace_back();
    for (std::size_t k = 0; k < t.events.size(); ++k) {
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
struct phase {
    enum kind_t { look, allocate, store } kind;
    std::size_t position;
};

std::vector<phase> phases(const std::vector<item_copy> &before, std::int32_t key, bool at_place)
{
    const std::size_t place = place_of(before, key);
    std::vector<phase> walk;
    // zarad looks at the head's item first; an empty list has none to look at.
    for (std::size_t p = 0; p < before.size() && p <= place; ++p)
        walk.push_back({phase::look, p});
    std::vector<phase> all;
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
    const bool allocated =
        stored || p.kind == phase::allocate || (!at_place && p.kind == phase::look);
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
    out.close();
    out.key("phase").string(p.kind == phase::look       ? "look"
                            : p.kind == phase::allocate ? "allocate"
                                                        : "store");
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
    }
    return {};
}

// One caption of the insertion of key in both programs.
page_caption side_by_side(std::int32_t key, const page_caption &place, const page_caption &splice)
{
    const std::string call = "zarad(&L, " + std::to_string(key) + ") — ";
    return {call + place.en + " " + splice.en, call + place.cs + " " + splice.cs};
}

} // namespace

int main(int argc, char **argv)
{
    page_arguments args;
    if (!read_arguments("list_page", argc, argv, most_keys, false, args))
        return 2;
    const std::vector<std::int32_t> keys =
        args.keys.empty() ? std::vector<std::int32_t>{10, 20, 30, 5, 25} : args.keys;
    const list_run place = run_strategy(zarad_place, keys);
    const list_run splice = run_strategy(zarad_splice, keys);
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
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::vector<phase> at_place = phases(place.lists[k], keys[k], true);
        const std::vector<phase> spliced = phases(splice.lists[k], keys[k], false);
        for (std::size_t i = 0; i < at_place.size() && i < spliced.size(); ++i) {
            const page_caption a = caption_of(place, k, at_place[i], "chainplace");
            const page_caption b = caption_of(splice, k, spliced[i], "chainsplice");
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
