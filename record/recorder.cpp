#include "record/recorder.h"

#include "record/format.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

// The fresh heap's free bytes are poisoned under AddressSanitizer, as
// malloc's are; elsewhere the header defines these to nothing, or is absent.
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#elif defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#ifdef __linux__
#include <dlfcn.h>
#endif
#endif

// The linker resolves __real_* to the C library and redirects the calls of
// the objects linked with the recorder to __wrap_*. Inside them nothing may
// allocate, so the recording goes into a fixed buffer.
extern "C" void *__real_malloc(std::size_t size); // NOLINT(bugprone-reserved-identifier)
extern "C" void __real_free(void *block);         // NOLINT(bugprone-reserved-identifier)
extern "C" [[noreturn]] void
__real_longjmp(std::jmp_buf env, // NOLINT(bugprone-reserved-identifier)
               int value);

namespace {

constexpr std::size_t max_live = 4096;
constexpr std::size_t max_roots = 4;
constexpr std::size_t max_frames = 1 << 14;
constexpr std::size_t buffer_bytes = std::size_t{1} << 24;
// The most the recorded code may write: a run of the most keys writes a few
// KB, so more is code that does not end, and the recorder ends the process
// rather than fill the disk. Every call of a module's function checks it.
constexpr long long max_written = 8LL << 20;

struct watched {
    const void *block;
    std::size_t size;
    record_kind kind;
    bool known; // bytes holds what was last recorded
    unsigned char bytes[record_block_bytes];
};

bool recording_now;
bool in_hook; // the recorder's own calls of the C library pass through
bool overflowed;
const record_program *program;
record_kind refuse_kind;
long refuse_at;
long allocations[4]; // by kind
long long written;
watched live[max_live];
std::size_t live_count;
watched roots[max_roots];
std::size_t root_count;
int frames[max_frames]; // the recorded functions now running, innermost last
std::size_t frame_count;

unsigned char buffer[buffer_bytes];
std::size_t used;

// The fresh heap (record_heap in recorder.h): the modules' blocks of a run
// recorded with heap_fresh. A block lies at arena + its offset, the chunks
// one after another from the first block's; a released chunk waits in
// released, the latest last, for an allocation of its size.
constexpr std::size_t word = sizeof(std::size_t);
constexpr std::size_t arena_bytes = std::size_t{1} << 20;
constexpr std::size_t first_block = 2 * word; // room for its header
struct chunk {
    std::size_t at; // the block's offset in the arena
    std::size_t size;
};
bool from_arena;
alignas(2 * word) unsigned char arena[arena_bytes];
std::size_t arena_top = first_block; // where the next new block goes
chunk released[max_live];
std::size_t released_count;
// What the fresh heap's blocks hold when the code gets them (record_prefill),
// and how many it has given.
const std::vector<block_bytes> *prefill_from;
std::size_t prefilled;

// Where the recorded code is loaded, so that a call's site is an address of
// the program's file, as addr2line reads it; 0 where it is not known.
std::uintptr_t load_base;

void find_load_base(const void *code)
{
    load_base = 0;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    Dl_info info;
    if (code != nullptr && dladdr(code, &info) != 0)
        load_base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
#else
    (void)code;
#endif
}

// The address within the call instruction whose return address is
// call_site, one byte back, in the program's file; 0 where it is not known.
std::uint64_t site_of(const void *call_site)
{
    const auto address = reinterpret_cast<std::uintptr_t>(call_site);
    if (load_base == 0 || address <= load_base)
        return 0;
    return static_cast<std::uint64_t>(address - load_base - 1);
}

// Standard output is captured while the code is recorded: capture_begin
// diverts it, captured tells how many bytes it has received so far, and
// capture_end puts it back and returns them.
#ifdef __EMSCRIPTEN__
// In the browser every byte written to standard output reaches the page's
// script (Module.written, kept by the module's prelude, pages/live): the
// capture is the bytes that arrive after its start, taken back out when it
// ends.
double capture_start;

EM_JS(double, bytes_received, (), { return Module.written.length; });
EM_JS(void, take_bytes, (double from, unsigned char *to), {
    HEAPU8.set(Module.written.bytes.subarray(from, Module.written.length), to);
    Module.written.length = from;
});

bool capture_begin()
{
    std::fflush(stdout);
    capture_start = bytes_received();
    return true;
}
long long captured()
{
    std::fflush(stdout);
    return static_cast<long long>(bytes_received() - capture_start);
}
std::string capture_end()
{
    std::string text(static_cast<std::size_t>(captured()), '\0');
    take_bytes(capture_start, reinterpret_cast<unsigned char *>(text.data()));
    return text;
}
#else
int saved_stdout = -1;
std::FILE *output_file;

#ifdef _WIN32
// msvcrt's tmpfile makes its file in the root of the drive, where a user may
// not write: this one is in the user's temporary folder, and goes on close.
std::FILE *scratch_file()
{
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"rec", 0, name) == 0)
        return nullptr;
    return _wfopen(name, L"w+bD");
}
long long position(int fd) { return _lseeki64(fd, 0, SEEK_CUR); }
int duplicate(int fd) { return _dup(fd); }
int duplicate_onto(int fd, int onto) { return _dup2(fd, onto); }
void close_fd(int fd) { _close(fd); }
int fd_of(std::FILE *file) { return _fileno(file); }
// The scratch file is binary; standard output ends lines as text, "\r\n".
void as_text(int fd) { _setmode(fd, _O_TEXT); }
#else
std::FILE *scratch_file() { return std::tmpfile(); }
long long position(int fd) { return static_cast<long long>(lseek(fd, 0, SEEK_CUR)); }
int duplicate(int fd) { return dup(fd); }
int duplicate_onto(int fd, int onto) { return dup2(fd, onto); }
void close_fd(int fd) { close(fd); }
int fd_of(std::FILE *file) { return fileno(file); }
void as_text(int /*fd*/) {}
#endif

