// list_page [--recording=FILE --recording=FILE | [--refuse-insertion=N|last] [KEY...]]
//           [--module=FILE] [--json] >list.html
// Writes a page that steps a learner through chainplace's and chainsplice's
// runs side by side, as the real list module makes them: each call of
// zarad, zarad_rek2 and zarad_rek with the item it looks at, the moment each
// allocates (at the place, or before the walk), the store that links the
// new item, the returns, and the line vypis writes, each beside the source
// line of the function that runs. The runs are the recordings of
// chainplace_recorded and chainsplice_recorded (the programs' own runs), or
// the list module built for each strategy and run here over the keys given
// (with none, the programs' own 10 20 30 5 25); with --refuse-insertion the
// N-th insertion's allocation (or the last's) is refused, and the run stops
// there, as the programs stop. --module=FILE puts the pages' module
// (pages/live) into the page, which then runs keys typed into it through the
// same code.

#include "pages/list_assets.h"
#include "pages/page_tool.h"
#include "pages/page_writer.h"
#include "record/list_lines.h"
#include "record/recorder.h"
#include "sorted_list/chain_main.h"
#include "sorted_list/strategies.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// What the recorder records of each build (record/list_program.cpp, its
// table named per strategy in pages/CMakeLists.txt).
extern const record_program recorded_program_place;
extern const record_program recorded_program_splice;

// The head of the runs recorded here (record/list_head.cpp).
extern list_item *L;

namespace {

using namespace list_code;

const page_tool tool = {
    "list_page",
    "usage: list_page [--recording=FILE --recording=FILE | [--refuse-insertion=N|last] [KEY...]]"
    "\n                 [--module=FILE] [--json] >list.html\n"
    "Writes a page that steps through chainplace's and chainsplice's runs side by side.\n"
    "  --recording=FILE      a run recorded by chainplace_recorded or chainsplice_recorded\n"
    "                        (RECORDING=FILE): give both\n"
    "  KEY...                the keys to insert, at most 20 (none: the programs' own)\n"
    "  --refuse-insertion=N  refuse the N-th insertion's allocation (last: the last one's)\n"
    "  --module=FILE         put the pages' module (page_module.js) into the page, which\n"
    "                        then takes keys typed into it\n"
    "  --json                write the trace the page is made of instead\n"
    "  --help                write this text\n",
    "--refuse-insertion",
    "an insertion",
    2,
    20, // longer lists no longer fit a screen legibly
    "chainplace chainsplice",
};

const std::vector<std::int32_t> programs_keys = {10, 20, 30, 5, 25};

using caption = page_caption;

std::string hex(long offset)
{
    char text[24];
    std::snprintf(text, sizeof text, "+0x%lx", static_cast<unsigned long>(offset));
    return text;
}

struct program_run {
    const char *name;
    int (*zarad)(list_item **, std::int32_t);
    void (*free_list)(list_item *);
    void (*vypis)(const list_item *);
    const record_program *recorded;
};

const program_run place_run = {"chainplace", zarad_place, freeList_place, vypis_place,
                               &recorded_program_place};
const program_run splice_run = {"chainsplice", zarad_splice, freeList_splice, vypis_splice,
                                &recorded_program_splice};

// The programs' main over keys, but its line on standard error.
int chain_steps(const program_run &p, const std::vector<std::int32_t> &keys)
{
    p.vypis(L);
    for (std::int32_t key : keys) {
        if (!p.zarad(&L, key)) {
            // The program writes "Chyba." to standard error here; the tool
            // does not, so that it is not taken for the tool's own error.
            p.free_list(L);
            L = nullptr;
            return 1;
        }
        p.vypis(L);
    }
    p.free_list(L);
    L = nullptr;
    return 0;
}

// The page's functions and the lines its steps highlight, for one program,
// each found once when the tool starts (record/list_lines.h).
struct code {
    source_index &index;
    bool at_place;
    int main_fn, zarad_fn, create_fn, rek2_fn, rek_fn, vypis_fn, free_fn;
    std::vector<int> line_of; // by list_line; -1 for the other build's

