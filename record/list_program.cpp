// What the recorder records of the list's module: its functions, the ones
// that allocate, and the head L. The program's name is the build's
// (RECORDED_PROGRAM_NAME).

#include "record/recorder.h"
#include "sorted_list/chain_main.h"

#include <iterator>

extern list_item *L;

namespace {

template <class F> const void *address(F *function)
{
    return reinterpret_cast<const void *>(function);
}

const record_function functions[] = {
    {"zarad", address(&zarad), record_item}, // the splice build allocates here
    {"create_item", address(&create_item), record_item},
    {"zarad_rek2", address(&zarad_rek2), record_none},
    {"zarad_rek", address(&zarad_rek), record_none},
    {"freeList", address(&freeList), record_none},
    {"vypis", address(&vypis), record_none},
};

// The root is a pointer: its own bytes are what is recorded.
const record_root roots[] = {
    {"L", static_cast<const void *>(&L), sizeof L}}; // NOLINT(bugprone-sizeof-expression)

} // namespace

extern const record_program recorded_program = {RECORDED_PROGRAM_NAME, functions,
                                                std::size(functions), roots, std::size(roots)};
