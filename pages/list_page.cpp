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

#include "explain/list_steps.h"
#include "explain/listing.h"
#include "pages/list_assets.h"
#include "pages/list_captions.h"
#include "pages/page_tool.h"
#include "pages/page_writer.h"
#include "record/list_lines.h"
#include "record/quoted.h"
#include "record/recorder.h"
#include "sorted_list/chain_main.h"
#include "sorted_list/strategies.h"

#include <algorithm>
#include <cstddef>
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
    "                        (RECORDING=FILE), at most 65536 bytes: give both; each\n"
    "                        taken when it is, step by step and store by store, the\n"
    "                        run of its program's code here\n"
    "  KEY...                the keys to insert, at most 20 (none: the programs' own)\n"
    "  --refuse-insertion=N  refuse the N-th insertion's allocation (last: the last one's)\n"
    "  --module=FILE         put the pages' module (page_module.js) into the page, which\n"
    "                        then takes keys typed into it; at most 1048576 bytes\n"
    "  --json                write the trace the page is made of instead, and a refusal\n"
    "                        as JSON too\n"
    "  --help                write this text\n",
    "--refuse-insertion",
    "an insertion",
    2,
    20, // longer lists no longer fit a screen legibly
    "chainplace chainsplice",
    record_item,
    0, // the programs insert the keys of their own, fixed
};

const std::vector<std::int32_t> programs_keys = {10, 20, 30, 5, 25};

using caption = page_caption;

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
            return 1;
        }
        p.vypis(L);
    }
    p.free_list(L);
    return 0;
}

