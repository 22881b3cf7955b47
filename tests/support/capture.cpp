/*
 * Swaps descriptor 1 for a pipe and collects the bytes on a thread, so that the writer does not
 * block for good on a full pipe. Restoring the descriptor lets the thread see the pipe's end,
 * after which it is joined. Until that join bytes_ belongs to the thread, so finish() copies it
 * only afterwards.
 */
#include "capture.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const int stdout_fd = 1;

#ifdef _WIN32
int make_pipe(int fds[2]) { return _pipe(fds, 65536, _O_BINARY); }
int duplicate(int fd) { return _dup(fd); }
int duplicate_onto(int fd, int onto) { return _dup2(fd, onto); }
int close_fd(int fd) { return _close(fd); }
long read_fd(int fd, char *buffer, unsigned size) { return _read(fd, buffer, size); }
#else
int make_pipe(int fds[2]) { return pipe(fds); }
int duplicate(int fd) { return dup(fd); }
int duplicate_onto(int fd, int onto) { return dup2(fd, onto); }
int close_fd(int fd) { return close(fd); }
long read_fd(int fd, char *buffer, unsigned size)
{
    return static_cast<long>(read(fd, buffer, size));
}
#endif

// Reads the pipe to its end into bytes; past the limit it ends the process.
void drain(int fd, std::string *bytes)
{
    char buffer[4096];
    long n;
    while ((n = read_fd(fd, buffer, sizeof buffer)) > 0) {
        bytes->append(buffer, static_cast<std::size_t>(n));
        if (bytes->size() > capture_limit) {
            std::fprintf(stderr,
                         "capture: the code under test wrote more than %zu bytes to standard "
                         "output and goes on: stopped\n",
                         capture_limit);
            // _Exit runs no destructors and need not flush streams. An ordinary exit would not do,
            // as the code under test is still writing on another thread.
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
    close_fd(fd);
}

} // namespace

stdout_capture::stdout_capture() : saved_fd_(-1)
{
    int fds[2];
    if (make_pipe(fds) != 0)
        throw std::runtime_error("cannot make a pipe");
    // Text buffered earlier would otherwise end up in the capture.
    std::fflush(stdout);
    saved_fd_ = duplicate(stdout_fd);
    // The destructor does not run when the constructor throws, so the descriptors are closed here.
    if (saved_fd_ < 0 || duplicate_onto(fds[1], stdout_fd) < 0) {
        if (saved_fd_ >= 0)
            close_fd(saved_fd_);
        saved_fd_ = -1;
        close_fd(fds[0]);
        close_fd(fds[1]);
        throw std::runtime_error("cannot redirect standard output");
    }
    close_fd(fds[1]); // descriptor 1 is now the pipe's only writing end
    reader_ = std::thread(drain, fds[0], &bytes_);
}

stdout_capture::~stdout_capture() { restore(); }

// Puts standard output back, which closes the pipe's writing end, and waits
// for the reader to reach its end.
void stdout_capture::restore()
{
    // finish() and the destructor both come here; the second call must not join the thread again.
    if (saved_fd_ < 0)
        return;
    // Must precede the switch, or the last buffered bytes would miss the pipe.
    std::fflush(stdout);
    duplicate_onto(saved_fd_, stdout_fd);
    close_fd(saved_fd_);
    saved_fd_ = -1;
    reader_.join();
}

std::string stdout_capture::finish()
{
    restore();
    return bytes_;
}
