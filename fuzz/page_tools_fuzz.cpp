// libFuzzer over the page tools as a user runs them on recordings: the
// reader, the check that a recording is a run of the programs' code, and the
// steps made of it, all through the tools' own main with --json. An input is
// a tool's choice and its recordings:
//   byte 0 even: tree_page; the rest is one recording
//   byte 0 odd:  list_page; bytes 1-4 the length n of the first recording
//                (least significant first), then it, then the second
// make_corpus.py makes such inputs of the recorded builds' real runs.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int tree_page_main(int argc, char **argv);
int list_page_main(int argc, char **argv);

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
    if ((data[0] & 1) == 0) {
        if (!write_bytes(first, data + 1, size - 1))
            std::abort();
        status = run(tree_page_main, {"tree_page", "--json", "--recording=" + first});
    } else {
        std::size_t n = 0;
        for (std::size_t i = 0; i < 4 && 1 + i < size; ++i)
            n |= static_cast<std::size_t>(data[1 + i]) << (8 * i);
        const std::uint8_t *rest = data + (size > 5 ? 5 : size);
        const std::size_t rest_size = size > 5 ? size - 5 : 0;
        n = n < rest_size ? n : rest_size;
        if (!write_bytes(first, rest, n) || !write_bytes(second, rest + n, rest_size - n))
            std::abort();
        status = run(list_page_main,
                     {"list_page", "--json", "--recording=" + first, "--recording=" + second});
    }
    // The tools end in 0 (a trace), 1 (a refusal, or a trace not written)
    // or 2 (two recordings of one program); anything else is a fault.
    if (status < 0 || status > 2)
        std::abort();
    return 0;
}
