// The pages' module: the page tools and the three programs, compiled to
// WebAssembly, as a page's script calls them. Each writes as it does on the
// command line: its standard output and standard error reach the script as
// bytes (prelude.js), and each returns its exit status.

#include "record/recorder.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <emscripten.h>

int tree_page_main(int argc, char **argv);
int list_page_main(int argc, char **argv);
int treeprint_main();
int chainplace_main();
int chainsplice_main();
extern const record_program treeprint_program;
extern const record_program chainplace_program;
extern const record_program chainsplice_program;

namespace {

struct program {
    const char *name;
    int (*main)(int, char **);
    const record_program *recorded;
};

const program programs[] = {
    {"tree_page", tree_page_main, nullptr},
    {"list_page", list_page_main, nullptr},
    {"treeprint", [](int, char **) { return treeprint_main(); }, &treeprint_program},
    {"chainplace", [](int, char **) { return chainplace_main(); }, &chainplace_program},
    {"chainsplice", [](int, char **) { return chainsplice_main(); }, &chainsplice_program},
};

} // namespace

// Runs the program called name with arguments, one per line, as its command
// line: a tool as it is, a program as its recorded build, the environment
// (RECORDING, RECORDING_REFUSE) set by the caller. Returns its exit status,
// or 127 when no program has that name.
extern "C" EMSCRIPTEN_KEEPALIVE int run(const char *name, const char *arguments)
{
    std::vector<std::string> words{name};
    for (const char *at = arguments; *at != '\0';) {
        const char *end = std::strchr(at, '\n');
        const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - at) : std::strlen(at);
        words.emplace_back(at, n);
        at += n + (end != nullptr ? 1 : 0);
    }
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    for (const program &p : programs)
        if (std::strcmp(p.name, name) == 0)
            return p.recorded != nullptr ? run_recorded(*p.recorded, p.main, argc, argv.data())
                                         : p.main(argc, argv.data());
    return 127;
}

// Sets the environment variable name to value ("": removes it).
extern "C" EMSCRIPTEN_KEEPALIVE void set_variable(const char *name, const char *value)
{
    if (*value == '\0')
        unsetenv(name);
    else
        setenv(name, value, 1);
}
