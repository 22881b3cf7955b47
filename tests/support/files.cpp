#include "files.h"

#include <cstdio>
#include <filesystem>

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

} // namespace

std::string temporary_path(const char *stem)
{
    static int serial;
    const std::string name =
        std::string(stem) + "." + std::to_string(process_id()) + "." + std::to_string(++serial);
    return (std::filesystem::temp_directory_path() / name).string();
}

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

bool write_file(const std::string &path, const std::string &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
