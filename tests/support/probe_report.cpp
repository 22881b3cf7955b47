// Linked into test builds of the programs, with the allocation hook. At start
// it reads ALLOC_FAIL_AT, the number of the allocation to refuse (none when
// unset); after main has returned it writes "attempts live failed" to the file
// named by ALLOC_REPORT, so a test can check that nothing stayed allocated.

#include "alloc_hook.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct probe_report {
    probe_report()
    {
        const char *fail_at = std::getenv("ALLOC_FAIL_AT");
        alloc_hook_reset(fail_at != nullptr ? std::strtol(fail_at, nullptr, 10) : 0);
    }

    ~probe_report()
    {
#ifdef _WIN32
        // The path may hold letters that the ANSI code page lacks.
        const wchar_t *path = _wgetenv(L"ALLOC_REPORT");
        if (path == nullptr)
            return;
        std::FILE *report = _wfopen(path, L"w");
#else
        const char *path = std::getenv("ALLOC_REPORT");
        if (path == nullptr)
            return;
        std::FILE *report = std::fopen(path, "w");
#endif
        if (report == nullptr)
            return;
        std::fprintf(report, "%ld %ld %d\n", alloc_hook_attempts(), alloc_hook_live(),
                     alloc_hook_failed() ? 1 : 0);
        std::fclose(report);
    }
};

probe_report report;

} // namespace