    code(source_index &sources, bool place) : index(sources), at_place(place)
    {
        const std::string list(list_source, list_source_size);
        const std::string chain(chain_source, chain_source_size);
        main_fn = index.add("sorted_list/chain_main.cpp", chain, "main");
        // The file holds both builds' zarad: the allocate-at-place one first.
        zarad_fn = index.add("sorted_list/sorted_list.cpp", list, "zarad", at_place ? 0 : 1);
        create_fn = index.add("sorted_list/sorted_list.cpp", list, "create_item");
        rek2_fn = index.add("sorted_list/sorted_list.cpp", list, "zarad_rek2");
        rek_fn = index.add("sorted_list/sorted_list.cpp", list, "zarad_rek");
        vypis_fn = index.add("sorted_list/chain_main.cpp", chain, "vypis");
        free_fn = index.add("sorted_list/sorted_list.cpp", list, "freeList");
        const list_build own = at_place ? place_build : splice_build;
        // The table's order, by its names, is code_lines_test's to check.
        for (const list_code_line &l : list_lines) {
            const bool ours = l.build == both_builds || l.build == own;
            line_of.push_back(ours ? index.line(function_named(l.line.function), l.line) : -1);
        }
    }
    int function_named(const std::string &name) const
    {
        const int functions[] = {main_fn, zarad_fn, create_fn, rek2_fn, rek_fn, vypis_fn, free_fn};
        for (int f : functions)
            if (f >= 0 && index.functions[static_cast<std::size_t>(f)].name == name)
                return f;
        return -1;
    }
};

// One program's side of a step.
struct column {
    caption text; // empty once its part of the segment has ended
    caption note;
    std::vector<std::pair<long, std::int32_t>> items; // the list, from L
    long fresh = -1;                                  // the new item's offset, or -1
    std::int32_t fresh_key = 0;
    bool fresh_linked = false;
    long fresh_link = -2; // where the new item's link points: an offset, -1 NULL, -2 not set yet
    bool refused = false;
    int position = -1; // the position looked at: 0 L, i the link of items[i-1]
    int looked = -1;   // the item looked at
    int stored = -1;   // the position just stored into
    std::size_t written = 0;
    long event = -1; // the recording's event the step is made at
    int function = -1;
    std::vector<int> lines;
    std::vector<std::string> frames; // innermost first
    int segment = 0;                 // 0 the start, k the k-th insertion, keys + 1 the end
};

// The steps of one program's recorded run.
class run_reader {
public:
    run_reader(const recording &r, const std::vector<std::int32_t> &keys, code &c)
        : r_(r), keys_(keys), c_(c)
    {
    }

    std::vector<column> columns(std::string &fault)
    {
        base_ = lowest_block(r_);
        head_ = r_.roots.at(0).address;
        replay state(r_);
        for (std::size_t k = 0; k < r_.events.size(); ++k) {
            const recorded_event &e = r_.events[k];
            event_ = k;
            written_ = e.written;
            const std::vector<int> frames = state.frames;
            const block_map before = state.memory;
            if (e.kind == recorded_event::store) {
                // The stores found at one event, as the code made them: the
                // new item's own link before the link that leads to it.
                std::vector<const recorded_event *> stores;
                for (; k < r_.events.size() && r_.events[k].kind == recorded_event::store; ++k)
                    stores.push_back(&r_.events[k]);
                --k;
                std::stable_partition(
                    stores.begin(), stores.end(),
                    [this](const recorded_event *s) { return s->address == fresh_; });
                for (const recorded_event *s : stores) {
                    event_ = static_cast<std::size_t>(s - r_.events.data());
                    state.apply(*s);
                    memory_ = state.memory;
                    items_ = state.blocks_of(record_item);
                    if (!store(*s, before)) {
                        fault = r_.program + ": " + fault_;
                        return {};
                    }
                }
                continue;
            }
            state.apply(e);
            memory_ = state.memory;
            items_ = state.blocks_of(record_item);

            const std::string name =
                e.function >= 0 ? r_.functions[static_cast<std::size_t>(e.function)].name : "";
            if (!event(e, name, frames, before)) {
                fault = r_.program + ": " + fault_;
                return {};
            }
            // Every item is in the list, but the new one until it is linked
            // and those freeList has not yet reached.
            const bool releasing = !calls_.empty() && calls_.front().name == "freeList(L)";
            if (!releasing && items_.size() != list().size() + (fresh_ != 0 && !linked_ ? 1 : 0)) {
                fault = r_.program + ": an item outside the list";
                return {};
            }
        }
        return columns_;
    }

private:
    const recording &r_;
    const std::vector<std::int32_t> &keys_;
    code &c_;
    std::vector<column> columns_;
    std::uint64_t base_ = 0;
    std::uint64_t head_ = 0;
    block_map memory_;
    block_map items_;
    std::size_t written_ = 0;
    std::size_t event_ = 0; // the event being read
    int segment_ = 0;
    std::uint64_t fresh_ = 0;
    bool linked_ = false;
    bool link_set_ = false;   // the new item's link holds what the code stored
    bool link_shown_ = false; // a step has shown zarad_rek setting it
    bool empty_at_call_ = false;
    bool refused_ = false;
    struct frame {
        std::string name;
        int position = -1; // the position it works on (derived), for zarad_rek and zarad_rek2
        int branch = -1;   // which way it went: 0 in front of the item, 1 behind the last, 2 on
    };
    std::vector<frame> calls_;
    std::string fault_;
    std::size_t releases_ = 0;

