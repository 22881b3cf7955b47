#ifndef TESTS_SUPPORT_RECORDED_WRITER_H
#define TESTS_SUPPORT_RECORDED_WRITER_H

// Writes 1 KiB to standard output.
void write_kilobyte();

// Calls write_kilobyte without end.
[[noreturn]] void write_forever();

#endif
