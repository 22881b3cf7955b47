// memory: the heap that each structure takes per element, the peak heap of
// the iterative listing against the peak stack of the recursive one on a
// chain, and the chain length at which the recursive functions exhaust an
// 8 MiB stack. Heap bytes are the allocator's (glibc's mallinfo2: every
// block with its header); stack bytes are read off the stack pointer.
// Linked with --wrap=printf,free, so that both listings' lines and the
// release's frees are sampled as they happen.

#include "sorted_list/sorted_list.h"
#include "tree/stack.h"
#include "tree/tree.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <set>
#include <string>

extern "C" int __real_printf(const char *format, ...); // NOLINT(bugprone-reserved-identifier)
extern "C" void __real_free(void *block);              // NOLINT(bugprone-reserved-identifier)

namespace {

const std::size_t stack_limit = std::size_t{8} << 20;

// Where the tables go: standard output as the program found it. The listings
// under test write to standard output, which goes to /dev/null.
std::FILE *out;

bool sampling;
std::size_t peak_heap;
std::uintptr_t lowest_stack;

std::size_t heap_in_use() { return mallinfo2().uordblks; }

// Where the stack is now: the frame of the function that asks.
inline std::uintptr_t stack_position()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

void sample()
{
    if (!sampling)
        return;
    const std::uintptr_t at = stack_position();
    lowest_stack = at < lowest_stack ? at : lowest_stack;
    const std::size_t heap = heap_in_use();
    peak_heap = heap > peak_heap ? heap : peak_heap;
}

// Starts sampling; returns the stack pointer of the caller's frame.
std::uintptr_t start_sampling()
{
    peak_heap = heap_in_use();
    lowest_stack = stack_position();
    sampling = true;
    return lowest_stack;
}

} // namespace

extern "C" int __wrap_printf(const char *format, ...) // NOLINT(bugprone-reserved-identifier)
{
    sample();
    std::va_list arguments;
    va_start(arguments, format);
    const int written = std::vprintf(format, arguments);
    va_end(arguments);
    return written;
}

extern "C" void __wrap_free(void *block) // NOLINT(bugprone-reserved-identifier)
{
    sample();
    __real_free(block);
}

