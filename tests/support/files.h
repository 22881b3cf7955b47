#ifndef TESTS_SUPPORT_FILES_H
#define TESTS_SUPPORT_FILES_H

#include <cstddef>
#include <cstdio>
#include <string>

// Paths here are UTF-8 on every system: on Windows they are opened by their
// wide form, so that a temporary folder such as C:\users\Jiří\Temp works
// whatever the ANSI code page.

// A new file name in the system's temporary folder, unique to this process
// and call, so that tests running in parallel never share a file.
std::string temporary_path(const char *stem);

// std::fopen of a UTF-8 path.
std::FILE *open_file(const std::string &path, const char *mode);

// At most limit bytes of a file (its whole content when shorter), or "" when
// it cannot be read.
std::string read_file(const std::string &path, std::size_t limit = std::size_t{16} << 20);

// Writes bytes as the whole content of the file at path; false when it cannot.
bool write_file(const std::string &path, const std::string &bytes);

// A temporary path that is removed, with everything under it, when the
// scratch ends, on every path out of a test, a failed assertion included.
class scratch {
public:
    explicit scratch(const char *stem) : path_(temporary_path(stem)) {}
    ~scratch();
    scratch(const scratch &) = delete;
    scratch &operator=(const scratch &) = delete;

    const std::string &path() const { return path_; }

private:
    std::string path_;
};

#endif
