// Fills a search tree with eleven pseudo-random keys and lists it twice, once
// recursively and once with an explicit stack; the two listings are identical.

#include "tree/stack.h"
#include "tree/tree.h"

#include <cstdio>
#include <cstdlib>

tree_node *bvs;

namespace {

const char separator[] = "------------------------------------------------\n";

// A listing that could not be written is a failed run: 0 when every byte of
// standard output went out, otherwise 1 after telling so on standard error.
int output_status()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fputs("Chyba.\n", stderr);
    return 1;
}

} // namespace

int main()
{
    print_tree_rek(bvs);
    std::fputs("\n", stdout);

    for (int i = 0; i <= 10; i++) {
        if (!zarad(&bvs, std::rand() % 50)) {
            std::fputs("Chyba.\n", stderr);
            tree_free(bvs);
            return 1;
        }
    }

    std::fputs(separator, stdout);
    print_tree_rek(bvs);
    std::fputs(separator, stdout);
    print_tree(bvs);
    std::fputs(separator, stdout);
    tree_free(bvs);
    return output_status();
}