bool capture_begin()
{
    std::fflush(stdout);
    output_file = scratch_file();
    saved_stdout = duplicate(1);
    if (output_file == nullptr || saved_stdout < 0 || duplicate_onto(fd_of(output_file), 1) < 0) {
        if (saved_stdout >= 0)
            close_fd(saved_stdout);
        if (output_file != nullptr)
            std::fclose(output_file);
        saved_stdout = -1;
        return false;
    }
    as_text(1);
    return true;
}
long long captured()
{
    std::fflush(stdout);
    return position(1);
}
std::string capture_end()
{
    std::fflush(stdout);
    duplicate_onto(saved_stdout, 1);
    close_fd(saved_stdout);
    saved_stdout = -1;
    std::string text;
    if (std::fseek(output_file, 0, SEEK_SET) == 0) {
        char chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, output_file)) > 0)
            text.append(chunk, n);
    }
    std::fclose(output_file);
    output_file = nullptr;
    return text;
}
#endif

void put(const void *bytes, std::size_t n)
{
    if (overflowed || n > buffer_bytes - used) {
        overflowed = true;
        return;
    }
    std::memcpy(buffer + used, bytes, n);
    used += n;
}

// An unsigned number of n bytes, least significant first.
void put_number(std::uint64_t value, int n)
{
    unsigned char bytes[8];
    for (int i = 0; i < n; ++i, value >>= 8)
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
    put(bytes, static_cast<std::size_t>(n));
}

void put_tag(record_tag tag) { put_number(static_cast<unsigned char>(tag), 1); }

void put_text(const char *text)
{
    const std::size_t n = std::strlen(text);
    put_number(n, width_name_length);
    put(text, n);
}

std::uint64_t address_of(const void *block)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
}

// A watched block's bytes, when they changed since they were last recorded.
void store_if_changed(watched &w)
{
    const std::size_t n = w.size < record_block_bytes ? w.size : record_block_bytes;
    if (w.known && std::memcmp(w.bytes, w.block, n) == 0)
        return;
    std::memcpy(w.bytes, w.block, n);
    w.known = true;
    put_tag(tag_bytes);
    put_number(address_of(w.block), width_address);
    put_number(n, width_bytes_length);
    put(w.bytes, n);
}

// Before each event: what standard output has received, and every store
// into a watched global or a live block since the event before.
void settle()
{
    const long long now = captured();
    if (now > max_written) {
        std::fprintf(stderr, "the recorded code wrote more than %lld bytes and goes on: stopped\n",
                     max_written);
        std::_Exit(1);
    }
    if (now > written) {
        written = now;
        put_tag(tag_written);
        put_number(static_cast<std::uint64_t>(now), width_written);
    }
    for (std::size_t i = 0; i < root_count; ++i)
        store_if_changed(roots[i]);
    for (std::size_t i = 0; i < live_count; ++i)
        store_if_changed(live[i]);
}

int function_index(const void *address)
{
    for (std::size_t i = 0; i < program->function_count; ++i)
        if (program->functions[i].address == address)
            return static_cast<int>(i);
    return -1;
}

std::size_t live_index(const void *block)
{
    for (std::size_t i = 0; i < live_count; ++i)
        if (live[i].block == block)
            return i;
    return live_count;
}

record_kind kind_allocated_now()
{
    if (frame_count == 0 || frame_count > max_frames)
        return record_none;
    return program->functions[frames[frame_count - 1]].allocates;
}

