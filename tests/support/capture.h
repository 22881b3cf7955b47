#ifndef TESTS_SUPPORT_CAPTURE_H
#define TESTS_SUPPORT_CAPTURE_H

#include <cstdio>
#include <string>
#include <utility>

// Points file descriptor 1 at a new temporary file until finish() reads it
// back; the file is removed when the capture ends.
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

    std::string path_;
    std::FILE *file_;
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
