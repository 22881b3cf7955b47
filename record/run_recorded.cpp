#include "record/recorder.h"

#include "record/quoted.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

bool read_refusal(const char *text, record_kind &kind, long &at)
{
    for (const record_kind k : {record_node, record_cell, record_item}) {
        const char *name = record_kind_name(k);
        const std::size_t n = std::strlen(name);
        if (std::strncmp(text, name, n) != 0 || text[n] != ':')
            continue;
        char *end = nullptr;
        at = std::strtol(text + n + 1, &end, 10);
        kind = k;
        return text[n + 1] >= '1' && text[n + 1] <= '9' && *end == '\0';
    }
    return false;
}

// The file RECORDING names, opened for writing. On Windows by the
// variable's wide form: the narrow one is in the ANSI code page, which may
// lack letters of the name (a user folder C:\Users\Jiří).
std::FILE *open_recording(const char *narrow)
{
#ifdef _WIN32
    (void)narrow;
    const wchar_t *wide = _wgetenv(L"RECORDING");
    return wide != nullptr ? _wfopen(wide, L"wb") : nullptr;
#else
    return std::fopen(narrow, "wb");
#endif
}

} // namespace

int run_recorded(const record_program &recorded, int (*program_main)(int, char **), int argc,
                 char **argv)
{
    const char *file = std::getenv("RECORDING");
    const char *refusal = std::getenv(record_refuse_variable);
    record_kind kind = record_none;
    long at = 0;
    if (file == nullptr || *file == '\0') {
        std::fprintf(stderr, "%s: RECORDING names no file to record into\n", recorded.name);
        return 2;
    }
    if (refusal != nullptr && *refusal != '\0' && !read_refusal(refusal, kind, at)) {
        std::fprintf(stderr, "%s: %s=%s: give %s:N, %s:N or %s:N\n", recorded.name,
                     record_refuse_variable, quoted(refusal).c_str(), record_kind_name(record_node),
                     record_kind_name(record_cell), record_kind_name(record_item));
        return 2;
    }
    if (!record_begin(recorded, kind, at, heap_of_the_c_library)) {
        std::fprintf(stderr, "%s: cannot record: standard output cannot be redirected\n",
                     recorded.name);
        return 2;
    }
    const int status = program_main(argc, argv);
    std::string output;
    const std::string bytes = record_end(status, &output);
    // The output holds the program's bytes as its text stream wrote them.
    std::fflush(stdout);
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::fwrite(output.data(), 1, output.size(), stdout);
    std::FILE *to = open_recording(file);
    const bool saved =
        to != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), to) == bytes.size();
    if (to == nullptr || std::fclose(to) != 0 || !saved) {
        std::fprintf(stderr, "%s: cannot write the recording to %s\n", recorded.name,
                     quoted(file).c_str());
        return 2;
    }
    const long made = record_allocations(kind);
    if (refusal != nullptr && at > made) {
        static const char *const kinds[][2] = {
            {"", ""}, {"node", "nodes"}, {"cell", "cells"}, {"item", "items"}};
        std::fprintf(stderr, "%s: %s=%s refused nothing: the run allocated %ld %s\n", recorded.name,
                     record_refuse_variable, quoted(refusal).c_str(), made,
                     kinds[kind][made == 1 ? 0 : 1]);
    }
    // A listing that could not be written fails the run, as in the programs;
    // a run that failed already has said so.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    if (status == 0)
        std::fputs("Chyba.\n", stderr);
    return 1;
}