// A block of size bytes takes a chunk of this size, its header with it.
std::size_t chunk_size(std::size_t size)
{
    const std::size_t chunk = (size + word + 2 * word - 1) / (2 * word) * (2 * word);
    return chunk < 4 * word ? 4 * word : chunk;
}

bool in_arena(const void *block)
{
    const auto *byte = static_cast<const unsigned char *>(block);
    return byte >= arena && byte < arena + arena_bytes;
}

// The arena holds nothing: no block made, none released. Under
// AddressSanitizer what holds no block may not be read or written.
void empty_arena()
{
    ASAN_UNPOISON_MEMORY_REGION(arena, arena_top);
    std::memset(arena, 0, arena_top);
    ASAN_POISON_MEMORY_REGION(arena, arena_bytes);
    arena_top = first_block;
    released_count = 0;
}

// A block of the arena, the chunk of its size released latest or else a new
// one; nullptr when the arena is full.
void *arena_block(std::size_t size)
{
    const std::size_t chunk = chunk_size(size);
    std::size_t at = arena_top;
    std::size_t i = released_count;
    while (i > 0 && chunk_size(released[i - 1].size) != chunk)
        --i;
    if (i > 0) {
        at = released[i - 1].at;
        std::memmove(released + i - 1, released + i, (released_count - i) * sizeof *released);
        --released_count;
    } else if (chunk <= arena_bytes - arena_top) {
        arena_top += chunk;
    } else {
        return nullptr;
    }
    ASAN_UNPOISON_MEMORY_REGION(arena + at, size);
    return arena + at;
}

void release_arena_block(const void *block, std::size_t size)
{
    const auto at = static_cast<std::size_t>(static_cast<const unsigned char *>(block) - arena);
    ASAN_POISON_MEMORY_REGION(arena + at, size);
    if (released_count < max_live) // else not taken again: the run overflows anyway
        released[released_count++] = {at, size};
}

} // namespace

#ifdef __EMSCRIPTEN__
// -finstrument-functions hands each hook its call site, which WebAssembly
// can tell only through Emscripten's offset converter; the hooks ignore it.
extern "C" void *emscripten_return_address(int /*level*/) { return nullptr; }
#endif

extern "C" void *__wrap_malloc(std::size_t size) // NOLINT(bugprone-reserved-identifier)
{
    if (!recording_now || in_hook)
        return __real_malloc(size);
    const record_kind kind = kind_allocated_now();
    if (kind == record_none)
        return __real_malloc(size);
    in_hook = true;
    settle();
    const long nth = ++allocations[kind];
    void *block = nullptr;
    if (kind != refuse_kind || nth != refuse_at)
        block = from_arena ? arena_block(size) : __real_malloc(size);
    if (block != nullptr && from_arena && prefill_from != nullptr &&
        prefilled < prefill_from->size()) {
        const block_bytes &first = (*prefill_from)[prefilled];
        std::memcpy(block, first.data, first.size() < size ? first.size() : size);
    }
    if (block != nullptr)
        ++prefilled;
    if (block == nullptr) {
        put_tag(tag_refusal);
        put_number(kind, width_kind);
        put_number(size, width_block_size);
    } else {
        put_tag(tag_allocation);
        put_number(kind, width_kind);
        put_number(address_of(block), width_address);
        put_number(size, width_block_size);
        if (live_count < max_live)
            live[live_count++] = {block, size, kind, false, {}};
        else
            overflowed = true;
    }
    in_hook = false;
    return block;
}

extern "C" void __wrap_free(void *block) // NOLINT(bugprone-reserved-identifier)
{
    std::size_t size = 0;
    bool known = false;
    if (recording_now && !in_hook && block != nullptr) {
        const std::size_t i = live_index(block);
        if (i < live_count) {
            in_hook = true;
            settle();
            put_tag(tag_release);
            put_number(address_of(block), width_address);
            size = live[i].size;
            known = true;
            live[i] = live[--live_count];
            in_hook = false;
        }
    }
    // A block of the fresh heap is not the C library's: released there, or
    // left to the arena's next start when it was not recorded.
    if (block != nullptr && in_arena(block)) {
        if (known)
            release_arena_block(block, size);
        return;
    }
    __real_free(block);
}

namespace {

void record_jump()
{
    if (recording_now && !in_hook) {
        in_hook = true;
        settle();
        put_tag(tag_jump);
        in_hook = false;
    }
}

} // namespace

extern "C" [[noreturn]] void
__wrap_longjmp(std::jmp_buf env, // NOLINT(bugprone-reserved-identifier)
               int value)
{
    record_jump();
    __real_longjmp(env, value);
}

