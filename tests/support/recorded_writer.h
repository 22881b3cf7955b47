#ifndef TESTS_SUPPORT_RECORDED_WRITER_H
#define TESTS_SUPPORT_RECORDED_WRITER_H

#include <cstddef>

// Writes 1 KiB to standard output.
void write_kilobyte();

// Calls write_kilobyte without end.
[[noreturn]] void write_forever();

// std::malloc(size), and std::free(block): a block made and released by
// recorded code.
void *make_block(std::size_t size);
void drop_block(void *block);

#endif