// The page's functions and the lines its steps highlight, for one program,
// each found once when the tool starts (record/list_lines.h).
struct code {
    source_index &index;
    bool at_place;
    int main_fn, zarad_fn, create_fn, rek2_fn, rek_fn, vypis_fn, free_fn;
    std::vector<int> line_of;     // by list_line; -1 for the other build's
    std::vector<int> function_of; // by list_line: the function it stands in; -1 as above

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
            function_of.push_back(ours ? function_named(l.line.function) : -1);
            line_of.push_back(ours ? index.line(function_of.back(), l.line) : -1);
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

// One program's side of a step, as the page shows it: the step, and what
// the page says of it (nothing once its part of the segment has ended).
struct column {
    list_step step;
    caption text;
    caption note;
    bool held = false; // the program's part of the segment has ended: it waits
};

// What a step does, as the trace names it.
const char *kind_of(const column &c)
{
    if (c.held)
        return "wait";
    switch (c.step.kind) {
    case list_step_kind::insertion:
    case list_step_kind::release:
        return "call";
    case list_step_kind::created:
    case list_step_kind::allocated:
        return "allocate";
    case list_step_kind::created_key:
    case list_step_kind::key_set:
        return "storeKey";
    case list_step_kind::created_link:
    case list_step_kind::link_set:
        return "storeLink";
    case list_step_kind::refused_in_create:
    case list_step_kind::refused_in_zarad:
        return "refused";
    case list_step_kind::looks:
        return "look";
    case list_step_kind::linked_by_zarad:
    case list_step_kind::linked_by_rek:
        return "link";
    case list_step_kind::rek_returned:
    case list_step_kind::inserted:
    case list_step_kind::released:
        return "return";
    case list_step_kind::listed:
        return "write";
    case list_step_kind::end:
        return "end";
    }
    return "";
}

// Whether the step links the new item into the list: L or an item's link
// points to it from this step on (create_item's *item = malloc(…) into L
// among them).
bool links_of(const column &c)
{
    const list_step_kind k = c.step.kind;
    return !c.held && (k == list_step_kind::linked_by_zarad || k == list_step_kind::linked_by_rek ||
                       (k == list_step_kind::created && c.step.through_head));
}

// The columns of one program's steps, with their words.
std::vector<column> columns_of(const std::vector<list_step> &steps)
{
    std::vector<column> columns;
    columns.reserve(steps.size());
    for (const list_step &s : steps)
        columns.push_back({s, list_caption(s), list_note(s)});
    return columns;
}

void write_column(json_writer &out, const code &program, const column &c)
{
    const list_step &s = c.step;
    out.open_object();
    out.key("kind").string(kind_of(c));
    out.key("links").boolean(links_of(c));
    out.key("en").string(c.text.en);
    out.key("cs").string(c.text.cs);
    out.key("noteEn").string(c.note.en);
    out.key("noteCs").string(c.note.cs);
    out.key("items").open_array();
    for (const list_step_item &item : s.items) {
        out.open_object();
        out.key("offset").number(item.offset);
        out.key("key").number(item.key);
        out.close();
    }
    out.close();
    out.key("fresh").open_object();
    out.key("offset").number(s.fresh.offset);
    out.key("key").number(s.fresh.key);
    out.key("keySet").boolean(s.fresh.key_set);
    out.key("linked").boolean(s.fresh.linked);
    out.key("link").number(s.fresh.link);
    out.key("refused").boolean(s.fresh.refused);
    out.close();
    out.key("position").number(s.position);
    out.key("looked").number(s.looked);
    out.key("stored").number(s.stored);
    out.key("written").number(static_cast<long>(s.written));
    out.key("follows").boolean(!c.held && s.follows); // a column that waits runs nothing
    out.key("event").number(s.event);
    out.key("function")
        .number(s.lines.empty() ? -1
                                : program.function_of[static_cast<std::size_t>(s.lines.front())]);
    out.key("lines").open_array();
    for (list_line line : s.lines)
        out.number(program.line_of[static_cast<std::size_t>(line)]);
    out.close();
    out.key("frames").open_array();
    for (const std::string &frame : s.frames)
        out.string(frame);
    out.close();
    out.key("variables");
    write_variables(out, s.variables);
    out.close();
}

// What one program's side of a step shows, as text for a browser without
// script: its list from L and the last line written.
std::string shows_of(const list_step &s, const std::string &output)
{
    // The new item's key is "?" until it is stored.
    const std::string fresh_key = s.fresh.key_set ? std::to_string(s.fresh.key) : "?";
    std::string text = "L";
    for (const list_step_item &item : s.items)
        text += " → " + (item.offset == s.fresh.offset ? fresh_key : std::to_string(item.key));
    text += " → NULL";
    if (s.fresh.offset >= 0 && !s.fresh.linked && !s.fresh.refused)
        text += "; new item / nový prvek " + fresh_key;
    const std::string line = newest_line(utf8_of_kamenicky(output.substr(0, s.written)));
    if (!line.empty())
        text += "; vypis: " + line;
    return text + "\n";
}

// One caption of both programs' steps, each named, or named together where
// both say the same (both, joined in the language's own word); a program
// whose part has ended says nothing.
std::string side_by_side(const std::string &place, const std::string &splice, const char *both)
{
    if (!place.empty() && place == splice)
        return std::string("chainplace ") + both + " chainsplice: " + place;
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
    if (!record_begin(*p.recorded, record_item, refuse, heap_fresh)) {
        error = "cannot record: standard output cannot be redirected";
        return false;
    }
    const int status = chain_steps(p, keys);
    const std::string bytes = record_end(status, nullptr);
    L = nullptr; // after the recording's end, as the program leaves it dangling
    return read_recording(bytes, out, &error);
}

// One recording of a list program's own run, read and checked: the run
// that its code makes here of the programs' keys with its refusal. side is
// 0 for chainplace's, 1 for chainsplice's.
int read_own_run(const page_arguments &args, std::size_t i, recording &r, std::size_t &side)
{
    const std::string &file = args.recordings[i];
    std::string bytes;
    std::string error;
    if (!read_argument_file(args.recording_at[i], file, most_recording_bytes, "recording", bytes,
                            &error))
        return fail(error, 1);
    if (!read_recording(bytes, r, &error))
        return fail(quoted(file) + ": " + error, 1);
    if (r.program != "chainplace" && r.program != "chainsplice")
        return fail(quoted(file) + ": a recording of " + quoted(r.program) +
                        ", not of chainplace or chainsplice",
                    1);
    side = r.program == "chainplace" ? 0 : 1;
    recorded_refusal refusal;
    recording made;
    if (!refusal_of(r, refusal) || refusal.kind != (refusal.at > 0 ? record_item : record_none))
        return fail(
            quoted(file) + ": not a run of " + r.program + ": another refusal than one item's", 1);
    // The replay's items hold what the recording's held where the code does
    // not store (chainsplice's link until zarad_rek sets it).
    const std::vector<block_bytes> first = first_stores(r);
    record_prefill(&first);
    if (!record_run(side == 0 ? place_run : splice_run, programs_keys, refusal.at, made, error))
        return fail(error, 1);
    if (!same_run(r, made, list_layout(), &error))
        return fail(quoted(file) + ": not a run of " + r.program + ": " + error, 1);
    return 0;
}

// Both programs' own runs, one recording of each, and the file of each.
int read_own_runs(const page_arguments &args, recording (&runs)[2], std::string (&files)[2])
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
        files[side] = args.recordings[i];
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
        return refuse_past_last(
            tool, args.json, std::to_string(refuse), static_cast<long>(keys.size()),
            "there " + std::string(keys.size() == 1 ? "is " : "are ") +
                std::to_string(keys.size()) + (keys.size() == 1 ? " insertion" : " insertions"));
    std::string error;
    if (!record_run(place_run, keys, refuse, runs[0], error) ||
        !record_run(splice_run, keys, refuse, runs[1], error))
        return fail(error, 1);
    return 0;
}

