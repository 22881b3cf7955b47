#ifndef TESTS_SUPPORT_CAPTURE_H
#define TESTS_SUPPORT_CAPTURE_H

#include <cstddef>
#include <string>
#include <thread>
#include <utility>

// The most that code under test may write to a capture: the listings write a
// few KB, so more is a walk that does not end. The capture then ends this
// process at once with a message on standard error, as the code under test
// would never return.
constexpr std::size_t capture_limit = std::size_t{1} << 20;

// Points file descriptor 1 at a pipe, read by a thread of its own into
// memory, until finish() hands back what came through it. Nothing is
// written to disk.
class stdout_capture {
public:
    stdout_capture();
    ~stdout_capture();
    stdout_capture(const stdout_capture &) = delete;
    stdout_capture &operator=(const stdout_capture &) = delete;

    // Restores standard output and returns every byte written meanwhile.
    std::string finish();

private:
    void restore();

    std::string bytes_;
    std::thread reader_;
    int saved_fd_;
};

// Runs body and returns the bytes it wrote to standard output.
template <class Body> std::string capture_stdout(Body &&body)
{
    stdout_capture capture;
    std::forward<Body>(body)();
    return capture.finish();
}

#endif
