// tree_page [--recording=FILE | [--refuse-push=N|last] [KEY...]] [--module=FILE] [--json]
//           >tree.html
// Writes a page that steps a learner through a run of treeprint as the real
// code makes it: main's lines, every insertion (the node allocated, the
// comparisons, the store that links it), the recursive listing call by
// call, print_tree's walk with its current node, its stack of heap cells
// and the lines written, and the release, each step beside the source line
// of the function that runs. The run is the recording FILE of
// treeprint_recorded (treeprint's own run), or the tree's modules run here
// over the keys given (with none, the eleven treeprint draws); with
// --refuse-push the walk's N-th push (or its last) is refused, and the page
// shows the failure path. --module=FILE puts the pages' module (pages/live)
// into the page, which then runs keys typed into it through the same code.
// --json writes the trace the page is made of.

#include "explain/listing.h"
#include "explain/tree_steps.h"
#include "explain/walk.h"
#include "pages/page_tool.h"
#include "pages/page_writer.h"
#include "pages/tree_assets.h"
#include "pages/tree_captions.h"
#include "record/quoted.h"
#include "record/tree_lines.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tree_code;

const page_tool tool = {
    "tree_page",
    "usage: tree_page [--recording=FILE | [--refuse-push=N|last] [KEY...]] [--module=FILE]\n"
    "                 [--json] >tree.html\n"
    "Writes a page that steps through a run of treeprint in a browser.\n"
    "  --recording=FILE  the run recorded by treeprint_recorded (RECORDING=FILE),\n"
    "                    at most 65536 bytes: taken when it is, step by step and\n"
    "                    store by store, the run of treeprint's code here over the\n"
    "                    keys this C library's rand draws\n"
    "  KEY...            the keys to insert, at most 40 (none: treeprint's own)\n"
    "  --refuse-push=N   refuse the walk's N-th push (last: its last one)\n"
    "  --module=FILE     put the pages' module (page_module.js) into the page, which\n"
    "                    then takes keys typed into it; at most 1048576 bytes\n"
    "  --json            write the trace the page is made of instead, and a refusal\n"
    "                    as JSON too\n"
    "  --help            write this text\n",
    "--refuse-push",
    "a push",
    1,
    40, // wider trees no longer fit a screen legibly
    "treeprint",
    record_cell,
    treeprint_key_modulus,
};

using caption = page_caption;

// The page's functions and the lines its steps highlight, each found once
// when the tool starts (record/tree_lines.h).
struct code {
    source_index index;
    std::vector<int> line_of;     // by tree_line
    std::vector<int> function_of; // by tree_line: the function it stands in

