#ifndef PAGES_PAGE_TOOL_H
#define PAGES_PAGE_TOOL_H

#include "pages/page_writer.h"

#include <string>
#include <vector>

// The driver both page tools share: their arguments, --help, --json, the
// pages' module and the page written; what differs between the tools is
// the trace each makes of its run (page_maker).

// What a tool made of its arguments.
struct page_made {
    std::string trace;            // the trace, doc/trace.md
    page_caption title;           // the page's
    std::vector<page_step> steps; // what a page without script lists; none under --json
};

// A tool's own part: makes the trace of the run its arguments name into
// made and returns 0, or returns the tool's exit status after saying why
// (page_tool_fail).
using page_maker = int (*)(const page_arguments &args, page_made &made);

// The pages' files a tool carries: the shell all pages share, the page's
// body, style and script, and live.js, which runs typed keys.
struct page_files {
    std::string shell;
    std::string body;
    std::string style;
    std::string script;
    std::string live;
};

// A page tool's main: reads its arguments (read_arguments), has make make
// the trace, and writes it with --json, else the page made of it and of the
// files that files gives (with the module of --module). Without files (the
// browser's build) it writes traces alone. Returns the exit status.
int run_page_tool(const page_tool &tool, int argc, char **argv, page_maker make,
                  page_files (*files)());

// Refuses the run (refuse_run): "TOOL: why" on standard error, and under
// --json the same as JSON on standard output. Returns status.
int page_tool_fail(const page_tool &tool, const std::string &why, int status);

#endif