    long offset(std::uint64_t address) const { return static_cast<long>(address - base_); }
    std::int32_t key_at(std::uint64_t address) const
    {
        const auto found = memory_.find(address);
        return found == memory_.end()
                   ? 0
                   : field_of<std::int32_t>(found->second, offsetof(list_item, key));
    }
    std::uint64_t link_at(std::uint64_t address) const
    {
        const auto found = memory_.find(address);
        return found == memory_.end() ? 0 : pointer_of(found->second, offsetof(list_item, link));
    }
    std::string name_of(std::uint64_t address) const
    {
        return std::to_string(key_at(address)) + " (" + hex(offset(address)) + ")";
    }
    std::int32_t key_now() const
    {
        return segment_ >= 1 && static_cast<std::size_t>(segment_) <= keys_.size()
                   ? keys_[static_cast<std::size_t>(segment_ - 1)]
                   : 0;
    }

    // The list from L, in memory as it stands: the addresses of its items.
    std::vector<std::uint64_t> list() const
    {
        std::vector<std::uint64_t> order;
        for (std::uint64_t at = pointer_of(memory_.at(head_), 0);
             at != 0 && items_.count(at) != 0 && order.size() <= items_.size(); at = link_at(at))
            order.push_back(at);
        return order;
    }

    // The address a position holds: L's value, or the link of the item
    // before it.
    std::uint64_t at_position(int position) const
    {
        const std::vector<std::uint64_t> order = list();
        if (position == 0)
            return pointer_of(memory_.at(head_), 0);
        return static_cast<std::size_t>(position) <= order.size()
                   ? link_at(order[static_cast<std::size_t>(position - 1)])
                   : 0;
    }

    column &add(caption text, int function, std::vector<int> lines)
    {
        column c;
        c.text = std::move(text);
        for (std::uint64_t address : list())
            c.items.emplace_back(offset(address), key_at(address));
        if (fresh_ != 0) {
            c.fresh = offset(fresh_);
            c.fresh_key = key_at(fresh_);
            c.fresh_linked = linked_;
            const std::uint64_t link = link_at(fresh_);
            if (link_set_)
                c.fresh_link = link == 0 ? -1 : offset(link);
        }
        c.refused = refused_;
        c.written = written_;
        c.event = static_cast<long>(event_);
        c.function = function;
        c.lines = std::move(lines);
        for (auto f = calls_.rbegin(); f != calls_.rend(); ++f)
            c.frames.push_back(f->name);
        c.frames.push_back("main()");
        c.segment = segment_;
        columns_.push_back(c);
        return columns_.back();
    }

    std::string position_name(int position) const
    {
        if (position == 0)
            return "L";
        const std::vector<std::uint64_t> order = list();
        return "the link of " + name_of(order.at(static_cast<std::size_t>(position - 1)));
    }
    std::string position_name_cs(int position) const
    {
        if (position == 0)
            return "L";
        const std::vector<std::uint64_t> order = list();
        return "ukazatel link prvku " + name_of(order.at(static_cast<std::size_t>(position - 1)));
    }

    std::vector<int> line(list_line l) const { return {c_.line_of[static_cast<std::size_t>(l)]}; }

    bool fail(const std::string &why)
    {
        fault_ = why;
        return false;
    }

    bool event(const recorded_event &e, const std::string &name, const std::vector<int> &frames,
               const block_map &before)
    {
        const std::string key = std::to_string(key_now());
        switch (e.kind) {
        case recorded_event::call:
            return call(name, frames.empty(), key);
        case recorded_event::leave:
            return exit(name, frames.size() == 1, key);
        case recorded_event::allocation: {
            if (e.block_kind != record_item)
                return fail("a block of another kind than a list item");
            fresh_ = e.address;
            linked_ = false;
            const std::string at = hex(offset(e.address));
            if (name_of_innermost().rfind("create_item(", 0) == 0) {
                link_set_ = true;
                column &c = add({"create_item allocates the item of " + key + " at " + at +
                                     " and sets its key and link.",
                                 "create_item alokuje prvek " + key + " na " + at +
                                     " a nastaví jeho klíč a ukazatel."},
                                c_.create_fn, line(create_allocates));
                c.note = {"The item's key and link are stored as create_item returns.",
                          "Klíč a ukazatel prvku se uloží, než se create_item vrátí."};
            } else {
                add({"zarad allocates the item of " + key + " at " + at +
                         " before it looks at the list.",
                     "zarad alokuje prvek " + key + " na " + at +
                         " ještě předtím, než projde seznam."},
                    c_.zarad_fn, line(splice_allocates));
            }
            return true;
        }
        case recorded_event::refusal: {
            refused_ = true;
            const bool in_create = name_of_innermost().rfind("create_item(", 0) == 0;
            add(in_create
                    ? caption{"create_item cannot allocate the item of " + key +
                                  ": it returns 0, and so does zarad; the list stays as it was.",
                              "create_item nemůže alokovat prvek " + key +
                                  ": vrátí 0, a zarad také; seznam zůstane, jak byl."}
                    : caption{"zarad cannot allocate the item of " + key +
                                  ", before any walk: it returns 0; the list stays as it was.",
                              "zarad nemůže alokovat prvek " + key +
                                  ", ještě před průchodem: vrátí 0; seznam zůstane, jak byl."},
                in_create ? c_.create_fn : c_.zarad_fn,
                line(in_create ? create_refused : splice_refused));
            return true;
        }
        case recorded_event::store:
            return store(e, before);
        case recorded_event::release:
            ++releases_;
            return true;
        case recorded_event::end: {
            const std::string status = std::to_string(r_.status);
            segment_ = static_cast<int>(keys_.size()) + 1;
            calls_.clear();
            column &c =
                add(r_.status == 0
                        ? caption{"main returns " + status + ": the exit status is " + status + ".",
                                  "main vrací " + status + ": návratový kód je " + status + "."}
                        : caption{"main has written \"Chyba.\" to standard error and returns " +
                                      status + ": the exit status is " + status + ".",
                                  "main vypsal „Chyba.“ na standardní chybový výstup a vrací " +
                                      status + ": návratový kód je " + status + "."},
                    c_.main_fn, line(r_.status == 0 ? main_returns : main_fails));
            c.frames.clear();
            return true;
        }
        case recorded_event::jump:
            return fail("a longjmp in the list module");
        }
        return true;
    }

