#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

#include <string>
#include <utility>
#include <vector>

// Where a program's standard output goes. Windows has no dev_full.
enum class stdout_target { file, dev_full, closed };

struct program_run {
    std::string out; // empty unless the target was a file
    std::string err;
    int status; // exit status; on POSIX systems 128 + signal number for a signal
};

using environment = std::vector<std::pair<std::string, std::string>>;

// The bounds of one run. The programs write a few KB and end within a
// second, also under an emulator: a run that writes more to a file, or takes
// longer, is stopped and reported as an error (std::runtime_error).
constexpr long run_output_limit = 1L << 20; // bytes in any one file
constexpr int run_time_limit = 10;          // seconds

// Runs argv[0] (a path, or on POSIX systems a name to look up in PATH) with
// argv as its arguments, the current environment with extra_env's variables
// added or replaced, and standard input from the null device; waits for it
// to end, within the bounds above. The program ends with this process too,
// also when it is killed (on Linux by the parent-death signal, on Windows by
// a job object), and its temporary files are removed on every path.
program_run run_command(const std::vector<std::string> &argv, const environment &extra_env = {},
                        stdout_target target = stdout_target::file);

// run_command of a program built here, argv[0] its path, under the cross
// build's emulator when there is one.
program_run run_built(const std::vector<std::string> &argv, const environment &extra_env = {},
                      stdout_target target = stdout_target::file);

// Whether run_built runs the programs under an emulator (a cross build's
// qemu, or wine, under which a Windows build's tests run too), where each
// run takes far longer.
bool built_programs_run_under_an_emulator();

// Whether the programs built here run under a sanitizer that slows each run
// several times (AddressSanitizer, MemorySanitizer, ThreadSanitizer), as
// the code that includes this was compiled: a build gives its programs and
// its tests the same flags.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool built_programs_run_under_a_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) ||                         \
    __has_feature(thread_sanitizer)
constexpr bool built_programs_run_under_a_sanitizer = true;
#else
constexpr bool built_programs_run_under_a_sanitizer = false;
#endif
#else
constexpr bool built_programs_run_under_a_sanitizer = false;
#endif

// run_built of a program alone, without arguments.
program_run run_program(const std::string &path, const environment &extra_env = {},
                        stdout_target target = stdout_target::file);

// Why the demo's shell scripts cannot run the programs built here, or null
// when they can: Windows has no POSIX shell, and a cross build's programs run
// only under an emulator, which the scripts do not know of.
const char *why_scripts_cannot_run_programs();

// What lines become when a program writes them to a text-mode stream: on
// Windows every "\n" as "\r\n", elsewhere as they are.
std::string as_text_stream(const std::string &lines);

// What a page tool writes on standard output under --json when it refuses
// its run with status and line (its line on standard error, without the
// line end), as a text-mode stream writes it: the refusal as JSON, with
// refused, JSON itself, when the refusal is one past the last allocation.
std::string json_refusal(int status, const std::string &line, const std::string &refused = "");

// A run of a program's test build (linked with the allocation hook and its
// report) whose fail_at-th allocation is refused (0: none), with the hook's
// report.
struct probe_run {
    program_run run;
    bool reported; // false when the program wrote no report
    long attempts; // allocations attempted, the refused one included
    long live;     // blocks still allocated after main returned
    bool failed;   // whether the refusal happened
};

probe_run run_probe(const std::string &path, long fail_at, const environment &extra_env = {});

#endif
