// Entry point of the benchmark binaries. The listings under test print with
// their real printf calls, so standard output goes to /dev/null and the
// results to standard error.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>

int main(int argc, char **argv)
{
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::perror("/dev/null");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