    std::string keys_text() const
    {
        std::string text;
        for (std::int32_t k : keys_)
            text += (text.empty() ? "" : " ") + std::to_string(k);
        return text;
    }

    std::string name_of_innermost() const { return calls_.empty() ? "" : calls_.back().name; }

    bool call(const std::string &name, bool from_main, const std::string &key)
    {
        if (from_main && name == "zarad")
            return insertion_called();
        if (from_main && name == "vypis") {
            calls_.push_back({"vypis(L)"});
            return true;
        }
        if (from_main && name == "freeList")
            return release_called();
        if (name == "create_item") {
            calls_.push_back({"create_item(" + std::string(calls_.size() == 1 ? "head" : "&item") +
                              ", " + key + ", …)"});
            return true;
        }
        if (name == "zarad_rek2" || name == "zarad_rek")
            return rek_called(name, key);
        return fail("an unexpected call of " + name);
    }

    // main calls zarad: the next key's insertion begins.
    bool insertion_called()
    {
        ++segment_;
        const std::string key = std::to_string(key_now());
        fresh_ = 0;
        linked_ = link_set_ = link_shown_ = false;
        empty_at_call_ = list().empty();
        calls_.push_back({"zarad(&L, " + key + ")"});
        add({"main inserts " + key + ": zarad(&L, " + key + ").",
             "main vloží " + key + ": zarad(&L, " + key + ")."},
            c_.main_fn, line(main_inserts));
        return true;
    }

    // main calls freeList.
    bool release_called()
    {
        segment_ = static_cast<int>(keys_.size()) + 1;
        calls_.push_back({"freeList(L)"});
        add({"main releases the list: freeList(L) frees the items from the head on.",
             "main uvolní seznam: freeList(L) uvolní prvky od začátku."},
            c_.main_fn, line(refused_ ? main_releases_after_failure : main_releases));
        return true;
    }

    // A call of zarad_rek2 or zarad_rek: the position it works on (L from
    // zarad, the link of the item looked at from a call of its own, derived
    // from the list as it stands) and the way its comparison sends the item.
    bool rek_called(const std::string &name, const std::string &key)
    {
        const bool place = name == "zarad_rek2";
        const int position =
            calls_.empty() || calls_.back().position < 0 ? 0 : calls_.back().position + 1;
        const std::uint64_t current = at_position(position);
        if (current == 0 || items_.count(current) == 0)
            return fail(name + " is called on a position that holds no item");
        const std::string pos = position == 0 ? "&L" : "&" + position_name(position);
        calls_.push_back({name + "(" + (position == 0 ? "head" : "&current->link") + ", " +
                              (place ? key : "item") + ")",
                          position, 0});
        const std::int32_t there = key_at(current);
        int branch = 2; // the new item goes in front (0), at the end (1) or further on (2)
        if (there > key_now())
            branch = 0;
        else if (link_at(current) == 0)
            branch = 1;
        calls_.back().branch = branch;
        const list_line lines[] = {place ? rek2_front : rek_front, place ? rek2_last : rek_last,
                                   place ? rek2_on : rek_on};
        column *c = &add(looks_caption(name, current, key, branch), place ? c_.rek2_fn : c_.rek_fn,
                         line(lines[branch]));
        c->position = position;
        c->looked = position;
        c->note = {"Derived: the position " + pos +
                       " and the comparison, from the list as it stands; the call is recorded.",
                   "Odvozeno: pozice " + pos +
                       " a porovnání, ze seznamu, jak právě stojí; volání je zaznamenané."};
        return true;
    }

