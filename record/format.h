#ifndef RECORD_FORMAT_H
#define RECORD_FORMAT_H

#include <cstddef>

// The bytes of a recording, as the recorder (record/recorder.cpp) writes them
// and the reader (record/recording.cpp) reads them: the magic, then records
// of a tag byte and its fields. Numbers are unsigned, least significant byte
// first; a name is a 2-byte length and its bytes. The header (P, N, G) comes
// first, then the events, then E and W, and nothing after W.
//
//   tag  fields                        what
//   P    name                          the program
//   N    kind:1 name                   a recorded function, the kind it allocates
//   G    name addr:8 size:2            a watched global
//   C    fn:2 site:8                   a call of function fn (its N's index) from
//                                      site: the call's address in the recorded
//                                      program's file, 0 where it is not known
//   R    fn:2                          its return
//   A    kind:1 addr:8 size:4          an allocation of one of the modules' blocks
//   X    kind:1 size:4                 a refused one
//   D    addr:8                        a release of such a block
//   J                                  a longjmp
//   M    addr:8 n:2 bytes              a block's or global's bytes from then on
//   O    written:8                     standard output's bytes so far
//   E    status:4                      main returned (status as a signed int)
//   W    n:4 bytes                     the whole standard output
//   Z                                  the recording overflowed its buffer

// The magic names the format's version: this one, LSREC2, and LSREC1,
// still read, whose C record has no site.
constexpr char record_magic[] = "LSREC2\n"; // and its terminating zero: 8 bytes
constexpr char record_magic_v1[] = "LSREC1\n";
constexpr std::size_t record_magic_size = sizeof record_magic;

enum record_tag : char {
    tag_program = 'P',
    tag_function = 'N',
    tag_global = 'G',
    tag_call = 'C',
    tag_return = 'R',
    tag_allocation = 'A',
    tag_refusal = 'X',
    tag_release = 'D',
    tag_jump = 'J',
    tag_bytes = 'M',
    tag_written = 'O',
    tag_end = 'E',
    tag_output = 'W',
    tag_overflow = 'Z',
};

// The widths of the fields, in bytes.
constexpr int width_name_length = 2;
constexpr int width_kind = 1;
constexpr int width_address = 8;
constexpr int width_global_size = 2;
constexpr int width_function = 2;
constexpr int width_site = 8;
constexpr int width_block_size = 4;
constexpr int width_bytes_length = 2;
constexpr int width_written = 8;
constexpr int width_status = 4;
constexpr int width_output_length = 4;

// The most of a block's bytes an M record holds: the modules' blocks are
// smaller.
constexpr std::size_t record_block_bytes = 32;

// How many of count running frames, innermost last, are left when function
// returns. A longjmp leaves the frames it jumped over: they end with the
// first return of a function below them, so the return ends every frame
// above the innermost of function's, and that one; none is left when
// function is not running.
template <class Frame>
std::size_t frames_after_return(const Frame *frames, std::size_t count, int function)
{
    while (count > 0 && static_cast<int>(frames[count - 1]) != function)
        --count;
    return count > 0 ? count - 1 : 0;
}

#endif
