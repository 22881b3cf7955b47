#include "explain/list_steps.h"

#include "sorted_list/sorted_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace list_code;

namespace {

// The steps of one program's recorded run, read event by event.
class run_reader {
public:
    run_reader(const recording &r, const std::vector<std::int32_t> &keys, list_build build)
        : r_(r), keys_(keys), at_place_(build == place_build)
    {
    }

    std::vector<list_step> steps(std::string &fault)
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
            const bool releasing = !calls_.empty() && calls_.front().function == "freeList";
            if (!releasing && items_.size() != list().size() + (fresh_ != 0 && !linked_ ? 1 : 0)) {
                fault = r_.program + ": an item outside the list";
                return {};
            }
        }
        return steps_;
    }

private:
    const recording &r_;
    const std::vector<std::int32_t> &keys_;
    const bool at_place_; // chainplace's build, not chainsplice's
    std::vector<list_step> steps_;
    std::uint64_t base_ = 0;
    std::uint64_t head_ = 0;
    block_map memory_;
    block_map items_;
    std::size_t written_ = 0;
    std::size_t event_ = 0; // the event being read
    int segment_ = 0;
    std::uint64_t fresh_ = 0;
    bool linked_ = false;
    bool key_shown_ = false;         // a step has shown the new item's key stored
    bool link_set_ = false;          // the new item's link holds what the code stored
    bool link_shown_ = false;        // a step has shown the code setting it
    bool head_by_statement_ = false; // create_item has stored the new item into L, unrecorded yet
    bool empty_at_call_ = false;
    bool refused_ = false;  // an allocation was refused: the run stops
    bool refusing_ = false; // and the insertion it refused is running
    struct frame {
        std::string function; // the function's name, as recorded
        std::string label;    // the call as the calls panel writes it
        int position = -1;    // the position it works on (derived), for zarad_rek and zarad_rek2
        int branch = -1;      // which way it went: 0 in front of the item, 1 behind the last, 2 on
        // As list_step::variables names them; its initializer spares the
        // aggregate initializations that leave it out g++'s missing-initializer warning.
        std::vector<step_variable> variables = {}; // NOLINT(readability-redundant-member-init)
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
    list_step_item item_at(std::uint64_t address) const
    {
        list_step_item item;
        item.offset = offset(address);
        item.key = key_at(address);
        return item;
    }
    std::int32_t key_now() const
    {
        return segment_ >= 1 && static_cast<std::size_t>(segment_) <= keys_.size()
                   ? keys_[static_cast<std::size_t>(segment_ - 1)]
                   : 0;
    }
    bool innermost_is(const char *function) const
    {
        return !calls_.empty() && calls_.back().function == function;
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

    // The item whose link a position is; none for L.
    list_step_item owner_of(int position) const
    {
        if (position == 0)
            return {};
        return item_at(list().at(static_cast<std::size_t>(position - 1)));
    }

    // A step of kind, highlighting lines, with the list as it stands.
    list_step &add(list_step_kind kind, std::vector<list_line> lines)
    {
        list_step s;
        s.kind = kind;
        s.lines = std::move(lines);
        const std::vector<std::uint64_t> order = list();
        for (std::uint64_t address : order)
            s.items.push_back(item_at(address));
        const bool in_list = std::find(order.begin(), order.end(), fresh_) != order.end();
        if (head_by_statement_ && !in_list) // L was NULL: the new item is the whole list
            s.items.insert(s.items.begin(), item_at(fresh_));
        if (fresh_ != 0) {
            for (list_step_item &item : s.items)
                if (item.offset == offset(fresh_) && !key_shown_)
                    item.key = 0;
            s.fresh.offset = offset(fresh_);
            s.fresh.key_set = key_shown_;
            s.fresh.key = key_shown_ ? key_at(fresh_) : 0;
            s.fresh.linked = linked_ || head_by_statement_;
            const std::uint64_t link = link_at(fresh_);
            if (link_set_)
                s.fresh.link = link == 0 ? -1 : offset(link);
        }
        s.fresh.refused = refusing_;
        s.written = written_;
        s.event = static_cast<long>(event_);
        for (auto f = calls_.rbegin(); f != calls_.rend(); ++f)
            s.frames.push_back(f->label);
        s.frames.push_back("main()");
        // The variables of the innermost call of the function the lines stand in.
        const std::string function =
            s.lines.empty() ? "" : list_lines[s.lines.front()].line.function;
        for (auto f = calls_.rbegin(); f != calls_.rend(); ++f)
            if (f->function == function) {
                s.variables = f->variables;
                break;
            }
        s.segment = segment_;
        s.key = key_now();
        steps_.push_back(s);
        return steps_.back();
    }

    bool fail(const std::string &why)
    {
        fault_ = why;
        return false;
    }

    bool event(const recorded_event &e, const std::string &name, const std::vector<int> &frames,
               const block_map &before)
    {
        switch (e.kind) {
        case recorded_event::call:
            return call(name, frames.empty());
        case recorded_event::leave:
            return exit(name, frames.size() == 1);
        case recorded_event::allocation:
            if (e.block_kind != record_item)
                return fail("a block of another kind than a list item");
            fresh_ = e.address;
            linked_ = key_shown_ = link_set_ = link_shown_ = false;
            if (innermost_is("create_item")) {
                // create_item(head, …) from zarad: *item = malloc(…) stores into L.
                head_by_statement_ = calls_.size() == 2;
                list_step &s = add(list_step_kind::created, {create_allocates});
                s.through_head = head_by_statement_;
                if (head_by_statement_)
                    s.stored = 0;
            } else {
                add(list_step_kind::allocated, {splice_allocates});
            }
            return true;
        case recorded_event::refusal:
            refused_ = refusing_ = true;
            if (innermost_is("create_item"))
                add(list_step_kind::refused_in_create, {create_refused});
            else
                add(list_step_kind::refused_in_zarad, {splice_refused});
            return true;
        case recorded_event::store:
            return store(e, before);
        case recorded_event::release:
            ++releases_;
            return true;
        case recorded_event::end: {
            segment_ = static_cast<int>(keys_.size()) + 1;
            calls_.clear();
            list_step &s = add(list_step_kind::end, {r_.status == 0 ? main_returns : main_fails});
            s.status = r_.status;
            s.frames.clear(); // main has returned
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

    bool call(const std::string &name, bool from_main)
    {
        const std::string key = std::to_string(key_now());
        if (from_main && name == "zarad")
            return insertion_called();
        if (from_main && name == "vypis") {
            calls_.push_back({name, "vypis(L)"});
            return true;
        }
        if (from_main && name == "freeList")
            return release_called();
        if (name == "create_item") {
            // From zarad, item is its head, &L; from zarad_rek2, its local item's address.
            const bool from_zarad = calls_.size() == 1;
            calls_.push_back(
                {name,
                 "create_item(" + std::string(from_zarad ? "head" : "&item") + ", " + key + ", …)",
                 -1,
                 -1,
                 {{"item", from_zarad ? "&L" : "&item"}}});
            return true;
        }
        if (name == "zarad_rek2" || name == "zarad_rek")
            return rek_called(name);
        return fail("an unexpected call of " + name);
    }

    // main calls zarad: the next key's insertion begins.
    bool insertion_called()
    {
        ++segment_;
        const std::string key = std::to_string(key_now());
        fresh_ = 0;
        linked_ = key_shown_ = link_set_ = link_shown_ = head_by_statement_ = false;
        empty_at_call_ = list().empty();
        calls_.push_back({"zarad", "zarad(&L, " + key + ")"});
        add(list_step_kind::insertion, {main_inserts});
        return true;
    }

    // main calls freeList.
    bool release_called()
    {
        segment_ = static_cast<int>(keys_.size()) + 1;
        calls_.push_back({"freeList", "freeList(L)"});
        add(list_step_kind::release, {refused_ ? main_releases_after_failure : main_releases});
        return true;
    }

    // A call of zarad_rek2 or zarad_rek: the position it works on (L from
    // zarad, the link of the item looked at from a call of its own, derived
    // from the list as it stands) and the way its comparison sends the item.
    bool rek_called(const std::string &name)
    {
        const bool place = name == "zarad_rek2";
        if (!place && fresh_ != 0 && !key_shown_)
            key_step(true); // zarad has set the key before it calls zarad_rek
        const int position =
            calls_.empty() || calls_.back().position < 0 ? 0 : calls_.back().position + 1;
        const std::uint64_t current = at_position(position);
        if (current == 0 || items_.count(current) == 0)
            return fail(name + " is called on a position that holds no item");
        // zarad passes head, &L; a call of its own the link of the item it looked at.
        const std::string link =
            position == 0 ? "" : "&(→" + std::to_string(owner_of(position).key) + ")->link";
        calls_.push_back({name,
                          name + "(" + (position == 0 ? "head" : link) + ", " +
                              (place ? std::to_string(key_now()) : "item") + ")",
                          position,
                          0,
                          {{"position", position == 0 ? "&L" : link},
                           {"current", "→" + std::to_string(key_at(current))}}});
        int branch = 2; // the new item goes in front (0), at the end (1) or further on (2)
        if (key_at(current) > key_now())
            branch = 0;
        else if (link_at(current) == 0)
            branch = 1;
        calls_.back().branch = branch;
        const list_line lines[] = {place ? rek2_front : rek_front, place ? rek2_last : rek_last,
                                   place ? rek2_on : rek_on};
        list_step &s = add(list_step_kind::looks, {lines[branch]});
        s.rek2 = place;
        s.branch = branch;
        s.named = item_at(current);
        s.owner = owner_of(position);
        s.position = position;
        s.looked = position;
        return true;
    }

    bool exit(const std::string &name, bool to_main)
    {
        if (calls_.empty())
            return fail("a return without its call");
        if (name == "create_item" && fresh_ != 0 && !refused_)
            fields_shown(); // create_item has set both fields before it returns
        if (to_main && name == "vypis")
            add(list_step_kind::listed, {list().empty() ? vypis_empty : vypis_line});
        else if (to_main && name == "zarad" && !insertion_returned())
            return false;
        else if (to_main && name == "freeList")
            return released();
        else if (name == "zarad_rek2" || name == "zarad_rek")
            rek_returned(name);
        calls_.pop_back();
        return true;
    }

    // zarad returns to main: the result of the call that inserted, or its own.
    bool insertion_returned()
    {
        if (!refused_ && (fresh_ == 0 || key_at(fresh_) != key_now()))
            return fail("the recorded insertions are not of the keys " + keys_text());
        list_line returns = refused_ ? splice_refused : splice_done;
        if (at_place_)
            returns = empty_at_call_ ? place_zarad_creates : place_zarad_walks;
        add(list_step_kind::inserted, {returns});
        fresh_ = 0;
        refusing_ = false;
        return true;
    }

    // freeList returns to main: the list is released.
    bool released()
    {
        calls_.pop_back();
        add(list_step_kind::released, {free_releases}).count = releases_;
        return true;
    }

    // zarad_rek2 or zarad_rek returns: zarad_rek2 from the branch it took, or
    // with the result of the call after it; zarad_rek at its end.
    void rek_returned(const std::string &name)
    {
        const bool place = name == "zarad_rek2";
        const int branch = calls_.back().branch;
        list_line from = rek_return;
        if (place && branch == 2)
            from = rek2_on;
        else if (place && branch == 0)
            from = refused_ ? rek2_front_refused : rek2_front_done;
        else if (place)
            from = refused_ ? rek2_last_refused : rek2_last_done;
        list_step &s = add(list_step_kind::rek_returned, {from});
        s.rek2 = place;
        s.nested = calls_.size() > 2;
    }

    // The step of the store into the new item's link, by zarad_rek, by
    // chainsplice's zarad into the empty list, or by create_item; unseen
    // when the link held that value already, and then derived.
    void link_step(bool unseen)
    {
        const std::uint64_t to = link_at(fresh_);
        link_set_ = link_shown_ = true;
        list_step_kind kind = list_step_kind::link_set;
        list_line line = to == 0 ? rek_link_null : rek_link_current;
        if (innermost_is("create_item")) {
            kind = list_step_kind::created_link;
            line = create_sets_link;
        } else if (innermost_is("zarad")) {
            line = splice_link_null;
        }
        list_step &s = add(kind, {line});
        if (to != 0)
            s.named = item_at(to);
        s.unseen = unseen;
    }

    // The step of the store of the new item's key, by create_item or by
    // chainsplice's zarad.
    void key_step(bool unseen)
    {
        key_shown_ = true;
        const bool in_create = innermost_is("create_item");
        add(in_create ? list_step_kind::created_key : list_step_kind::key_set,
            {in_create ? create_sets_key : splice_sets_key})
            .unseen = unseen;
    }

    // Whether the function running sets the new item's link: create_item,
    // zarad_rek, or chainsplice's zarad into the empty list. Elsewhere a
    // change of the link's bytes is the C library's, not the code's.
    bool sets_link() const
    {
        return innermost_is("create_item") || innermost_is("zarad_rek") ||
               (innermost_is("zarad") && empty_at_call_);
    }

    // The new item's fields the code has set by now, each shown once: the
    // key, and the link where the function running sets it (create_item,
    // or chainsplice's zarad into the empty list); shown as derived, when
    // no store showed them, because they held those values already.
    void fields_shown()
    {
        if (!key_shown_)
            key_step(true);
        if (!link_shown_ && sets_link())
            link_step(true);
    }

    // A store that links the new item: L or an item's link now holds it, or
    // the new item's own link is set.
    bool store(const recorded_event &e, const block_map &before)
    {
        if (fresh_ == 0)
            return true;
        if (calls_.empty())
            return fail("an item stored into with no call running");
        if (e.address == fresh_) {
            // The new item's own fields: its key, then its link.
            const auto old = before.find(e.address);
            const bool known = old != before.end();
            const bool key_changed =
                !known ||
                field_of<std::int32_t>(old->second, offsetof(list_item, key)) != key_at(fresh_);
            const bool link_changed =
                known && pointer_of(old->second, offsetof(list_item, link)) != link_at(fresh_);
            if (!key_shown_ && !innermost_is("zarad_rek"))
                key_step(!key_changed);
            if (link_changed && !link_shown_ && sets_link())
                link_step(false);
            return true;
        }
        // The fields are set before the store that links the new item in;
        // a field that already held its value shows no change. Those steps
        // show the memory as it stood before this store.
        const block_map now = memory_;
        const auto old = before.find(e.address);
        if (old != before.end())
            memory_[e.address] = old->second;
        fields_shown();
        memory_ = now;
        const std::uint64_t to = e.address == head_
                                     ? pointer_of(e.bytes, 0)
                                     : pointer_of(e.bytes, offsetof(list_item, link));
        if (to == fresh_)
            item_linked(e.address);
        return true;
    }

    // The store into L or an item's link at address that links the new item
    // in.
    void item_linked(std::uint64_t address)
    {
        linked_ = link_set_ = true;
        // Which position that is, in the list as it stands now.
        int position = 0;
        const std::vector<std::uint64_t> order = list();
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == address)
                position = static_cast<int>(i) + 1;
        list_step *s = nullptr;
        if (head_by_statement_) { // shown where create_item stored it
            head_by_statement_ = false;
            return;
        }
        if (innermost_is("zarad")) {
            s = &add(list_step_kind::linked_by_zarad, {splice_links});
        } else {
            const bool at_position = calls_.back().position == position;
            const bool place = innermost_is("zarad_rek2");
            const list_line rek2_stores = at_position ? rek2_front_stores : rek2_last_stores;
            const list_line rek_stores = at_position ? rek_front_stores : rek_last_stores;
            s = &add(list_step_kind::linked_by_rek, {place ? rek2_stores : rek_stores});
            s->rek2 = place;
            s->at_position = at_position;
            s->owner = owner_of(position);
        }
        s->stored = position;
    }
};

// Whether s's first line runs right after before's lines (list_step's
// follows), by what the program's code runs between them. The ones it runs
// nothing between: create_item's store of the key and of the link; the
// store that links the new item in and the return after it, in zarad_rek2,
// in zarad_rek and in chainsplice's zarad; zarad_rek's look and the store
// into the new item's link that its branch makes; a return to the call
// beneath it, or to zarad; a refusal and the return 0 that it is; freeList
// returning to main's return. Every other step has a test run before it
// (zarad's, zarad_rek2's and zarad_rek's ifs, create_item's, main's for and
// if, vypis's) or another line: current = *position before a call's look,
// create_item's return 1 before its caller's store, a call entering its
// function.
bool runs_next(const list_step &before, const list_step &s)
{
    const list_line from = before.lines.front();
    const list_line to = s.lines.front();
    if (before.kind == list_step_kind::rek_returned)
        return to == rek2_on || to == rek_return || to == place_zarad_walks || to == splice_done;
    static const std::pair<list_line, list_line> straight[] = {
        {create_sets_key, create_sets_link},   {rek2_front_stores, rek2_front_done},
        {rek2_last_stores, rek2_last_done},    {splice_link_null, splice_links},
        {splice_links, splice_done},           {rek_front, rek_link_current},
        {rek_link_current, rek_front_stores},  {rek_last, rek_link_null},
        {rek_link_null, rek_last_stores},      {rek_front_stores, rek_return},
        {rek_last_stores, rek_return},         {splice_refused, splice_refused},
        {create_refused, place_zarad_creates}, {free_releases, main_returns},
        {free_releases, main_fails},
    };
    return std::any_of(std::begin(straight), std::end(straight),
                       [&](const auto &pair) { return pair.first == from && pair.second == to; });
}

} // namespace

block_layout list_layout()
{
    block_layout layout;
    layout.fields[record_none] = {{"value", 0, sizeof(void *), true}};
    layout.fields[record_item] = {{"key", offsetof(list_item, key), sizeof(std::int32_t), false},
                                  {"link", offsetof(list_item, link), sizeof(void *), true}};
    return layout;
}

std::vector<list_step> list_steps(const recording &r, const std::vector<std::int32_t> &keys,
                                  list_build build, std::string *fault)
{
    std::string why;
    std::vector<list_step> steps = run_reader(r, keys, build).steps(why);
    for (std::size_t i = 1; i < steps.size(); ++i)
        steps[i].follows = runs_next(steps[i - 1], steps[i]);
    if (fault != nullptr)
        *fault = why;
    return steps;
}
