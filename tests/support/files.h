#ifndef TESTS_SUPPORT_FILES_H
#define TESTS_SUPPORT_FILES_H

#include <string>

// A new file name in the system's temporary folder, unique to this process
// and call, so that tests running in parallel never share a file.
std::string temporary_path(const char *stem);

// The whole content of a file, or "" when it cannot be read.
std::string read_file(const std::string &path);

// Writes bytes as the whole content of the file at path; false when it cannot.
bool write_file(const std::string &path, const std::string &bytes);

#endif
