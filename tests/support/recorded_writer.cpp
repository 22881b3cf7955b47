// Code for the recorder's tests, compiled to be recorded: a line writer, a
// loop that calls it without end, and a block's malloc and free.

#include "support/recorded_writer.h"

#include <cstdio>
#include <cstdlib>

void write_kilobyte()
{
    static const char line[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde\n";
    for (int i = 0; i < 16; ++i)
        std::fputs(line, stdout);
}

void write_forever()
{
    for (;;)
        write_kilobyte();
}

void *make_block(std::size_t size) { return std::malloc(size); }

void drop_block(void *block) { std::free(block); }
