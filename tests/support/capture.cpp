#include "capture.h"

#include <stdexcept>
#include <unistd.h>

stdout_capture::stdout_capture() : file_(std::tmpfile()), saved_fd_(-1)
{
    if (file_ == nullptr)
        throw std::runtime_error("tmpfile failed");
    std::fflush(stdout);
    saved_fd_ = dup(STDOUT_FILENO);
    if (saved_fd_ < 0 || dup2(fileno(file_), STDOUT_FILENO) < 0)
        throw std::runtime_error("cannot redirect standard output");
}

stdout_capture::~stdout_capture()
{
    if (saved_fd_ >= 0) {
        std::fflush(stdout);
        dup2(saved_fd_, STDOUT_FILENO);
        close(saved_fd_);
    }
    std::fclose(file_);
}

std::string stdout_capture::finish()
{
    std::fflush(stdout);
    dup2(saved_fd_, STDOUT_FILENO);
    close(saved_fd_);
    saved_fd_ = -1;

    std::string bytes;
    std::rewind(file_);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
        bytes.append(buffer, n);
    return bytes;
}