    // What zarad_rek2 or zarad_rek sees at the item current, and where that
    // sends the new item (branch, as in rek_called).
    caption looks_caption(const std::string &name, std::uint64_t current, const std::string &key,
                          int branch) const
    {
        const std::int32_t there = key_at(current);
        const std::string compared =
            std::to_string(there) + (there > key_now() ? " > " : " ≤ ") + key;
        const std::string looks = name + " looks at " + name_of(current) + ": " + compared;
        const std::string sees = name + " se dívá na " + name_of(current) + ": " + compared;
        if (branch == 0)
            return {looks + ", so the new item goes in front of it.",
                    sees + ", nový prvek tedy patří před něj."};
        if (branch == 1)
            return {looks + " and it is the last item, so the new item goes behind it.",
                    sees + " a je poslední, nový prvek tedy patří za něj."};
        return {looks + ", so it goes on along the link.",
                sees + ", pokračujeme tedy po ukazateli."};
    }

    bool exit(const std::string &name, bool to_main, const std::string &key)
    {
        if (calls_.empty())
            return fail("a return without its call");
        if (to_main && name == "vypis")
            listed();
        else if (to_main && name == "zarad" && !insertion_returned(key))
            return false;
        else if (to_main && name == "freeList")
            return released();
        else if (name == "zarad_rek2" || name == "zarad_rek")
            rek_returned(name);
        calls_.pop_back();
        return true;
    }

    // vypis returns to main: the line is written.
    void listed()
    {
        const bool empty = list().empty();
        add(empty ? caption{"vypis(L): L is NULL, so it writes \"(prázdný)\".",
                            "vypis(L): L je NULL, a tak vypíše „(prázdný)“."}
                  : caption{"vypis(L) writes the list on one line, each key in five characters.",
                            "vypis(L) vypíše seznam na jeden řádek, každý klíč na pět znaků."},
            c_.vypis_fn, line(empty ? vypis_empty : vypis_line));
    }

    // zarad returns to main: the result of the call that inserted, or its own.
    bool insertion_returned(const std::string &key)
    {
        if (!refused_ && (fresh_ == 0 || key_at(fresh_) != key_now()))
            return fail("the recorded insertions are not of the keys " + keys_text());
        list_line returns = refused_ ? splice_refused : splice_done;
        if (c_.at_place)
            returns = empty_at_call_ ? place_zarad_creates : place_zarad_walks;
        add(refused_ ? caption{"zarad returns 0.", "zarad vrací 0."}
                     : caption{"zarad returns 1: " + key + " is in the list.",
                               "zarad vrací 1: " + key + " je v seznamu."},
            c_.zarad_fn, line(returns));
        fresh_ = 0;
        return true;
    }

    // freeList returns to main: the list is released.
    bool released()
    {
        calls_.pop_back();
        const std::string n = std::to_string(releases_);
        add(releases_ == 1 ? caption{"freeList has released the list's one item.",
                                     "freeList uvolnil jediný prvek seznamu."}
                           : caption{"freeList has released all " + n + " items.",
                                     std::string("freeList uvolnil ") +
                                         czech_form(releases_, "", "všechny ", "všech ") +
                                         czech_count(releases_, "prvek", "prvky", "prvků") + "."},
            c_.free_fn, line(free_releases));
        return true;
    }

    // zarad_rek2 or zarad_rek returns: zarad_rek2 from the branch it took, or
    // with the result of the call after it; zarad_rek at its end.
    void rek_returned(const std::string &name)
    {
        const bool nested = calls_.size() > 2;
        const bool place = name == "zarad_rek2";
        const char *result = refused_ ? " 0" : " 1";
        const std::string value = place ? result : "";
        const int branch = calls_.back().branch;
        std::vector<int> from;
        if (!place)
            from = line(rek_return);
        else if (branch == 2)
            from = line(rek2_on);
        else if (branch == 0)
            from = line(refused_ ? rek2_front_refused : rek2_front_done);
        else
            from = line(refused_ ? rek2_last_refused : rek2_last_done);
        add(nested ? caption{name + " returns" + value + " to the call beneath it.",
                             name + " se vrací" + value + " do volání pod ním."}
                   : caption{name + " returns" + value + " to zarad.",
                             name + " se vrací" + value + " do zarad."},
            place ? c_.rek2_fn : c_.rek_fn, from);
    }