namespace {

// A chain of n nodes: every node the right child of the one before (keys
// inserted in ascending order) or the left one (descending order). Built
// from the bottom in n steps, without walking it.
tree_node *chain(int n, bool ascending)
{
    tree_node *top = nullptr;
    for (int i = n - 1; i >= 0; --i) {
        tree_node *node;
        const std::int32_t key = ascending ? i : n - 1 - i;
        if (!create_node(&node, key, ascending ? nullptr : top, ascending ? top : nullptr))
            std::abort();
        top = node;
    }
    return top;
}

template <class Fill> double bytes_per_element(int n, Fill &&fill)
{
    const std::size_t before = heap_in_use();
    fill(n);
    return static_cast<double>(heap_in_use() - before) / n;
}

void per_element_table()
{
    const int n = 1 << 16;
    std::fprintf(out,
                 "== Heap per element (glibc, n = 2^16): requested, and taken with the header\n");
    std::fprintf(out, "%-28s %9s %6s\n", "structure", "requested", "taken");
    tree_node *root = nullptr;
    const double tree = bytes_per_element(n, [&root](int count) {
        for (int i = 0; i < count; ++i)
            if (!zarad(&root, static_cast<std::int32_t>((i * 2654435761U) >> 1)))
                std::abort();
    });
    std::fprintf(out, "%-28s %9zu %6.1f\n", "search tree node", sizeof(tree_node), tree);
    tree_free(root);

    list_item *head = nullptr;
    const double list = bytes_per_element(n, [&head](int count) {
        for (int i = 0; i < count; ++i)
            if (!create_item(&head, i, head))
                std::abort();
    });
    std::fprintf(out, "%-28s %9zu %6.1f\n", "sorted list item", sizeof(list_item), list);
    freeList(head);

    std::multiset<std::int32_t> set;
    const double multiset = bytes_per_element(n, [&set](int count) {
        for (int i = 0; i < count; ++i)
            set.insert(i);
    });
    std::fprintf(out, "%-28s %9s %6.1f\n", "std::multiset<int32_t> node", "", multiset);

    std::list<std::int32_t> items;
    const double std_list = bytes_per_element(n, [&items](int count) {
        for (int i = 0; i < count; ++i)
            items.push_back(i);
    });
    std::fprintf(out, "%-28s %9s %6.1f\n", "std::list<int32_t> node", "", std_list);
    std::fprintf(out, "%-28s %9zu\n", "node stack cell", sizeof(stack_item));
    std::fprintf(out, "\n");
}

struct peaks {
    std::size_t heap;
    std::size_t stack;
};

template <class Body> peaks peaks_of(Body &&body)
{
    const std::size_t heap_before = heap_in_use();
    const std::uintptr_t top = start_sampling();
    body();
    sampling = false;
    return {peak_heap - heap_before, static_cast<std::size_t>(top - lowest_stack)};
}

// Whether body on a chain of n nodes runs through in a thread whose stack is
// stack_limit bytes: run in a child process, which a stack overflow kills.
bool fits_the_stack(int n, bool ascending, void (*body)(tree_node *))
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        struct job {
            tree_node *root;
            void (*body)(tree_node *);
        } work{chain(n, ascending), body};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stack_limit);
        pthread_t thread;
        auto run = [](void *argument) -> void * {
            auto *w = static_cast<job *>(argument);
            w->body(w->root);
            return nullptr;
        };
        if (pthread_create(&thread, &attributes, run, &work) != 0)
            _exit(3);
        pthread_join(thread, nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void release(tree_node *root) { tree_free(root); }

// The longest chain that fits, found by halving between a length that fits
// and one that does not; 0 when even 2^22 nodes fit (no recursion per level).
int longest_fitting_chain(bool ascending, void (*body)(tree_node *))
{
    int fits = 1;
    int fails = 1 << 22;
    if (fits_the_stack(fails, ascending, body))
        return 0;
    while (fails - fits > fits / 100) {
        const int middle = fits + (fails - fits) / 2;
        (fits_the_stack(middle, ascending, body) ? fits : fails) = middle;
    }
    return fits;
}

void chain_table()
{
    const int n = 1 << 14;
    std::fprintf(out,
                 "== A chain of 2^14 nodes: peak heap of the iterative listing, peak stack of\n");
    std::fprintf(out, "   the recursive one and of the release, sampled at every line and free\n");
    std::fprintf(out, "%-22s %-12s %12s %12s\n", "chain", "function", "peak heap", "peak stack");
    for (bool ascending : {true, false}) {
        const char *name = ascending ? "ascending keys (right)" : "descending keys (left)";
        tree_node *root = chain(n, ascending);
        const peaks iterative = peaks_of([root] { print_tree(root); });
        const peaks recursive = peaks_of([root] { print_tree_rek(root); });
        const peaks released = peaks_of([root] { tree_free(root); });
        std::fprintf(out, "%-22s %-12s %12zu %12zu\n", name, "print_tree", iterative.heap,
                     iterative.stack);
        std::fprintf(out, "%-22s %-12s %12zu %12zu\n", name, "print_tree_rek", recursive.heap,
                     recursive.stack);
        std::fprintf(out, "%-22s %-12s %12s %12zu\n", name, "tree_free", "", released.stack);
    }
    std::fprintf(out, "\n");

    // The listing writes n^2 / 2 spaces of indentation on a chain, too many to
    // run it at the length that overflows: that length is computed from its
    // stack per level. The release writes nothing and is run.
    std::fprintf(out,
                 "== The longest chain that an 8 MiB stack holds: the release run in a thread\n");
    std::fprintf(out,
                 "   of that stack (to within 1 %%), the listing computed from its peak stack\n");
    std::fprintf(out, "   above; none: the function does not nest on that chain\n");
    std::fprintf(out, "%-22s %-16s %10s\n", "chain", "function", "nodes");
    for (bool ascending : {true, false}) {
        const char *name = ascending ? "ascending keys (right)" : "descending keys (left)";
        tree_node *root = chain(n, ascending);
        const peaks recursive = peaks_of([root] { print_tree_rek(root); });
        tree_free(root);
        const std::size_t per_level = recursive.stack / n;
        const std::string listing =
            per_level == 0 ? "none" : std::to_string(stack_limit / per_level);
        const int freeing = longest_fitting_chain(ascending, release);
        std::fprintf(out, "%-22s %-16s %10s\n", name, "print_tree_rek", listing.c_str());
        std::fprintf(out, "%-22s %-16s %10s\n", name, "tree_free",
                     freeing == 0 ? "none" : std::to_string(freeing).c_str());
    }
}

} // namespace

int main()
{
    const int copy = dup(STDOUT_FILENO);
    out = copy < 0 ? nullptr : fdopen(copy, "w");
    if (out == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    per_element_table();
    chain_table();
    return std::fclose(out) == 0 ? 0 : 1;
}
