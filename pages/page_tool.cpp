#include "pages/page_tool.h"

#include <cstdio>

namespace {

// Whether the run that goes on answers its refusals as JSON too (--json).
bool answering_json = false;

} // namespace

int page_tool_fail(const page_tool &tool, const std::string &why, int status)
{
    return refuse_run(tool, answering_json, why, status);
}

int run_page_tool(const page_tool &tool, int argc, char **argv, page_maker make,
                  page_files (*files)())
{
    // The browser's module runs a tool many times in one process.
    answering_json = wants_json(argc, argv);
    page_arguments args;
    switch (read_arguments(tool, argc, argv, args)) {
    case arguments_read::help:
        return print_usage(tool);
    case arguments_read::bad:
        return 2;
    case arguments_read::go:
        break;
    }
    page_made made;
    const int status = make(args, made);
    if (status != 0)
        return status;
    if (args.json)
        return write_whole(tool.name, made.trace + "\n", "the trace");
    if (files == nullptr) // the browser's build makes the trace of a page already there
        return page_tool_fail(tool, "give --json: in the browser the tool writes the trace alone",
                              2);
    const page_files carried = files();
    const std::string style = script_without_comment_lines(carried.style); // its comments too
    page_parts parts{carried.shell, carried.body,
                     style,         script_without_comment_lines(carried.script),
                     made.trace,    {}};
    std::string page;
    std::string error;
    if (!add_module(args, script_without_comment_lines(carried.live), parts, &error) ||
        !make_page(parts, made.title, made.steps, page, &error))
        return page_tool_fail(tool, error, 1);
    return write_whole(tool.name, page, "the page");
}
