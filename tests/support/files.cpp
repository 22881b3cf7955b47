/*
 * Names, opens, reads, writes and removes files by UTF-8 paths. On Windows native() supplies the
 * wide form, while elsewhere fopen gets the bytes as they are. A failed open or write is reported
 * by the return value.
 */
#include "files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

int process_id()
{
#ifdef _WIN32
    return _getpid();
#else
    return getpid();
#endif
}

std::filesystem::path native(const std::string &path) { return std::filesystem::u8path(path); }

} // namespace

std::string temporary_path(const char *stem)
{
    static int serial;
    // Gives a name such as out.4711.3; no file is created yet.
    const std::string name =
        std::string(stem) + "." + std::to_string(process_id()) + "." + std::to_string(++serial);
    return (std::filesystem::temp_directory_path() / name).u8string();
}

std::FILE *open_file(const std::string &path, const char *mode)
{
#ifdef _WIN32
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(native(path).c_str(), wide_mode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

std::string read_file(const std::string &path, std::size_t limit)
{
    std::string bytes;
    std::FILE *file = open_file(path, "rb");
    if (file == nullptr)
        return bytes;
    char buffer[4096];
    std::size_t n = sizeof buffer;
    while (n == sizeof buffer && bytes.size() < limit) { // a short read is the end or an error
        n = std::fread(buffer, 1, sizeof buffer, file);
        // Cuts the last block at the limit: with 5000 of 9000 bytes wanted, the second read adds
        // 904.
        bytes.append(buffer, std::min(n, limit - bytes.size()));
    }
    std::fclose(file);
    return bytes;
}

bool write_file(const std::string &path, const std::string &bytes)
{
    std::FILE *file = open_file(path, "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closes the file even after a short write, and counts a failed close, where buffered bytes
    // may be lost.
    return std::fclose(file) == 0 && written;
}

scratch::~scratch()
{
    // With an error_code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(native(path_), ignored);
}
