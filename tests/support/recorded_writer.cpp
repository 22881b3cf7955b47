// Code for the recorder's tests, compiled to be recorded: a line writer and
// a loop that calls it without end, allocating nothing.

#include "support/recorded_writer.h"

#include <cstdio>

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