    // The step of zarad_rek's store into the new item's link; unseen when
    // the link held that value already, and then derived.
    void link_step(bool unseen)
    {
        const std::uint64_t to = link_at(fresh_);
        const bool null = to == 0;
        const std::string item = name_of(fresh_);
        link_set_ = link_shown_ = true;
        column &c =
            add(null ? caption{"item->link = nullptr: the new item " + item + " will be the last.",
                               "item->link = nullptr: nový prvek " + item + " bude poslední."}
                     : caption{"item->link = current: the new item " + item + " now links to " +
                                   name_of(to) + ".",
                               "item->link = current: nový prvek " + item + " teď ukazuje na " +
                                   name_of(to) + "."},
                c_.rek_fn, line(null ? rek_link_null : rek_link_current));
        if (unseen)
            c.note = {"Derived: the link already held this value, so the recording shows no store.",
                      "Odvozeno: ukazatel už tuto hodnotu obsahoval, záznam proto žádný zápis "
                      "neukazuje."};
    }

    // A store that links the new item: L or an item's link now holds it, or
    // the new item's own link is set.
    bool store(const recorded_event &e, const block_map &before)
    {
        if (fresh_ == 0)
            return true;
        if (calls_.empty())
            return fail("an item stored into with no call running");
        const std::string inner = name_of_innermost();
        if (e.address == fresh_) {
            // The new item's link, set in zarad_rek (create_item sets its own).
            const auto old = before.find(e.address);
            if (inner.rfind("zarad_rek(", 0) == 0 && old != before.end() &&
                pointer_of(old->second, offsetof(list_item, link)) != link_at(fresh_))
                link_step(false);
            return true;
        }
        // zarad_rek sets the new item's link before it links the item in;
        // a link that already held that value shows no change. Its step
        // shows the list as it stood before this store.
        if (inner.rfind("zarad_rek(", 0) == 0 && !link_shown_) {
            const block_map now = memory_;
            memory_ = before;
            link_step(true);
            memory_ = now;
        }
        const std::uint64_t now = e.address == head_
                                      ? pointer_of(e.bytes, 0)
                                      : pointer_of(e.bytes, offsetof(list_item, link));
        if (now == fresh_)
            item_linked(e.address, inner);
        return true;
    }

    // The store into L or an item's link at address that links the new item
    // in, made in inner.
    void item_linked(std::uint64_t address, const std::string &inner)
    {
        linked_ = link_set_ = true;
        // Which position that is, in the list as it stands now.
        int position = 0;
        const std::vector<std::uint64_t> order = list();
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == address)
                position = static_cast<int>(i) + 1;
        const std::string item = name_of(fresh_);
        column *c = nullptr;
        if (inner.rfind("create_item(", 0) == 0) {
            c = &add(
                {"create_item(head, …) stores the new item's address through head: L now points "
                 "to " +
                     item + ".",
                 "create_item(head, …) uloží adresu nového prvku přes head: L teď ukazuje na " +
                     item + "."},
                c_.create_fn, line(create_allocates));
        } else if (inner.rfind("zarad(", 0) == 0) {
            c = &add({"*head = item: L now points to " + item + ".",
                      "*head = item: L teď ukazuje na " + item + "."},
                     c_.zarad_fn, line(splice_links));
        } else {
            const bool at_position = calls_.back().position == position;
            const bool place = inner.rfind("zarad_rek2(", 0) == 0;
            const std::string statement = at_position ? "*position = item" : "current->link = item";
            const list_line rek2_stores = at_position ? rek2_front_stores : rek2_last_stores;
            const list_line rek_stores = at_position ? rek_front_stores : rek_last_stores;
            const list_line stores = place ? rek2_stores : rek_stores;
            c = &add(
                {statement + ": " + position_name(position) + " now points to " + item + ".",
                 statement + ": " + position_name_cs(position) + " teď ukazuje na " + item + "."},
                place ? c_.rek2_fn : c_.rek_fn, line(stores));
        }
        c->stored = position;
    }
};

void write_column(json_writer &out, const column &c)
{
    out.open_object();
    out.key("en").string(c.text.en);
    out.key("cs").string(c.text.cs);
    out.key("noteEn").string(c.note.en);
    out.key("noteCs").string(c.note.cs);
    out.key("items").open_array();
    for (const auto &[offset, key] : c.items) {
        out.open_object();
        out.key("offset").number(offset);
        out.key("key").number(key);
        out.close();
    }
    out.close();
    out.key("fresh").open_object();
    out.key("offset").number(c.fresh);
    out.key("key").number(c.fresh_key);
    out.key("linked").boolean(c.fresh_linked);
    out.key("link").number(c.fresh_link);
    out.key("refused").boolean(c.refused);
    out.close();
    out.key("position").number(c.position);
    out.key("looked").number(c.looked);
    out.key("stored").number(c.stored);
    out.key("written").number(static_cast<long>(c.written));
    out.key("event").number(c.event);
    out.key("function").number(c.function);
    out.key("lines").open_array();
    for (int line : c.lines)
        out.number(line);
    out.close();
    out.key("frames").open_array();
    for (const std::string &frame : c.frames)
        out.string(frame);
    out.close();
    out.close();
}

