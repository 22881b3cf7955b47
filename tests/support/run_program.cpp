#include "run_program.h"

#include "files.h"
#include "program_emulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

namespace {

// The words run in front of a program built here, null-terminated.
const char *const emulator[] = {PROGRAM_EMULATOR_WORDS nullptr};

using run_clock = std::chrono::steady_clock;

// Whether the environment entry "NAME=value" names a variable of extra_env.
bool replaced(const std::string &entry, const environment &extra_env)
{
    return std::any_of(extra_env.begin(), extra_env.end(), [&entry](const auto &variable) {
        return entry.compare(0, variable.first.size() + 1, variable.first + "=") == 0;
    });
}

// The waits between two looks at a running program: short at first, as most
// runs end within milliseconds, then at most 20 ms.
class backoff {
public:
    void wait()
    {
        std::this_thread::sleep_for(std::chrono::microseconds(pause_));
        pause_ = std::min(2 * pause_, 20000L);
    }

private:
    long pause_ = 200;
};

std::runtime_error stopped(const std::string &program, const std::string &why)
{
    return std::runtime_error(program + " " + why + ": stopped");
}

const std::string too_much = "wrote more than " + std::to_string(run_output_limit) + " bytes";
const std::string too_long = "ran longer than " + std::to_string(run_time_limit) + " s";

#ifdef _WIN32

std::wstring widen(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string narrow(const std::wstring &wide)
{
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

// The environment of this process with extra_env's variables added or
// replaced, as the block CreateProcessW takes: NAME=value strings, each ended
// by a null character, and one more null character.
std::wstring environment_block(const environment &extra_env)
{
    std::wstring block;
    wchar_t *const strings = GetEnvironmentStringsW();
    for (const wchar_t *entry = strings; *entry != L'\0';
         entry += std::char_traits<wchar_t>::length(entry) + 1)
        if (!replaced(narrow(entry), extra_env))
            block.append(entry).push_back(L'\0');
    FreeEnvironmentStringsW(strings);
    for (const auto &[name, value] : extra_env)
        block.append(widen(name + "=" + value)).push_back(L'\0');
    block.push_back(L'\0');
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

// A handle, closed when this ends.
struct handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    handle() = default;
    explicit handle(HANDLE opened) : h(opened == nullptr ? INVALID_HANDLE_VALUE : opened) {}
    ~handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    handle(const handle &) = delete;
    handle &operator=(const handle &) = delete;
};

// A handle the started program inherits: path opened for reading or written anew.
HANDLE inheritable_file(const std::string &path, bool write)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(widen(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

long long size_of(const handle &file)
{
    LARGE_INTEGER size{};
    return file.h != INVALID_HANDLE_VALUE && GetFileSizeEx(file.h, &size) ? size.QuadPart : 0;
}

// A job that ends every process in it when its last handle closes: when the
// run is stopped, and when this process ends, however it ends.
HANDLE killing_job()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job == nullptr ||
        !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits))
        throw std::runtime_error("cannot make a job object");
    return job;
}

int run_and_wait(const std::vector<std::string> &argv, const environment &extra_env,
                 stdout_target target, const std::string &out_path, const std::string &err_path)
{
    if (target == stdout_target::dev_full)
        throw std::runtime_error("Windows has no device that is always full");
    const handle job(killing_job());
    const handle in(inheritable_file("NUL", false));
    const handle out(target == stdout_target::file ? inheritable_file(out_path, true)
                                                   : INVALID_HANDLE_VALUE);
    const handle err(inheritable_file(err_path, true));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.h;
    startup.hStdOutput = out.h;
    startup.hStdError = err.h;

    std::wstring line = widen(command_line(argv));
    std::wstring block = environment_block(extra_env);
    PROCESS_INFORMATION started{};
    // wine, under load, now and then fails a start that succeeds a moment
    // later: three tries, then the error with its code.
    bool made = false;
    for (int attempt = 0; attempt < 3 && !made; ++attempt) {
        if (attempt > 0)
            Sleep(250);
        made = CreateProcessW(widen(argv.at(0)).c_str(), line.data(), nullptr, nullptr, TRUE,
                              CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr,
                              &startup, &started) != 0;
    }
    if (!made)
        throw std::runtime_error("cannot start " + argv.at(0) + " (error " +
                                 std::to_string(GetLastError()) + ")");
    const handle process(started.hProcess);
    const handle thread(started.hThread);
    AssignProcessToJobObject(job.h, process.h);
    ResumeThread(thread.h);

    const auto deadline = run_clock::now() + std::chrono::seconds(run_time_limit);
    for (backoff pause; WaitForSingleObject(process.h, 0) == WAIT_TIMEOUT; pause.wait()) {
        if (size_of(out) > run_output_limit || size_of(err) > run_output_limit)
            throw stopped(argv.at(0), too_much); // the job's handle closes: the program ends
        if (run_clock::now() > deadline)
            throw stopped(argv.at(0), too_long);
    }
    DWORD status = 0;
    GetExitCodeProcess(process.h, &status);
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

// In the child, between fork and exec, where only async-signal-safe calls
// may be made: fd opened from path onto target, or the child ends.
void open_onto(int target, const char *path, int flags)
{
    const int fd = open(path, flags, 0600);
    if (fd < 0 || dup2(fd, target) < 0)
        _exit(127);
    close(fd);
}

// Runs in the child: ends with the parent, may write no file beyond the
// output limit (the kernel stops it with SIGXFSZ), gets its files, and
// becomes the program.
[[noreturn]] void become(char *const *args, char **envp, pid_t parent, stdout_target target,
                         const char *out_path, const char *err_path)
{
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
#else
    (void)parent;
#endif
    setpgid(0, 0);
    const rlimit limit{static_cast<rlim_t>(run_output_limit),
                       static_cast<rlim_t>(run_output_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
    open_onto(STDIN_FILENO, "/dev/null", O_RDONLY);
    switch (target) {
    case stdout_target::file:
        open_onto(STDOUT_FILENO, out_path, O_WRONLY | O_CREAT | O_TRUNC);
        break;
    case stdout_target::dev_full:
        open_onto(STDOUT_FILENO, "/dev/full", O_WRONLY);
        break;
    case stdout_target::closed:
        close(STDOUT_FILENO);
        break;
    }
    open_onto(STDERR_FILENO, err_path, O_WRONLY | O_CREAT | O_TRUNC);
    environ = envp;
    execvp(args[0], args);
    _exit(127);
}

int run_and_wait(const std::vector<std::string> &argv, const environment &extra_env,
                 stdout_target target, const std::string &out_path, const std::string &err_path)
{
    std::vector<std::string> env_strings;
    for (char **entry = environ; *entry != nullptr; ++entry)
        if (!replaced(*entry, extra_env))
            env_strings.emplace_back(*entry);
    for (const auto &[name, value] : extra_env)
        env_strings.push_back(name + "=" + value);

    std::vector<std::string> arg_strings = argv;
    const std::vector<char *> args = c_strings(arg_strings);
    std::vector<char *> envp = c_strings(env_strings);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start " + argv.at(0));
    if (pid == 0)
        become(args.data(), envp.data(), parent, target, out_path.c_str(), err_path.c_str());

    const auto deadline = run_clock::now() + std::chrono::seconds(run_time_limit);
    int wait_status;
    for (backoff pause;; pause.wait()) {
        const pid_t ended = waitpid(pid, &wait_status, WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR)
            throw std::runtime_error("cannot wait for " + argv.at(0));
        if (run_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &wait_status, 0);
            throw stopped(argv.at(0), too_long);
        }
    }
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 127 && read_file(err_path).empty())
        throw std::runtime_error("cannot start " + argv.at(0));
    if (WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGXFSZ)
        throw stopped(argv.at(0), too_much);
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

#endif

} // namespace

program_run run_command(const std::vector<std::string> &argv, const environment &extra_env,
                        stdout_target target)
{
    const scratch out("out");
    const scratch err("err");
    program_run run;
#ifdef _WIN32
    run.status = run_and_wait(argv, extra_env, target, out.path(), err.path());
#else
    // The program's own temporary files (the demo scripts make some) go into
    // a folder that is removed with everything in it, however the program ended.
    const scratch tmp("tmp");
    if (mkdir(tmp.path().c_str(), 0700) != 0)
        throw std::runtime_error("cannot make " + tmp.path());
    environment env = extra_env;
    if (!replaced("TMPDIR=", extra_env))
        env.emplace_back("TMPDIR", tmp.path());
    run.status = run_and_wait(argv, env, target, out.path(), err.path());
#endif
    run.out = read_file(out.path(), run_output_limit + 1);
    run.err = read_file(err.path(), run_output_limit + 1);
    for (const std::string *written : {&run.out, &run.err})
        if (written->size() > static_cast<std::size_t>(run_output_limit))
            throw stopped(argv.at(0), too_much);
    return run;
}

bool built_programs_run_under_an_emulator()
{
#ifdef _WIN32
    // Wine's ntdll has functions of its own, Windows' has none of them.
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return emulator[0] != nullptr;
#endif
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

std::string json_refusal(int status, const std::string &line, const std::string &refused)
{
    std::string error;
    for (const char c : line) {
        if (c == '"' || c == '\\') {
            error += '\\';
            error += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == '<') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            error += escaped;
        } else {
            error += c;
        }
    }
    return as_text_stream("{\"version\":1,\"status\":" + std::to_string(status) + ",\"error\":\"" +
                          error + "\"" + (refused.empty() ? "" : ",\"refused\":" + refused) +
                          "}\n");
}

probe_run run_probe(const std::string &path, long fail_at, const environment &extra_env)
{
    const scratch report_file("report");
    probe_run probe{};
    environment env = {{"ALLOC_FAIL_AT", std::to_string(fail_at)},
                       {"ALLOC_REPORT", report_file.path()}};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    probe.run = run_program(path, env);
    const std::string report = read_file(report_file.path(), 100);
    int failed = 0;
    probe.reported =
        std::sscanf(report.c_str(), "%ld %ld %d", &probe.attempts, &probe.live, &failed) == 3;
    probe.failed = failed != 0;
    return probe;
}
