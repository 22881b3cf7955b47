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
    static const char *const names[] = {"", "node:", "cell:", "item:"};
    for (int k = 1; k <= 3; ++k) {
        const std::size_t n = std::strlen(names[k]);
        if (std::strncmp(text, names[k], n) != 0)
            continue;
        char *end = nullptr;
        at = std::strtol(text + n, &end, 10);
        kind = static_cast<record_kind>(k);
        return text[n] >= '1' && text[n] <= '9' && *end == '\0';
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
    const char *refusal = std::getenv("RECORDING_REFUSE");
    record_kind kind = record_none;
    long at = 0;
    if (file == nullptr || *file == '\0') {
        std::fprintf(stderr, "%s: RECORDING names no file to record into\n", recorded.name);
        return 2;
    }
    if (refusal != nullptr && *refusal != '\0' && !read_refusal(refusal, kind, at)) {
        std::fprintf(stderr, "%s: RECORDING_REFUSE=%s: give node:N, cell:N or item:N\n",
                     recorded.name, quoted(refusal).c_str());
        return 2;
    }
    if (!record_begin(recorded, kind, at)) {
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
        std::fprintf(stderr, "%s: RECORDING_REFUSE=%s refused nothing: the run allocated %ld %s\n",
                     recorded.name, quoted(refusal).c_str(), made, kinds[kind][made == 1 ? 0 : 1]);
    }
    // A listing that could not be written fails the run, as in the programs;
    // a run that failed already has said so.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    if (status == 0)
        std::fputs("Chyba.\n", stderr);
    return 1;
}
