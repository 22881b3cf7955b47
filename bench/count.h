#ifndef BENCH_COUNT_H
#define BENCH_COUNT_H

// The instruction-count drivers: small programs built from the same sources
// as the shipped ones, run under valgrind --tool=callgrind --instr-atstart=no.
// Only what a family's run wraps in measured() is instrumented, so callgrind's
// total is the count of the measured operation alone.

#include <valgrind/callgrind.h>

#include <cstdint>

// A family of measurements: one operation at sizes n = 2^6 ... 2^max_log2,
// and the growth it should show ("N", "N log N", "N^2" or "N^3").
struct count_family {
    const char *name;
    const char *model;
    int max_log2;
    void (*run)(std::int64_t n);
};

// The families of this driver, defined beside their operations.
extern const count_family count_families[];
extern const int count_family_total;

// Runs body with callgrind counting its instructions.
template <class Body> void measured(Body &&body)
{
    CALLGRIND_START_INSTRUMENTATION;
    body();
    CALLGRIND_STOP_INSTRUMENTATION;
}

#endif