#ifdef _WIN32
// MinGW-w64 calls longjmp through its import slot, __imp_longjmp, which
// --wrap=longjmp does not redirect: the slot's wrap is a slot of its own,
// pointing to the recorder's longjmp.
using jump_function = void (*)(std::jmp_buf, int);
extern "C" jump_function __real___imp_longjmp; // NOLINT(bugprone-reserved-identifier)

namespace {

[[noreturn]] void recorded_longjmp(std::jmp_buf env, int value)
{
    record_jump();
    __real___imp_longjmp(env, value);
    __builtin_unreachable();
}

} // namespace

extern "C" jump_function __wrap___imp_longjmp; // NOLINT(bugprone-reserved-identifier)
jump_function __wrap___imp_longjmp = recorded_longjmp;
#endif

#ifdef __EMSCRIPTEN__
// Emscripten compiles a call of longjmp into one of emscripten_longjmp.
extern "C" [[noreturn]] void
__real_emscripten_longjmp(std::uintptr_t env, // NOLINT(bugprone-reserved-identifier)
                          int value);
extern "C" [[noreturn]] void
__wrap_emscripten_longjmp(std::uintptr_t env, // NOLINT(bugprone-reserved-identifier)
                          int value)
{
    record_jump();
    __real_emscripten_longjmp(env, value);
}
#endif

namespace {

// Records a call (from call_site) or return of function when it is one the
// program names; returns its index, or -1 when nothing was recorded.
int record_call(record_tag tag, const void *function, const void *call_site)
{
    if (!recording_now || in_hook)
        return -1;
    const int index = function_index(function);
    if (index < 0)
        return -1;
    in_hook = true;
    settle();
    put_tag(tag);
    put_number(static_cast<std::uint64_t>(index), width_function);
    if (tag == tag_call)
        put_number(site_of(call_site), width_site);
    in_hook = false;
    return index;
}

} // namespace

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the compiler calls
extern "C" void __cyg_profile_func_enter(void *function, void *call_site)
{
    const int index = record_call(tag_call, function, call_site);
    if (index < 0)
        return;
    if (frame_count < max_frames)
        frames[frame_count] = index;
    ++frame_count;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the compiler calls
extern "C" void __cyg_profile_func_exit(void *function, void * /*call_site*/)
{
    const int index = record_call(tag_return, function, nullptr);
    if (index < 0)
        return;
    // Frames deeper than the array holds are not known: each return ends one.
    frame_count = frame_count > max_frames ? frame_count - 1
                                           : frames_after_return(frames, frame_count, index);
}

bool record_begin(const record_program &recorded, record_kind kind, long at, record_heap heap)
{
    if (!capture_begin()) {
        prefill_from = nullptr;
        return false;
    }
    program = &recorded;
    from_arena = heap == heap_fresh;
    if (from_arena)
        empty_arena();
    find_load_base(recorded.function_count > 0 ? recorded.functions[0].address : nullptr);
    refuse_kind = at > 0 ? kind : record_none;
    refuse_at = at;
    for (long &n : allocations)
        n = 0;
    prefilled = 0;
    written = 0;
    live_count = frame_count = used = 0;
    overflowed = false;
    put(record_magic, record_magic_size);
    put_tag(tag_program);
    put_text(recorded.name);
    for (std::size_t i = 0; i < recorded.function_count; ++i) {
        put_tag(tag_function);
        put_number(recorded.functions[i].allocates, width_kind);
        put_text(recorded.functions[i].name);
    }
    root_count = 0;
    for (std::size_t i = 0; i < recorded.root_count && i < max_roots; ++i) {
        const record_root &r = recorded.roots[i];
        roots[root_count++] = {r.address, r.size, record_none, false, {}};
        put_tag(tag_global);
        put_text(r.name);
        put_number(address_of(r.address), width_address);
        put_number(r.size, width_global_size);
    }
    in_hook = true;
    settle();
    in_hook = false;
    recording_now = true;
    return true;
}

void record_prefill(const std::vector<block_bytes> *first) { prefill_from = first; }

long record_allocations(record_kind kind)
{
    return kind > record_none && kind <= record_item ? allocations[kind] : 0;
}

std::string record_end(int status, std::string *output)
{
    in_hook = true;
    settle();
    put_tag(tag_end);
    put_number(static_cast<std::uint32_t>(status), width_status);
    recording_now = false;
    in_hook = false;
    prefill_from = nullptr;
    const std::string text = capture_end();
    put_tag(tag_output);
    put_number(text.size(), width_output_length);
    put(text.data(), text.size());
    if (overflowed) { // the reader refuses a recording without its end
        used = record_magic_size;
        overflowed = false;
        put_tag(tag_overflow);
    }
    if (output != nullptr)
        *output = text;
    live_count = 0;
    return std::string(reinterpret_cast<const char *>(buffer), used);
}