// The insertion whose allocation a run refused, from 1; 0: none. Each
// insertion allocates once.
long refused_insertion(const recording &r)
{
    long allocations = 0;
    for (const recorded_event &e : r.events) {
        if (e.kind == recorded_event::allocation)
            ++allocations;
        if (e.kind == recorded_event::refusal)
            return allocations + 1;
    }
    return 0;
}

// Both programs' columns side by side, segment by segment: the shorter side
// of a segment stays at its last step, saying nothing more. Each step is
// written into out; with captions, what a page without script lists of it.
void write_side_by_side(json_writer &out, const code (&codes)[2], const std::vector<column> &place,
                        const std::vector<column> &splice, const recording (&runs)[2],
                        std::vector<page_step> *captions)
{
    std::size_t a = 0;
    std::size_t b = 0;
    const int last = std::max(place.empty() ? 0 : place.back().step.segment,
                              splice.empty() ? 0 : splice.back().step.segment);
    column held_a;
    column held_b;
    for (int segment = 0; segment <= last; ++segment) {
        const std::size_t first_a = a;
        const std::size_t first_b = b;
        while (a < place.size() && place[a].step.segment == segment)
            ++a;
        while (b < splice.size() && splice[b].step.segment == segment)
            ++b;
        const std::size_t length = std::max(a - first_a, b - first_b);
        for (std::size_t i = 0; i < length; ++i) {
            if (first_a + i < a) {
                held_a = place[first_a + i];
            } else {
                held_a.text = held_a.note = {};
                held_a.held = true;
            }
            if (first_b + i < b) {
                held_b = splice[first_b + i];
            } else {
                held_b.text = held_b.note = {};
                held_b.held = true;
            }
            const page_caption c{side_by_side(held_a.text.en, held_b.text.en, "and"),
                                 side_by_side(held_a.text.cs, held_b.text.cs, "i")};
            out.open_object();
            out.key("segment").number(segment);
            out.key("en").string(c.en);
            out.key("cs").string(c.cs);
            out.key("chainplace");
            write_column(out, codes[0], held_a);
            out.key("chainsplice");
            write_column(out, codes[1], held_b);
            out.close();
            if (captions != nullptr)
                captions->push_back(
                    {c, "chainplace: " + shows_of(held_a.step, runs[0].output) +
                            "chainsplice: " + shows_of(held_b.step, runs[1].output)});
        }
    }
}

// The trace of both runs: the tool's facts, the code, the outputs and the
// steps.
std::string trace_of(const source_index &sources, const code (&codes)[2],
                     const std::vector<std::int32_t> &keys, const recording (&runs)[2],
                     const std::vector<column> &place, const std::vector<column> &splice,
                     const caption &title, bool own, std::vector<page_step> *captions)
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
    out.key("refusedInsertion").open_object();
    out.key("chainplace").number(refused_insertion(runs[0]));
    out.key("chainsplice").number(refused_insertion(runs[1]));
    out.close();
    out.key("steps").open_lines();
    write_side_by_side(out, codes, place, splice, runs, captions);
    out.close();
    out.close();
    return out.text();
}

int make_trace(const page_arguments &args, page_made &made)
{
    // Every line the steps highlight, found before anything runs.
    source_index sources;
    const code codes[2] = {code(sources, true), code(sources, false)};
    if (!sources.fault.empty())
        return fail(sources.fault, 1);
    const bool own = !args.recordings.empty();
    const std::vector<std::int32_t> keys = own || args.keys.empty() ? programs_keys : args.keys;
    recording runs[2];
    std::string files[2];
    const int status = own ? read_own_runs(args, runs, files) : run_keys(args, keys, runs);
    if (status != 0)
        return status;
    std::string error;
    // A fault of a recording's steps names its file.
    const auto fault = [&](int side) {
        return fail((own ? quoted(files[side]) + ": " : std::string()) + error, 1);
    };
    const std::vector<column> place = columns_of(list_steps(runs[0], keys, place_build, &error));
    if (!error.empty())
        return fault(0);
    const std::vector<column> splice = columns_of(list_steps(runs[1], keys, splice_build, &error));
    if (!error.empty())
        return fault(1);
    made.title = own ? caption{"chainplace and chainsplice: their runs side by side",
                               "chainplace a chainsplice: jejich běhy vedle sebe"}
                     : caption{"the list module: both strategies side by side",
                               "modul seznamu: obě strategie vedle sebe"};
    // What a page lists without script; the trace has no use for it.
    made.trace = trace_of(sources, codes, keys, runs, place, splice, made.title, own,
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
            std::string(page_js, page_js_size) + std::string(page_predict, page_predict_size) +
                std::string(page_script, page_script_size),
            std::string(page_live, page_live_size)};
}
#endif

} // namespace

int main(int argc, char **argv) { return run_page_tool(tool, argc, argv, make_trace, files); }
