// The main of a recorded build: the program's own main (linked with
// -Wl,--wrap=main) run under the recorder, as run_recorded says.

#include "record/recorder.h"

extern "C" int __real_main(int argc, char **argv); // NOLINT(bugprone-reserved-identifier)
extern const record_program recorded_program;

extern "C" int __wrap_main(int argc, char **argv) // NOLINT(bugprone-reserved-identifier)
{
    return run_recorded(recorded_program, __real_main, argc, argv);
}
