#include "explain/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

// The linker resolves __real_* to the C library and redirects the calls of
// the objects linked with the recorder to __wrap_*. Inside them nothing may
// allocate, so the recording goes into fixed tables first.
extern "C" void *__real_malloc(std::size_t size); // NOLINT(bugprone-reserved-identifier)
extern "C" void __real_free(void *block);         // NOLINT(bugprone-reserved-identifier)

namespace {

constexpr std::size_t block_bytes = 32; // the most copied of a block
constexpr std::size_t max_live = 4096;
constexpr std::size_t max_events = 8192;
constexpr std::size_t max_watched = 1 << 17;
// The most the recorded code may write: a listing of the most keys is a few
// KB, so more is a walk that does not end, and the recording ends the process
// rather than fill the disk.
constexpr long long max_written = 8LL << 20;

struct copy {
    std::uintptr_t address;
    std::size_t size;
    unsigned char bytes[block_bytes];
};

struct live_block {
    const void *block;
    std::uintptr_t address;
    std::size_t size;
};

struct event {
    trace_event::kind_t kind;
    copy block; // the block; for a release, its bytes before the free
    std::size_t written;
    std::size_t watched_begin; // into watched_copies
    std::size_t watched_end;
};

bool recording;
bool overflowed;
long attempts;
long refuse_at_attempt;
std::size_t watch_bytes;
int saved_stdout = -1;
std::FILE *output_file;

live_block live[max_live];
std::size_t live_count;
event events[max_events];
std::size_t event_count;
copy watched_copies[max_watched];
std::size_t watched_count;

#ifdef _WIN32
// msvcrt's tmpfile makes its file in the root of the drive, where a user may
// not write: this one is in the user's temporary folder, and goes on close.
std::FILE *scratch_file()
{
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"trc", 0, name) == 0)
        return nullptr;
    return _wfopen(name, L"w+bD");
}
long long position(int fd) { return _lseeki64(fd, 0, SEEK_CUR); }
int duplicate(int fd) { return _dup(fd); }
int duplicate_onto(int fd, int onto) { return _dup2(fd, onto); }
void close_fd(int fd) { _close(fd); }
int fd_of(std::FILE *file) { return _fileno(file); }
#else
std::FILE *scratch_file() { return std::tmpfile(); }
long long position(int fd) { return static_cast<long long>(lseek(fd, 0, SEEK_CUR)); }
int duplicate(int fd) { return dup(fd); }
int duplicate_onto(int fd, int onto) { return dup2(fd, onto); }
void close_fd(int fd) { close(fd); }
int fd_of(std::FILE *file) { return fileno(file); }
#endif

copy copy_of(const void *block, std::size_t size)
{
    copy c{reinterpret_cast<std::uintptr_t>(block), size, {}};
    if (block != nullptr)
        std::memcpy(c.bytes, block, size < block_bytes ? size : block_bytes);
    return c;
}

// Records an event with what standard output has received and the watched
// blocks as they are, but the one the event is about.
void record(trace_event::kind_t kind, copy block)
{
    std::fflush(stdout);
    const long long written = position(1);
    if (written > max_written) {
        std::fprintf(stderr, "the recorded code wrote more than %lld bytes and goes on: stopped\n",
                     max_written);
        std::_Exit(1);
    }
    if (event_count == max_events) {
        overflowed = true;
        return;
    }
    event &e = events[event_count++];
    e = {kind, block, written < 0 ? 0 : static_cast<std::size_t>(written), watched_count,
         watched_count};
    if (watch_bytes == 0)
        return;
    for (std::size_t i = 0; i < live_count; ++i) {
        if (live[i].size != watch_bytes || live[i].address == block.address)
            continue;
        if (watched_count == max_watched) {
            overflowed = true;
            break;
        }
        watched_copies[watched_count++] = copy_of(live[i].block, live[i].size);
    }
    e.watched_end = watched_count;
}

std::size_t live_index(std::uintptr_t address)
{
    for (std::size_t i = 0; i < live_count; ++i)
        if (live[i].address == address)
            return i;
    return live_count;
}

std::vector<unsigned char> bytes_of(const copy &c)
{
    const std::size_t n = c.size < block_bytes ? c.size : block_bytes;
    return std::vector<unsigned char>(c.bytes, c.bytes + n);
}

} // namespace

extern "C" void *__wrap_malloc(std::size_t size) // NOLINT(bugprone-reserved-identifier)
{
    if (!recording)
        return __real_malloc(size);
    if (++attempts == refuse_at_attempt) {
        record(trace_event::refusal, {0, size, {}});
        return nullptr;
    }
    void *block = __real_malloc(size);
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    if (block == nullptr) {
        record(trace_event::refusal, {0, size, {}});
        return block;
    }
    record(trace_event::allocation, {address, size, {}});
    if (live_count < max_live)
        live[live_count++] = {block, address, size};
    else
        overflowed = true;
    return block;
}

extern "C" void __wrap_free(void *block) // NOLINT(bugprone-reserved-identifier)
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const std::size_t i = live_index(address);
    if (recording && block != nullptr && i < live_count) {
        record(trace_event::release, copy_of(block, live[i].size));
        live[i] = live[--live_count];
    }
    __real_free(block);
}

bool trace_start(long refuse_at, std::size_t watch_size)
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
    attempts = 0;
    refuse_at_attempt = refuse_at;
    watch_bytes = watch_size;
    live_count = event_count = watched_count = 0;
    overflowed = false;
    recording = true;
    return true;
}

trace trace_stop()
{
    recording = false;
    std::fflush(stdout);
    duplicate_onto(saved_stdout, 1);
    close_fd(saved_stdout);
    saved_stdout = -1;

    trace t;
    std::rewind(output_file);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, output_file)) > 0)
        t.output.append(buffer, n);
    std::fclose(output_file);
    for (std::size_t i = 0; i < event_count; ++i) {
        const event &e = events[i];
        trace_event out{e.kind, e.block.address, e.block.size, e.written, {}, {}};
        if (e.kind == trace_event::release)
            out.released = bytes_of(e.block);
        for (std::size_t w = e.watched_begin; w < e.watched_end; ++w)
            out.watched.push_back({watched_copies[w].address, bytes_of(watched_copies[w])});
        t.events.push_back(out);
    }
    for (std::size_t i = 0; i < live_count; ++i)
        t.live.push_back({live[i].address, bytes_of(copy_of(live[i].block, live[i].size))});
    if (overflowed)
        t.events.clear();
    live_count = 0;
    return t;
}

std::vector<std::size_t> trace_chain(const std::vector<traced_block> &blocks, std::size_t link)
{
    std::vector<std::uintptr_t> next;
    next.reserve(blocks.size());
    for (const traced_block &b : blocks)
        next.push_back(trace_field<std::uintptr_t>(b.bytes, link));
    std::size_t at = blocks.size();
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (std::find(next.begin(), next.end(), blocks[i].address) == next.end())
            at = i;
    std::vector<std::size_t> chain;
    while (at < blocks.size() && chain.size() < blocks.size()) {
        chain.push_back(at);
        std::size_t following = blocks.size();
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].address == next[at])
                following = i;
        at = following;
    }
    return chain;
}