    code()
    {
        const std::string tree(tree_source, tree_source_size);
        const std::string stack(stack_source, stack_source_size);
        const std::string program(treeprint_source, treeprint_source_size);
        index.add("tree/treeprint.cpp", program, "main");
        for (const char *function :
             {"zarad", "create_node", "tree_put", "print_tree_rek", "print_tree_rek0", "tree_free"})
            index.add("tree/tree.cpp", tree, function);
        index.add("tree/stack.cpp", stack, "push_or_abandon");
        index.add("tree/stack.cpp", stack, "print_tree");
        // The table's order, by its names, is code_lines_test's to check.
        for (const code_line &line : tree_lines) {
            function_of.push_back(function_named(line.function));
            line_of.push_back(index.line(function_of.back(), line));
        }
    }
    int function_named(const std::string &name) const
    {
        for (std::size_t i = 0; i < index.functions.size(); ++i)
            if (index.functions[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
};

// The step's phase and kind as the trace names them.
struct step_names {
    const char *phase;
    const char *kind;
};

step_names names_of(const tree_step &s)
{
    static const char *const walk_kinds[] = {"line",    "push", "pop",     "emptyPop",
                                             "refused", "jump", "message", "release"};
    switch (s.kind) {
    case tree_step_kind::main_separator:
    case tree_step_kind::main_empty_line:
        return {"start", "main"};
    case tree_step_kind::empty_listing:
        return {"start", "call"};
    case tree_step_kind::empty_line:
        return {"start", "line"};
    case tree_step_kind::insertion:
        return {"insert", "call"};
    case tree_step_kind::allocation:
        return {"insert", "allocate"};
    case tree_step_kind::comparison:
        return {"insert", "compare"};
    case tree_step_kind::link:
        return {"insert", "store"};
    case tree_step_kind::listing:
    case tree_step_kind::rek0_call:
        return {"recursive", "call"};
    case tree_step_kind::rek0_line:
        return {"recursive", "line"};
    case tree_step_kind::rek0_return:
        return {"recursive", "return"};
    case tree_step_kind::walk_call:
        return {"walk", "call"};
    case tree_step_kind::walk:
        return {"walk", walk_kinds[s.walk_kind]};
    case tree_step_kind::release:
        return {"end", "call"};
    case tree_step_kind::node_freed:
        return {"end", "free"};
    case tree_step_kind::released:
        return {"end", "return"};
    case tree_step_kind::end:
        return {"end", "end"};
    }
    return {"", ""};
}

void write_numbers(json_writer &out, const std::vector<int> &numbers)
{
    out.open_array();
    for (int number : numbers)
        out.number(number);
    out.close();
}

void write_step(json_writer &out, const code &c, const traced_walk &walk, const tree_step &s)
{
    const step_names names = names_of(s);
    const caption text = tree_caption(walk, s);
    const caption note = tree_note(walk, s);
    const caption depth_note = tree_depth_note(s);
    out.open_object();
    out.key("phase").string(names.phase);
    out.key("kind").string(names.kind);
    out.key("en").string(text.en);
    out.key("cs").string(text.cs);
    out.key("noteEn").string(note.en);
    out.key("noteCs").string(note.cs);
    out.key("written").number(static_cast<long>(s.written));
    out.key("event").number(s.event);
    out.key("follows").boolean(s.follows);
    out.key("function").number(c.function_of[static_cast<std::size_t>(s.lines.front())]);
    std::vector<int> lines;
    lines.reserve(s.lines.size());
    for (tree_line line : s.lines)
        lines.push_back(c.line_of[static_cast<std::size_t>(line)]);
    out.key("lines");
    write_numbers(out, lines);
    out.key("inserted").number(s.inserted);
    out.key("fresh").number(s.fresh);
    out.key("linked").boolean(s.linked);
    out.key("path");
    write_numbers(out, s.path);
    out.key("compared").number(s.compared);
    out.key("current").number(s.current);
    out.key("open");
    write_numbers(out, s.open);
    out.key("freed");
    write_numbers(out, s.freed);
    out.key("stack").open_array();
    for (const traced_cell &cell : s.stack) {
        out.open_object();
        out.key("offset").number(cell.offset);
        out.key("node").number(cell.node);
        out.close();
    }
    out.close();
    out.key("released").open_object();
    out.key("offset").number(s.released.offset);
    out.key("node").number(s.released.node);
    out.close();
    out.key("frames").open_array();
    for (const std::string &frame : s.frames)
        out.string(frame);
    out.close();
    out.key("variables");
    write_variables(out, s.variables);
    out.key("depth");
    if (s.depth_shown)
        out.number(s.depth);
    else
        out.null();
    out.key("depthEn").string(depth_note.en);
    out.key("depthCs").string(depth_note.cs);
    out.close();
}

// The subtree at node as text, of the nodes linked so far: "5(3, 8)", a
// missing son as "–".
std::string tree_text(const traced_walk &walk, int node, int inserted)
{
    if (node < 0 || node >= inserted)
        return "–";
    const traced_node &n = walk.nodes[static_cast<std::size_t>(node)];
    const bool left = n.left >= 0 && n.left < inserted;
    const bool right = n.right >= 0 && n.right < inserted;
    std::string text = std::to_string(n.key);
    if (left || right)
        text += "(" + tree_text(walk, n.left, inserted) + ", " +
                tree_text(walk, n.right, inserted) + ")";
    return text;
}

// What a step shows, as text for a browser without script.
std::string shows_of(const traced_walk &walk, const tree_step &s, const std::string &output)
{
    std::string text = "bvs: " + (s.inserted > 0 ? tree_text(walk, walk.root, s.inserted) : "NULL");
    if (s.fresh >= 0 && !s.linked)
        text += "; new node / nový uzel " + key_text(walk, s.fresh);
    text += "\n";
    if (!s.stack.empty()) {
        text += "stack / zásobník:";
        for (const traced_cell &cell : s.stack)
            text += " " + key_text(walk, cell.node);
        text += "\n";
    }
    if (!s.frames.empty()) {
        text += "calls / volání:";
        for (const std::string &frame : s.frames)
            text += " " + frame;
        text += "\n";
    }
    // The newest line alone: the steps before it show the lines before, and
    // the whole output at every step would grow the page with its square.
    const std::string line = newest_line(utf8_of_kamenicky(output.substr(0, s.written)));
    if (!line.empty())
        text +=
            "standard output, its newest line / standardní výstup, jeho nejnovější řádek: " + line +
            "\n";
    return text;
}

// Counts the pushes a run over keys makes: the cells allocated.
long pushes_of(const recording &r)
{
    long pushes = 0;
    for (const recorded_event &e : r.events)
        if ((e.kind == recorded_event::allocation || e.kind == recorded_event::refusal) &&
            e.block_kind == record_cell)
            ++pushes;
    return pushes;
}

int fail(const std::string &why, int status) { return page_tool_fail(tool, why, status); }

// The run of a recording of treeprint's own run: read, checked, and its
// refused push.
int read_own_run(const page_arguments &args, recording &run, long &refuse)
{
    const std::string &file = args.recordings[0];
    std::string bytes;
    std::string error;
    if (!read_argument_file(args.recording_at[0], file, most_recording_bytes, "recording", bytes,
                            &error))
        return fail(error, 1);
    if (!read_recording(bytes, run, &error))
        return fail(quoted(file) + ": " + error, 1);
    if (run.program != "treeprint")
        return fail(quoted(file) + ": a recording of " + quoted(run.program) + ", not of treeprint",
                    1);
    if (!is_treeprint_run(run, &error))
        return fail(quoted(file) + ": not a run of treeprint: " + error, 1);
    for (const recorded_event &e : run.events)
        if (e.kind == recorded_event::refusal)
            refuse = pushes_of(run);
    return 0;
}

// The run of the tree's modules over the keys given (none: treeprint's),
// with the push that --refuse-push names refused.
int run_keys(const page_arguments &args, recording &run, long &refuse)
{
    const std::vector<std::int32_t> keys = args.keys.empty() ? treeprint_keys() : args.keys;
    std::string error;
    refuse = args.refuse;
    if (refuse > 0 || args.refuse_last) {
        if (!record_tree_run(keys, 0, run, &error))
            return fail(error, 1);
        const long pushes = pushes_of(run);
        if (args.refuse_last)
            refuse = pushes;
        if (refuse < 1 || refuse > pushes)
            return refuse_past_last(tool, args.json,
                                    args.refuse_last ? "last" : std::to_string(refuse), pushes,
                                    "the walk of these keys makes " + std::to_string(pushes) +
                                        (pushes == 1 ? " push" : " pushes"));
    }
    if (!record_tree_run(keys, refuse, run, &error))
        return fail(error, 1);
    return 0;
}

// The trace of a run: the tool's facts, the tree, the code, the output and
// the steps.
std::string trace_of(const code &c, const recording &run, const traced_walk &walk,
                     const std::vector<tree_step> &steps, const caption &title, bool own,
                     long refuse)
{
    json_writer trace;
    trace.open_object();
    write_tool_facts(trace, tool);
    trace.key("program").string(own ? "treeprint" : "");
    trace.key("title").open_object();
    trace.key("en").string(title.en);
    trace.key("cs").string(title.cs);
    trace.close();
    trace.key("platform").string(platform_name());
    trace.key("pointer").number(static_cast<long>(sizeof(void *)));
    trace.key("keys").open_array();
    for (const traced_node &n : walk.nodes)
        trace.number(n.key);
    trace.close();
    trace.key("refusedPush").number(refuse);
    trace.key("root").number(walk.root);
    trace.key("nodes").open_array();
    for (const traced_node &n : walk.nodes) {
        trace.open_object();
        trace.key("key").number(n.key);
        trace.key("offset").number(n.offset);
        trace.key("left").number(n.left);
        trace.key("right").number(n.right);
        trace.key("parent").number(n.parent);
        trace.key("rank").number(n.rank);
        trace.key("depth").number(n.depth);
        trace.close();
    }
    trace.close();
    trace.key("functions");
    write_sources(trace, c.index);
    // The lines the predict mode offers as where the run might go on after
    // the longjmp, beside where it lands (the message step's).
    trace.key("namedLines").open_object();
    for (const auto &[name, line] : {std::pair<const char *, tree_line>{"landing", walk_lands},
                                     {"pushed", walk_pushed},
                                     {"afterWalk", main_third_separator}}) {
        trace.key(name).open_object();
        trace.key("function").number(c.function_of[static_cast<std::size_t>(line)]);
        trace.key("line").number(c.line_of[static_cast<std::size_t>(line)]);
        trace.close();
    }
    trace.close();
    trace.key("output").string(utf8_of_kamenicky(run.output));
    trace.key("status").number(run.status);
    trace.key("steps").open_lines();
    for (const tree_step &s : steps)
        write_step(trace, c, walk, s);
    trace.close();
    trace.close();
    return trace.text();
}

int make_trace(const page_arguments &args, page_made &made)
{
    const code c; // every line the steps highlight, found before anything runs
    if (!c.index.fault.empty())
        return fail(c.index.fault, 1);
    recording run;
    const bool own = !args.recordings.empty(); // treeprint's own run
    long refuse = 0;
    const int status = own ? read_own_run(args, run, refuse) : run_keys(args, run, refuse);
    if (status != 0)
        return status;
    const traced_walk walk = walk_of(run);
    if (!walk.fault.empty())
        return fail((own ? quoted(args.recordings[0]) + ": " : std::string()) + walk.fault, 1);
    const std::vector<tree_step> steps = tree_steps(run, walk);
    // A refused push is named on the page's face: it is made on purpose.
    const std::string push = std::to_string(refuse);
    made.title = {std::string(own ? "treeprint" : "treeprint's modules") +
                      (refuse > 0 ? ": the walk's push " + push + " refused, as with a full heap"
                                  : ": the tree step by step"),
                  std::string(own ? "treeprint" : "moduly programu treeprint") +
                      (refuse > 0 ? ": push č. " + push + " průchodu odmítnut, jako při plné haldě"
                                  : ": strom krok za krokem")};
    made.trace = trace_of(c, run, walk, steps, made.title, own, refuse);
    if (!args.json) // what a page lists without script; the trace has no use for it
        for (const tree_step &s : steps)
            made.steps.push_back({tree_caption(walk, s), shows_of(walk, s, run.output)});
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
