// libFuzzer over the page tools as a user runs them on recordings: the
// reader, the check that a recording is a run of the programs' code, and the
// steps made of it, all through the tools' own main with --json. A tool
// ends in 0, 1 or 2, and a recording it accepts must give the steps of the
// run it claims to be: the trace the tool writes of it is the trace of the
// replay, the programs' code run here over the keys they draw with the
// recording's refusal, its blocks filled as the recording's were before
// the code stored into them and moved to where the recording has them
// (allocation by allocation). Anything else aborts. An input is
// a tool's choice and its recordings:
//   byte 0 even: tree_page; the rest is one recording
//   byte 0 odd:  list_page; bytes 1-4 the length n of the first recording
//                (least significant first), then it, then the second
// make_corpus.py makes such inputs of the recorded builds' real runs.

#include "explain/walk.h"
#include "record/format.h"
#include "record/recorder.h"
#include "record/recording.h"
#include "sorted_list/strategies.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int tree_page_main(int argc, char **argv);
int list_page_main(int argc, char **argv);

extern const record_program recorded_program_place;
extern const record_program recorded_program_splice;
extern list_item *L;

namespace {

std::string folder;

bool write_bytes(const std::string &path, const std::uint8_t *data, std::size_t size)
{
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}

int run(int (*tool_main)(int, char **), std::vector<std::string> arguments)
{
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return tool_main(static_cast<int>(arguments.size()), argv.data());
}

// A tool's run with its standard output kept: its status, and *out what
// it wrote.
int run_kept(int (*tool_main)(int, char **), const std::vector<std::string> &arguments,
             std::string *out)
{
    const std::string kept = folder + "/out";
    std::fflush(stdout);
    const int saved = dup(1);
    const int fd = open(kept.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || fd < 0 || dup2(fd, 1) < 0)
        std::abort();
    close(fd);
    const int status = run(tool_main, arguments);
    std::fflush(stdout);
    if (dup2(saved, 1) < 0)
        std::abort();
    close(saved);
    out->clear();
    if (std::FILE *in = std::fopen(kept.c_str(), "rb")) {
        char chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
            out->append(chunk, n);
        std::fclose(in);
    }
    return status;
}

std::uint64_t number_at(const std::string &bytes, std::size_t at, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

void put_number(std::string &bytes, std::size_t at, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i, value >>= 8)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
}

// The length of the fields of the record whose tag stands at at, in a
// recording of the format's second version that the reader took whole.
std::size_t fields_length(const std::string &bytes, std::size_t at)
{
    std::size_t fields = 0;
    const auto tag = static_cast<record_tag>(bytes[at]);
    return record_fields_length(bytes, at + 1, tag, true, fields) ? fields : 0;
}

// The addresses a recording gives its globals and its blocks, in order.
struct places {
    std::vector<std::uint64_t> globals;
    std::vector<std::uint64_t> blocks; // by allocation
};

places places_of(const recording &r)
{
    places p;
    for (const recorded_root &root : r.roots)
        p.globals.push_back(root.address);
    for (const recorded_event &e : r.events)
        if (e.kind == recorded_event::allocation)
            p.blocks.push_back(e.address);
    return p;
}

// The bytes of made, a recording this process made, with its globals and
// blocks moved to where to has them: every address of a record and every
// pointer a block or global holds. Empty when made allocates more blocks.
std::string moved(const std::string &made, const places &to)
{
    std::string bytes = made;
    std::map<std::uint64_t, std::uint64_t> now; // made's live blocks and globals: where they go
    std::size_t globals = 0;
    std::size_t blocks = 0;
    const auto place = [&now](std::uint64_t address) {
        const auto found = now.find(address);
        return found == now.end() ? address : found->second;
    };
    for (std::size_t at = record_magic_size; at < bytes.size();) {
        const std::size_t f = at + 1;
        const std::size_t n = fields_length(bytes, at);
        switch (bytes[at]) {
        case tag_global: {
            const std::size_t a = f + width_name_length + number_at(bytes, f, width_name_length);
            if (globals == to.globals.size())
                return {};
            now[number_at(bytes, a, width_address)] = to.globals[globals];
            put_number(bytes, a, to.globals[globals++], width_address);
            break;
        }
        case tag_allocation:
            if (blocks == to.blocks.size())
                return {};
            now[number_at(bytes, f + width_kind, width_address)] = to.blocks[blocks];
            put_number(bytes, f + width_kind, to.blocks[blocks++], width_address);
            break;
        case tag_release: {
            const std::uint64_t address = number_at(bytes, f, width_address);
            put_number(bytes, f, place(address), width_address);
            now.erase(address);
            break;
        }
        case tag_bytes: {
            put_number(bytes, f, place(number_at(bytes, f, width_address)), width_address);
            const std::size_t from = f + width_address + width_bytes_length;
            for (std::size_t w = from; w + sizeof(std::uintptr_t) <= at + 1 + n;
                 w += sizeof(std::uintptr_t)) {
                std::uintptr_t pointer = 0;
                std::memcpy(&pointer, bytes.data() + w, sizeof pointer);
                const auto found = now.find(pointer);
                if (found != now.end()) {
                    pointer = static_cast<std::uintptr_t>(found->second);
                    std::memcpy(bytes.data() + w, &pointer, sizeof pointer);
                }
            }
            break;
        }
        default:
            break;
        }
        at += 1 + n;
    }
    return blocks == to.blocks.size() ? bytes : std::string();
}

// The replay of a treeprint recording the tool accepted: treeprint's own
// keys (those up to a refused node) with its refusal.
std::string tree_replay(const recording &r)
{
    recorded_refusal refusal;
    if (!refusal_of(r, refusal))
        std::abort();
    std::vector<std::int32_t> keys = treeprint_keys();
    if (refusal.kind == record_node)
        keys.resize(static_cast<std::size_t>(refusal.at));
    return record_tree_bytes(keys, refusal, nullptr);
}

// The replay of a list program's recording the tool accepted: the
// programs' main over their keys, its item refused as the recording's.
std::string list_replay(const recording &r)
{
    recorded_refusal refusal;
    if (!refusal_of(r, refusal))
        std::abort();
    const bool place = r.program == "chainplace";
    if (!record_begin(place ? recorded_program_place : recorded_program_splice, record_item,
                      refusal.at, heap_fresh))
        std::abort();
    int status = 0;
    (place ? vypis_place : vypis_splice)(L);
    for (const std::int32_t key : {10, 20, 30, 5, 25}) {
        if (!(place ? zarad_place : zarad_splice)(&L, key)) {
            status = 1;
            break;
        }
        (place ? vypis_place : vypis_splice)(L);
    }
    (place ? freeList_place : freeList_splice)(L);
    std::string bytes = record_end(status, nullptr);
    L = nullptr;
    return bytes;
}

// The file of the replay of the recording in the file path, moved to its
// blocks: path with ".replay" after it.
std::string replay_file(const std::string &path, std::string (*replay)(const recording &))
{
    std::string bytes;
    if (std::FILE *in = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
            bytes.append(chunk, n);
        std::fclose(in);
    }
    recording r;
    if (!read_recording(bytes, r, nullptr)) {
        std::fputs("page_tools_fuzz: the tool accepted a recording that the reader refuses\n",
                   stderr);
        std::abort();
    }
    // Its blocks filled as the recording's were where the code does not
    // store, as the tool's own replay fills them.
    const std::vector<block_bytes> first = first_stores(r);
    record_prefill(&first);
    const std::string replayed = moved(replay(r), places_of(r));
    if (replayed.empty()) {
        std::fputs("page_tools_fuzz: the tool accepted a recording of other allocations than "
                   "its replay's\n",
                   stderr);
        std::abort();
    }
    const std::string file = path + ".replay";
    if (!write_bytes(file, reinterpret_cast<const std::uint8_t *>(replayed.data()),
                     replayed.size()))
        std::abort();
    return file;
}

// A tool's trace of an accepted recording against its trace of the replay.
void expect_same_trace(const std::string &accepted, const std::string &replayed)
{
    if (accepted == replayed)
        return;
    std::size_t at = 0;
    while (at < accepted.size() && at < replayed.size() && accepted[at] == replayed[at])
        ++at;
    const std::size_t from = at > 60 ? at - 60 : 0;
    std::fprintf(stderr,
                 "page_tools_fuzz: an accepted recording's trace is not its replay's, from "
                 "byte %zu:\n  accepted: %.120s\n  replay:   %.120s\n",
                 at, accepted.c_str() + from, replayed.c_str() + from);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/)
{
    char name[] = "/tmp/page_tools_fuzz.XXXXXX";
    if (mkdtemp(name) == nullptr) {
        std::perror("page_tools_fuzz: mkdtemp");
        std::abort();
    }
    folder = name;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string first = folder + "/first.rec";
    const std::string second = folder + "/second.rec";
    int status = 0;
    std::string trace;
    std::string replayed;
    if ((data[0] & 1) == 0) {
        if (!write_bytes(first, data + 1, size - 1))
            std::abort();
        status = run_kept(tree_page_main, {"tree_page", "--json", "--recording=" + first}, &trace);
        if (status == 0 &&
            run_kept(tree_page_main,
                     {"tree_page", "--json", "--recording=" + replay_file(first, tree_replay)},
                     &replayed) != 0)
            std::abort();
    } else {
        std::size_t n = 0;
        for (std::size_t i = 0; i < 4 && 1 + i < size; ++i)
            n |= static_cast<std::size_t>(data[1 + i]) << (8 * i);
        const std::uint8_t *rest = data + (size > 5 ? 5 : size);
        const std::size_t rest_size = size > 5 ? size - 5 : 0;
        n = n < rest_size ? n : rest_size;
        if (!write_bytes(first, rest, n) || !write_bytes(second, rest + n, rest_size - n))
            std::abort();
        status = run_kept(list_page_main,
                          {"list_page", "--json", "--recording=" + first, "--recording=" + second},
                          &trace);
        if (status == 0 &&
            run_kept(list_page_main,
                     {"list_page", "--json", "--recording=" + replay_file(first, list_replay),
                      "--recording=" + replay_file(second, list_replay)},
                     &replayed) != 0)
            std::abort();
    }
    if (status == 0)
        expect_same_trace(trace, replayed);
    // The tools end in 0 (a trace), 1 (a refusal, or a trace not written)
    // or 2 (two recordings of one program); anything else is a fault.
    if (status < 0 || status > 2)
        std::abort();
    return 0;
}
