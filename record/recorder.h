#ifndef RECORD_RECORDER_H
#define RECORD_RECORDER_H

#include "record/recording.h"

#include <cstddef>
#include <string>
#include <vector>

// The recorder of a run of the project's own code. Whatever links it has the
// malloc and free calls of its objects sent through it
// (-Wl,--wrap=malloc,--wrap=free, and --wrap=longjmp), and the modules it
// records are compiled with -finstrument-functions, so that every call and
// return of their functions comes through it too. Between record_begin and
// record_end it writes, in order: each call and return of a function the
// program names, each allocation made directly by one of them (a node, a
// stack cell or a list item, by the function that made it), each release
// of such a block, each longjmp, the new bytes of every live block and of
// every watched global after each change, and how much standard output had
// received by each event. Standard output goes into a scratch file
// meanwhile, so the bytes fall between the events exactly as the code wrote
// them. The blocks come from the C library's malloc, or from a fresh heap
// of the recorder's own (record_heap, below). The format is in
// record/recording.h.

// A function whose calls are recorded; a malloc made while it is the
// innermost of them makes a block of kind allocates (record_none: not one of
// the modules' blocks, such as a C library buffer).
struct record_function {
    const char *name;
    const void *address;
    record_kind allocates;
};

// A global whose bytes are recorded as they change, such as a root pointer.
struct record_root {
    const char *name;
    const void *address;
    std::size_t size;
};

struct record_program {
    const char *name;
    const record_function *functions;
    std::size_t function_count;
    const record_root *roots;
    std::size_t root_count;
};

// Where the recorded code's blocks come from. heap_of_the_c_library: the C
// library's malloc, as in the program's own run, so the blocks lie where the
// program's lie. heap_fresh: a heap of the recorder's own that is empty at
// every record_begin, so that runs made in one process, one after another,
// each get the addresses of a run in a fresh heap: laid out as a simple
// malloc lays out a fresh heap (dlmalloc's layout, which glibc's keeps):
// each block's chunk, a header of one size_t with it, rounded up to a
// multiple of two size_t and at least four, the blocks one after another
// from an address that is a multiple of two size_t; a block released is
// taken again by the next allocation of a chunk of its size, the latest
// released first. On x86-64 the nodes of a tree lie at +0x0, +0x20,
// +0x40, ...; where a pointer has 4 bytes, at +0x0, +0x10, +0x20, ...
enum record_heap { heap_of_the_c_library, heap_fresh };

// Starts recording the program described by recorded, its blocks from heap:
// refuses its at-th allocation of kind kind (at 0: none). Returns false,
// recording nothing, when standard output cannot be redirected.
bool record_begin(const record_program &recorded, record_kind kind, long at, record_heap heap);

// Has the next recording made with heap_fresh fill the n-th block it gives
// the recorded code with (*first)[n]'s bytes before the code gets it (its
// first record_block_bytes): what a recorded run's block held at its first
// store (first_stores in record/recording.h), so that a replay of that run
// leaves in its blocks what the code does not store there (a block's
// padding, chainsplice's item->link until zarad_rek sets it) as the
// recorded run's malloc left it. nullptr: none, as record_end (or a
// record_begin that fails) leaves it.
void record_prefill(const std::vector<block_bytes> *first);

// Ends the recording with the exit status, puts standard output back and
// returns the recording's bytes; *output gets what the code wrote.
std::string record_end(int status, std::string *output);

// How many allocations of kind the code tried since record_begin (the
// refused one among them), by the end of the recording.
long record_allocations(record_kind kind);

// Runs program_main under the recorder as a recorded build's main: the
// environment's RECORDING names the file that receives the recording, and
// RECORDING_REFUSE=KIND:N (KIND node, cell or item) refuses the N-th
// allocation of that kind. Standard output and the returned exit status are
// the program's; 2 after a line on standard error when RECORDING names no
// file, RECORDING_REFUSE is not one of those, or the recording cannot be
// made or written. A RECORDING_REFUSE past the run's last allocation of
// its kind refuses nothing: a line on standard error says so after the run,
// whose output and status stay the program's. The lines quote the
// variables as every message quotes input (record/quoted.h).
int run_recorded(const record_program &recorded, int (*program_main)(int, char **), int argc,
                 char **argv);

#endif
