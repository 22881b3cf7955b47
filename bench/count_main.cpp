// Entry point of the instruction-count drivers.
//   DRIVER --list      one line per family: name, model, largest log2 n
//   DRIVER FAMILY N    runs FAMILY once at size N, standard output to /dev/null

#include "bench/count.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (int i = 0; i < count_family_total; ++i)
            std::printf("%s\t%s\t%d\n", count_families[i].name, count_families[i].model,
                        count_families[i].max_log2);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s --list | FAMILY N\n", argv[0]);
        return 2;
    }
    const long long n = std::strtoll(argv[2], nullptr, 10);
    for (int i = 0; i < count_family_total; ++i) {
        if (std::strcmp(argv[1], count_families[i].name) != 0)
            continue;
        if (std::freopen("/dev/null", "w", stdout) == nullptr) {
            std::perror("/dev/null");
            return 1;
        }
        count_families[i].run(n);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "%s: no family %s\n", argv[0], argv[1]);
    return 2;
}
