#include "run_program.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file name in the temporary folder, unique to this process and call.
std::string temporary_path(const char *stem)
{
    static int serial;
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/" + stem + "." +
           std::to_string(getpid()) + "." + std::to_string(++serial);
}

// The whole content of a file, or "" when it cannot be read.
std::string read_file(const std::string &path)
{
    std::string bytes;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

// Whether the environment entry "NAME=value" names a variable of extra_env.
bool replaced(const std::string &entry, const environment &extra_env)
{
    return std::any_of(extra_env.begin(), extra_env.end(), [&entry](const auto &variable) {
        return entry.compare(0, variable.first.size() + 1, variable.first + "=") == 0;
    });
}

// Pointers to the strings, null-terminated, for an argument or environment vector.
std::vector<char *> c_strings(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    for (std::string &string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

program_run run_command(const std::vector<std::string> &argv, const environment &extra_env,
                        stdout_target target)
{
    const std::string &path = argv.at(0);
    const std::string out_path = temporary_path("out");
    const std::string err_path = temporary_path("err");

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
        posix_spawn(&pid, path.c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawn_error != 0)
        throw std::runtime_error("cannot start " + path);

    int wait_status;
    while (waitpid(pid, &wait_status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("cannot wait for " + path);

    program_run run;
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return run;
}

program_run run_program(const std::string &path, const environment &extra_env, stdout_target target)
{
    return run_command({path}, extra_env, target);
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