// What one program's side of a step shows, as text for a browser without
// script: its list from L and the last line written.
std::string shows_of(const column &c, const std::string &output)
{
    std::string text = "L";
    for (const auto &[offset, key] : c.items)
        text += " → " + std::to_string(key);
    text += " → NULL";
    if (c.fresh >= 0 && !c.fresh_linked && !c.refused)
        text += "; new item / nový prvek " + std::to_string(c.fresh_key);
    const std::string written = utf8_of_kamenicky(output.substr(0, c.written));
    const std::size_t end = written.find_last_not_of("\r\n");
    if (end != std::string::npos) {
        const std::size_t start = written.find_last_of('\n', end);
        text +=
            "; vypis: " + written.substr(start == std::string::npos ? 0 : start + 1,
                                         end + 1 - (start == std::string::npos ? 0 : start + 1));
    }
    return text + "\n";
}

// One caption of both programs' steps, each named; a program whose part
// has ended says nothing.
std::string side_by_side(const std::string &place, const std::string &splice)
{
    std::string text;
    if (!place.empty())
        text = "chainplace: " + place;
    if (!place.empty() && !splice.empty())
        text += " ";
    if (!splice.empty())
        text += "chainsplice: " + splice;
    return text;
}

int fail(const std::string &why, int status) { return page_tool_fail(tool, why, status); }

bool record_run(const program_run &p, const std::vector<std::int32_t> &keys, long refuse,
                recording &out, std::string &error)
{
    if (!record_begin(*p.recorded, record_item, refuse)) {
        error = "cannot record: standard output cannot be redirected";
        return false;
    }
    const int status = chain_steps(p, keys);
    return read_recording(record_end(status, nullptr), out, &error);
}

// One recording of a list program's own run, read and checked: the run
// that its code makes here of the programs' keys with its refusal. side is
// 0 for chainplace's, 1 for chainsplice's.
int read_own_run(const page_arguments &args, std::size_t i, recording &r, std::size_t &side)
{
    const std::string &file = args.recordings[i];
    std::string bytes;
    std::string error;
    if (!read_argument_file(args.recording_at[i], file, bytes))
        return fail("cannot read " + file, 1);
    if (!read_recording(bytes, r, &error))
        return fail(file + ": " + error, 1);
    if (r.program != "chainplace" && r.program != "chainsplice")
        return fail(file + ": a recording of " + r.program + ", not of chainplace or chainsplice",
                    1);
    side = r.program == "chainplace" ? 0 : 1;
    recorded_refusal refusal;
    recording made;
    if (!refusal_of(r, refusal) || refusal.kind != (refusal.at > 0 ? record_item : record_none))
        return fail(file + ": not a run of " + r.program + ": another refusal than one item's", 1);
    if (!record_run(side == 0 ? place_run : splice_run, programs_keys, refusal.at, made, error))
        return fail(error, 1);
    if (!same_run(r, made, &error))
        return fail(file + ": not a run of " + r.program + ": " + error, 1);
    return 0;
}

// Both programs' own runs, one recording of each.
int read_own_runs(const page_arguments &args, recording (&runs)[2])
{
    if (args.recordings.size() != 2)
        return fail("give the recordings of both chainplace and chainsplice", 2);
    for (std::size_t i = 0; i < 2; ++i) {
        recording r;
        std::size_t side = 0;
        const int status = read_own_run(args, i, r, side);
        if (status != 0)
            return status;
        runs[side] = r;
    }
    if (runs[0].program.empty() || runs[1].program.empty())
        return fail("give the recordings of both chainplace and chainsplice", 2);
    return 0;
}

// Both builds of the list module run here over keys, with the insertion
// that --refuse-insertion names refused.
int run_keys(const page_arguments &args, const std::vector<std::int32_t> &keys,
             recording (&runs)[2])
{
    // Each insertion allocates once, so the N-th allocation is the N-th insertion's.
    const long refuse = args.refuse_last ? static_cast<long>(keys.size()) : args.refuse;
    if (refuse > static_cast<long>(keys.size()))
        return refuse_past_last(tool, args.json, std::to_string(refuse),
                                static_cast<long>(keys.size()),
                                "there are " + std::to_string(keys.size()) + " insertions");
    std::string error;
    if (!record_run(place_run, keys, refuse, runs[0], error) ||
        !record_run(splice_run, keys, refuse, runs[1], error))
        return fail(error, 1);
    return 0;
}

