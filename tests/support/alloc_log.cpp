// An allocation logger for a program that is not built for it: loaded with
// LD_PRELOAD (glibc), it appends a line for every malloc, calloc, realloc
// and free of the whole process to the file ALLOC_LOG names:
//   m SIZE ADDRESS / c SIZE ADDRESS / r SIZE ADDRESS OLD / f ADDRESS
// It allocates nothing itself and hands every call to glibc's own allocator.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// glibc's own allocator, under the names it exports for this.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
extern "C" void *__libc_realloc(void *block, std::size_t size);
extern "C" void __libc_free(void *block);
// NOLINTEND(bugprone-reserved-identifier)

namespace {

int log_fd = -2; // -2: not opened yet, -1: no log

void note(char what, std::size_t size, const void *block, const void *old)
{
    if (log_fd == -2) {
        const char *path = std::getenv("ALLOC_LOG");
        log_fd = path != nullptr ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0600) : -1;
    }
    if (log_fd < 0)
        return;
    char line[96];
    int n = 0;
    if (what == 'f')
        n = std::snprintf(line, sizeof line, "f %p\n", block);
    else if (what == 'r')
        n = std::snprintf(line, sizeof line, "r %zu %p %p\n", size, block, old);
    else
        n = std::snprintf(line, sizeof line, "%c %zu %p\n", what, size, block);
    if (n > 0 && write(log_fd, line, static_cast<std::size_t>(n)) < 0)
        log_fd = -1;
}

} // namespace

// The C library's own declarations name the parameters otherwise.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" void *malloc(std::size_t size)
{
    void *block = __libc_malloc(size);
    note('m', size, block, nullptr);
    return block;
}

extern "C" void *calloc(std::size_t count, std::size_t size)
{
    void *block = __libc_calloc(count, size);
    note('c', count * size, block, nullptr);
    return block;
}

extern "C" void *realloc(void *old, std::size_t size)
{
    void *block = __libc_realloc(old, size);
    note('r', size, block, old);
    return block;
}

extern "C" void free(void *block)
{
    if (block != nullptr)
        note('f', 0, block, nullptr);
    __libc_free(block);
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
