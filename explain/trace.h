#ifndef EXPLAIN_TRACE_H
#define EXPLAIN_TRACE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A recording of the project's own code as it runs. Whatever links the
// recorder has the malloc and free calls of its own object files sent
// through it (-Wl,--wrap=malloc,--wrap=free), the tree's and the list's
// modules among them. Between trace_start and trace_stop it records, in
// order, every allocation (its size, its address, whether it was refused)
// and every release, and how many bytes standard output had received by
// then: standard output goes unbuffered into a file meanwhile, so the lines
// fall between the events exactly as the code wrote them. At every event it
// also copies the live blocks of one size (the cells of a stack, say) out of
// the heap, as they are at that moment. Code that writes more than 8 MiB
// meanwhile does not end: the recording then ends the process, status 1.

struct traced_block {
    std::uintptr_t address;
    std::vector<unsigned char> bytes;
};

struct trace_event {
    enum kind_t { allocation, refusal, release } kind;
    std::uintptr_t address;              // the block; 0 for a refusal
    std::size_t size;                    // requested; for a release, as it was allocated
    std::size_t written;                 // bytes on standard output before the event
    std::vector<unsigned char> released; // a released block's bytes, just before its free
    std::vector<traced_block> watched;   // the live watched blocks but this event's own
};

struct trace {
    std::vector<trace_event> events; // empty when the recording overflowed its tables
    std::vector<traced_block> live;  // the blocks still live at the stop, as they are then
    std::string output;              // what the code wrote to standard output
};

// Starts a recording: refuses the refuse_at-th allocation from now on (0:
// none), and copies the live blocks of watch_size bytes at every event (0:
// none). Returns false, recording nothing, when standard output cannot be
// redirected.
bool trace_start(long refuse_at, std::size_t watch_size);

// Ends the recording, puts standard output back and returns what was
// recorded.
trace trace_stop();

// The field of type T at offset at of a copied block (zero past its end).
template <class T> T trace_field(const std::vector<unsigned char> &bytes, std::size_t at)
{
    T value{};
    if (at + sizeof value <= bytes.size())
        std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The blocks of a singly linked chain (a stack's cells, a list's items), each
// with a pointer to the next at offset link: their indexes in blocks in chain
// order, from the one no other links to.
std::vector<std::size_t> trace_chain(const std::vector<traced_block> &blocks, std::size_t link);

#endif
