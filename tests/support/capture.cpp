#include "capture.h"

#include "files.h"

#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const int stdout_fd = 1;

#ifdef _WIN32
int duplicate(int fd) { return _dup(fd); }
int duplicate_onto(int fd, int onto) { return _dup2(fd, onto); }
int close_fd(int fd) { return _close(fd); }
int fd_of(std::FILE *file) { return _fileno(file); }
#else
int duplicate(int fd) { return dup(fd); }
int duplicate_onto(int fd, int onto) { return dup2(fd, onto); }
int close_fd(int fd) { return close(fd); }
int fd_of(std::FILE *file) { return fileno(file); }
#endif

} // namespace

stdout_capture::stdout_capture()
    : path_(temporary_path("capture")), file_(std::fopen(path_.c_str(), "w+b")), saved_fd_(-1)
{
    if (file_ == nullptr)
        throw std::runtime_error("cannot create " + path_);
    std::fflush(stdout);
    saved_fd_ = duplicate(stdout_fd);
    if (saved_fd_ < 0 || duplicate_onto(fd_of(file_), stdout_fd) < 0) {
        restore();
        std::fclose(file_);
        std::remove(path_.c_str());
        throw std::runtime_error("cannot redirect standard output");
    }
}

stdout_capture::~stdout_capture()
{
    restore();
    std::fclose(file_);
    std::remove(path_.c_str());
}

void stdout_capture::restore()
{
    if (saved_fd_ < 0)
        return;
    std::fflush(stdout);
    duplicate_onto(saved_fd_, stdout_fd);
    close_fd(saved_fd_);
    saved_fd_ = -1;
}

std::string stdout_capture::finish()
{
    restore();
    std::string bytes;
    std::rewind(file_);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
        bytes.append(buffer, n);
    return bytes;
}
