#include "run_program.h"

#include "files.h"
#include "program_emulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The words run in front of a program built here, null-terminated.
const char *const emulator[] = {PROGRAM_EMULATOR_WORDS nullptr};

// Whether the environment entry "NAME=value" names a variable of extra_env.
bool replaced(const std::string &entry, const environment &extra_env)
{
    return std::any_of(extra_env.begin(), extra_env.end(), [&entry](const auto &variable) {
        return entry.compare(0, variable.first.size() + 1, variable.first + "=") == 0;
    });
}

#ifdef _WIN32

// The environment of this process with extra_env's variables added or
// replaced, as the block CreateProcess takes: NAME=value strings, each ended
// by a null character, and one more null character.
std::string environment_block(const environment &extra_env)
{
    std::string block;
    char *const strings = GetEnvironmentStringsA();
    for (const char *entry = strings; *entry != '\0';
         entry += std::char_traits<char>::length(entry) + 1)
        if (!replaced(entry, extra_env))
            block.append(entry).push_back('\0');
    FreeEnvironmentStringsA(strings);
    for (const auto &[name, value] : extra_env)
        block.append(name + "=" + value).push_back('\0');
    block.push_back('\0');
    return block;
}

// The command line that the C runtime of the started program splits back into
// argv: each argument quoted, a quote escaped with a backslash, and the
// backslashes before a quote doubled.
std::string command_line(const std::vector<std::string> &argv)
{
    std::string line;
    for (const std::string &argument : argv) {
        if (!line.empty())
            line += ' ';
        line += '"';
        std::size_t backslashes = 0;
        for (char c : argument) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

// A handle the started program inherits: path opened for reading or written anew.
HANDLE inheritable_file(const char *path, bool write)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path, write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int run_and_wait(const std::vector<std::string> &argv, const environment &extra_env,
                 stdout_target target, const std::string &out_path, const std::string &err_path)
{
    if (target == stdout_target::dev_full)
        throw std::runtime_error("Windows has no device that is always full");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable_file("NUL", false);
    startup.hStdOutput = target == stdout_target::file ? inheritable_file(out_path.c_str(), true)
                                                       : INVALID_HANDLE_VALUE;
    startup.hStdError = inheritable_file(err_path.c_str(), true);

    std::string line = command_line(argv);
    std::string block = environment_block(extra_env);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(argv.at(0).c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                        block.data(), nullptr, &startup, &process);
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    if (!started)
        throw std::runtime_error("cannot start " + argv.at(0));

    DWORD status = 0;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

#else

// Pointers to the strings, null-terminated, for an argument or environment vector.
std::vector<char *> c_strings(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    for (std::string &string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

int run_and_wait(const std::vector<std::string> &argv, const environment &extra_env,
                 stdout_target target, const std::string &out_path, const std::string &err_path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    switch (target) {
    case stdout_target::file:
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        break;
    case stdout_target::dev_full:
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
        break;
    case stdout_target::closed:
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        break;
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> env_strings;
    for (char **entry = environ; *entry != nullptr; ++entry)
        if (!replaced(*entry, extra_env))
            env_strings.emplace_back(*entry);
    for (const auto &[name, value] : extra_env)
        env_strings.push_back(name + "=" + value);

    std::vector<std::string> arg_strings = argv;
    const std::vector<char *> args = c_strings(arg_strings);
    const std::vector<char *> envp = c_strings(env_strings);
    pid_t pid;
    const int spawn_error =
        posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawn_error != 0)
        throw std::runtime_error("cannot start " + argv.at(0));

    int wait_status;
    while (waitpid(pid, &wait_status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("cannot wait for " + argv.at(0));
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

#endif

} // namespace

program_run run_command(const std::vector<std::string> &argv, const environment &extra_env,
                        stdout_target target)
{
    const std::string out_path = temporary_path("out");
    const std::string err_path = temporary_path("err");
    program_run run;
    run.status = run_and_wait(argv, extra_env, target, out_path, err_path);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return run;
}

program_run run_built(const std::vector<std::string> &argv, const environment &extra_env,
                      stdout_target target)
{
    std::vector<std::string> words(std::begin(emulator), std::end(emulator) - 1);
    words.insert(words.end(), argv.begin(), argv.end());
    return run_command(words, extra_env, target);
}

program_run run_program(const std::string &path, const environment &extra_env, stdout_target target)
{
    return run_built({path}, extra_env, target);
}

const char *why_scripts_cannot_run_programs()
{
#ifdef _WIN32
    return "the demo scripts are POSIX shell scripts";
#else
    return emulator[0] != nullptr
               ? "the demo scripts start the programs directly, without the emulator"
               : nullptr;
#endif
}

std::string as_text_stream(const std::string &lines)
{
#ifdef _WIN32
    std::string written;
    for (char c : lines)
        written += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return written;
#else
    return lines;
#endif
}

probe_run run_probe(const std::string &path, long fail_at)
{
    const std::string report_path = temporary_path("report");
    probe_run probe{};
    probe.run = run_program(
        path, {{"ALLOC_FAIL_AT", std::to_string(fail_at)}, {"ALLOC_REPORT", report_path}});
    const std::string report = read_file(report_path);
    std::remove(report_path.c_str());
    int failed = 0;
    probe.reported =
        std::sscanf(report.c_str(), "%ld %ld %d", &probe.attempts, &probe.live, &failed) == 3;
    probe.failed = failed != 0;
    return probe;
}