// Both programs' columns side by side, segment by segment: the shorter side
// of a segment stays at its last step, saying nothing more. Each step is
// written into out; with captions, what a page without script lists of it.
void write_side_by_side(json_writer &out, const std::vector<column> &place,
                        const std::vector<column> &splice, const recording (&runs)[2],
                        std::vector<page_step> *captions)
{
    std::size_t a = 0;
    std::size_t b = 0;
    const int last = std::max(place.empty() ? 0 : place.back().segment,
                              splice.empty() ? 0 : splice.back().segment);
    column held_a;
    column held_b;
    for (int segment = 0; segment <= last; ++segment) {
        const std::size_t first_a = a;
        const std::size_t first_b = b;
        while (a < place.size() && place[a].segment == segment)
            ++a;
        while (b < splice.size() && splice[b].segment == segment)
            ++b;
        const std::size_t length = std::max(a - first_a, b - first_b);
        for (std::size_t i = 0; i < length; ++i) {
            if (first_a + i < a)
                held_a = place[first_a + i];
            else
                held_a.text = held_a.note = {};
            if (first_b + i < b)
                held_b = splice[first_b + i];
            else
                held_b.text = held_b.note = {};
            const page_caption c{side_by_side(held_a.text.en, held_b.text.en),
                                 side_by_side(held_a.text.cs, held_b.text.cs)};
            out.open_object();
            out.key("segment").number(segment);
            out.key("en").string(c.en);
            out.key("cs").string(c.cs);
            out.key("chainplace");
            write_column(out, held_a);
            out.key("chainsplice");
            write_column(out, held_b);
            out.close();
            if (captions != nullptr)
                captions->push_back({c, "chainplace: " + shows_of(held_a, runs[0].output) +
                                            "chainsplice: " + shows_of(held_b, runs[1].output)});
        }
    }
}

// The trace of both runs: the tool's facts, the code, the outputs and the
// steps.
std::string trace_of(const source_index &sources, const std::vector<std::int32_t> &keys,
                     const recording (&runs)[2], const std::vector<column> &place,
                     const std::vector<column> &splice, const caption &title, bool own,
                     std::vector<page_step> *captions)
{
    json_writer out;
    out.open_object();
    write_tool_facts(out, tool);
    out.key("program").string(own ? "chainplace chainsplice" : "");
    out.key("title").open_object();
    out.key("en").string(title.en);
    out.key("cs").string(title.cs);
    out.close();
    out.key("platform").string(platform_name());
    out.key("pointer").number(static_cast<long>(sizeof(void *)));
    out.key("keys").open_array();
    for (std::int32_t key : keys)
        out.number(key);
    out.close();
    out.key("functions");
    write_sources(out, sources);
    out.key("output").open_object();
    out.key("chainplace").string(utf8_of_kamenicky(runs[0].output));
    out.key("chainsplice").string(utf8_of_kamenicky(runs[1].output));
    out.close();
    out.key("status").open_object();
    out.key("chainplace").number(runs[0].status);
    out.key("chainsplice").number(runs[1].status);
    out.close();
    out.key("steps").open_array();
    write_side_by_side(out, place, splice, runs, captions);
    out.close();
    out.close();
    return out.text();
}

int make_trace(const page_arguments &args, page_made &made)
{
    // Every line the steps highlight, found before anything runs.
    source_index sources;
    code place_code(sources, true);
    code splice_code(sources, false);
    if (!sources.fault.empty())
        return fail(sources.fault, 1);
    const bool own = !args.recordings.empty();
    const std::vector<std::int32_t> keys = own || args.keys.empty() ? programs_keys : args.keys;
    recording runs[2];
    const int status = own ? read_own_runs(args, runs) : run_keys(args, keys, runs);
    if (status != 0)
        return status;
    std::string error;
    run_reader place_reader(runs[0], keys, place_code);
    run_reader splice_reader(runs[1], keys, splice_code);
    const std::vector<column> place = place_reader.columns(error);
    if (!error.empty())
        return fail(error, 1);
    const std::vector<column> splice = splice_reader.columns(error);
    if (!error.empty())
        return fail(error, 1);
    made.title = own ? caption{"chainplace and chainsplice: their runs side by side",
                               "chainplace a chainsplice: jejich běhy vedle sebe"}
                     : caption{"the list module: both strategies side by side",
                               "modul seznamu: obě strategie vedle sebe"};
    // What a page lists without script; the trace has no use for it.
    made.trace = trace_of(sources, keys, runs, place, splice, made.title, own,
                          args.json ? nullptr : &made.steps);
    return 0;
}

#ifdef __EMSCRIPTEN__
constexpr page_files (*files)() = nullptr; // the browser's build writes traces alone
#else
page_files files()
{
    return {std::string(page_shell, page_shell_size), std::string(page_body, page_body_size),
            std::string(page_css, page_css_size),
            std::string(page_js, page_js_size) + std::string(page_script, page_script_size),
            std::string(page_live, page_live_size)};
}
#endif

} // namespace

int main(int argc, char **argv) { return run_page_tool(tool, argc, argv, make_trace, files); }
