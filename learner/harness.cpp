// The run that learner/judge.py judges: a program's main over keys (as the
// page tools run them), linked with a learner's module or with the
// project's, which reports on descriptor 3, a line an event, what the module
// did: each phase of the run with the bytes of output written by its start,
// each block allocated and released with the address of the call that did
// it, the tree or the list after each phase, and how the run ended. The
// module's malloc, calloc and free, and new and delete, come here
// (-Wl,--wrap=malloc,--wrap=calloc,--wrap=free and the operators'): each block lies at the end of
// pages of its own before a page that cannot be read, and a released block's pages are made
// unreadable and never taken again, so a read past a block or of a released one faults at once, and
// the fault names the block. A fault, an abort, a run past its time (setitimer) or its output
// (RLIMIT_FSIZE on standard output, a file) ends the run with the address of the instruction and
// the return addresses above it, which judge.py names by file and line (addr2line). Built with
// LEARNER_TREE (treeprint's main) or LEARNER_LIST (chainplace's and chainsplice's).

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <initializer_list>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(LEARNER_TREE)
#include "tree/stack.h"
#include "tree/tree.h"
tree_node *bvs;
#elif defined(LEARNER_LIST)
#include "sorted_list/chain_main.h"
list_item *L;
#else
#error "define LEARNER_TREE or LEARNER_LIST"
#endif

extern "C" void *__real_malloc(std::size_t size);
extern "C" void __real_free(void *block);

namespace {

constexpr int events = 3;
constexpr long most_blocks = 20000;
constexpr int most_frames = 48;
constexpr long most_seconds = 2;
constexpr rlim_t most_output = 65536;

struct block {
    char *pages;
    std::size_t length; // of the mapping, the guard page included
    char *start;
    std::size_t size;
    bool released;
};

block *blocks; // most_blocks of them, mapped once
long block_count;

void say(const char *format, ...) __attribute__((format(printf, 1, 2)));

void say(const char *format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    int n = std::vsnprintf(line, sizeof line - 1, format, arguments);
    va_end(arguments);
    if (n < 0)
        return;
    if (n > static_cast<int>(sizeof line) - 2)
        n = sizeof line - 2;
    line[n++] = '\n';
    for (const char *at = line; n > 0;) {
        const ssize_t written = write(events, at, static_cast<std::size_t>(n));
        if (written <= 0 && errno != EINTR)
            return;
        if (written > 0) {
            at += written;
            n -= static_cast<int>(written);
        }
    }
}

long output_bytes()
{
    struct stat s;
    return fstat(1, &s) == 0 ? static_cast<long>(s.st_size) : -1;
}

// The block that holds address (its start or any byte of it), 0 when none;
// blocks are numbered from 1 in the order of their allocation.
long block_at(const void *address, bool start_only)
{
    const char *a = static_cast<const char *>(address);
    for (long i = 0; i < block_count; i++) {
        const block &b = blocks[i];
        if (start_only ? a == b.start : a >= b.start && a < b.start + b.size)
            return i + 1;
    }
    return 0;
}

// Where a pointer goes, as the structure's line says it: "-" null, a live
// block's number, "rN" released block N, "iN" inside block N but not its
// start, "x" and the address otherwise.
void describe(const void *p, char *out, std::size_t size)
{
    if (p == nullptr) {
        std::snprintf(out, size, "-");
        return;
    }
    const long at = block_at(p, false);
    if (at == 0)
        std::snprintf(out, size, "x%lx", reinterpret_cast<unsigned long>(p));
    else if (blocks[at - 1].start != p)
        std::snprintf(out, size, "i%ld", at);
    else if (blocks[at - 1].released)
        std::snprintf(out, size, "r%ld", at);
    else
        std::snprintf(out, size, "%ld", at);
}

// A live block of at least size bytes that starts at p, else null.
const block *readable(const void *p, std::size_t size)
{
    const long at = p == nullptr ? 0 : block_at(p, true);
    if (at == 0 || blocks[at - 1].released || blocks[at - 1].size < size)
        return nullptr;
    return &blocks[at - 1];
}

void stop(const char *why, int signal, const void *address, const void *pc);

void *allocate(std::size_t size, const void *caller)
{
    if (block_count == most_blocks)
        stop("blocks", 0, nullptr, caller);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t rounded = (size + 7) / 8 * 8;
    const std::size_t length = (rounded + page - 1) / page * page + page;
    void *pages = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        say("refused %zu %lx", size, reinterpret_cast<unsigned long>(caller));
        return nullptr;
    }
    char *base = static_cast<char *>(pages);
    mprotect(base + length - page, page, PROT_NONE);
    block &b = blocks[block_count++];
    b = {base, length, base + length - page - rounded, size, false};
    std::memset(b.start, 0xA5, size); // malloc's bytes are not zero
    say("alloc %ld %zu %lx %lx", block_count, size, reinterpret_cast<unsigned long>(caller),
        reinterpret_cast<unsigned long>(b.start));
    return b.start;
}

void release(void *p, const void *caller)
{
    if (p == nullptr)
        return;
    const long at = block_at(p, true);
    if (at == 0 || blocks[at - 1].released) {
        char where[40];
        describe(p, where, sizeof where);
        say("badfree %s %lx", where, reinterpret_cast<unsigned long>(caller));
        stop("free", 0, p, caller);
    }
    block &b = blocks[at - 1];
    b.released = true;
    mprotect(b.pages, b.length, PROT_NONE);
    say("free %ld %lx", at, reinterpret_cast<unsigned long>(caller));
}

// Ends the run: its cause, the address it concerns, the instruction and the
// return addresses above it.
void stop(const char *why, int signal, const void *address, const void *pc)
{
    void *frames[most_frames];
    const int n = backtrace(frames, most_frames);
    char line[40 * most_frames];
    std::size_t at = 0;
    for (int i = 0; i < n && at + 40 < sizeof line; i++)
        at += static_cast<std::size_t>(std::snprintf(line + at, sizeof line - at, " %lx",
                                                     reinterpret_cast<unsigned long>(frames[i])));
    line[at] = '\0';
    char where[40];
    describe(address, where, sizeof where);
    say("stop %s %d %lx %s %lx%s", why, signal, reinterpret_cast<unsigned long>(address), where,
        reinterpret_cast<unsigned long>(pc), line);
    say("output %ld", output_bytes());
    _exit(70);
}

void on_signal(int signal, siginfo_t *info, void *context)
{
    // The faulting instruction and the stack pointer, where the machine's
    // context is known here; elsewhere the return addresses alone.
    const auto *uc = static_cast<const ucontext_t *>(context);
#if defined(__x86_64__)
    const void *pc = reinterpret_cast<const void *>(uc->uc_mcontext.gregs[REG_RIP]);
    const void *sp = reinterpret_cast<const void *>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    const void *pc = reinterpret_cast<const void *>(uc->uc_mcontext.pc);
    const void *sp = reinterpret_cast<const void *>(uc->uc_mcontext.sp);
#else
    (void)uc;
    const void *pc = nullptr;
    const void *sp = &signal;
#endif
    const char *why = "signal";
    if (signal == SIGPROF)
        why = "time";
    else if (signal == SIGUSR1) // the judge's, when the clock ran out
        why = "clock";
    else if (signal == SIGXFSZ)
        why = "output";
    else if (signal == SIGSEGV || signal == SIGBUS) {
        const auto a = reinterpret_cast<std::uintptr_t>(info->si_addr);
        const auto s = reinterpret_cast<std::uintptr_t>(sp);
        if (block_at(info->si_addr, false) == 0 && a + 65536 > s && a < s + 65536)
            why = "stack";
    }
    stop(why, signal, signal == SIGSEGV || signal == SIGBUS ? info->si_addr : nullptr, pc);
}

void watch()
{
    static char alternate[1 << 16];
    stack_t s = {};
    s.ss_sp = alternate;
    s.ss_size = sizeof alternate;
    sigaltstack(&s, nullptr);
    struct sigaction a = {};
    a.sa_sigaction = on_signal;
    a.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int signal :
         {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPROF, SIGXFSZ, SIGTRAP, SIGUSR1})
        sigaction(signal, &a, nullptr);
    const rlimit output = {most_output, most_output};
    setrlimit(RLIMIT_FSIZE, &output);
    itimerval t = {};
    t.it_value.tv_sec = most_seconds;
    setitimer(ITIMER_PROF, &t, nullptr);
    void *warm[2];
    backtrace(warm, 2); // loads the unwinder now, not in a handler
}

void phase(const char *name, long argument)
{
    say("phase %s %ld %ld", name, argument, output_bytes());
}

#if defined(LEARNER_TREE)

// The tree at bvs, each node reached once: "tree ROOT" and a field a node,
// NUMBER:KEY:LEFT:RIGHT; a pointer that is no live node's ends its branch.
void show_structure()
{
    char line[8192];
    std::size_t at = 0;
    char where[40];
    describe(bvs, where, sizeof where);
    at += static_cast<std::size_t>(std::snprintf(line, sizeof line, "tree %s", where));
    const tree_node *todo[512];
    int count = 0;
    bool seen[most_blocks + 1] = {};
    if (readable(bvs, sizeof(tree_node)) != nullptr)
        todo[count++] = bvs;
    while (count > 0 && at + 100 < sizeof line) {
        const tree_node *node = todo[--count];
        const long id = block_at(node, true);
        if (seen[id])
            continue;
        seen[id] = true;
        char left[40], right[40];
        describe(node->lchild, left, sizeof left);
        describe(node->rchild, right, sizeof right);
        at += static_cast<std::size_t>(std::snprintf(line + at, sizeof line - at, " %ld:%d:%s:%s",
                                                     id, node->key, left, right));
        for (const tree_node *son : {node->rchild, node->lchild})
            if (count < 512 && readable(son, sizeof(tree_node)) != nullptr)
                todo[count++] = son;
    }
    say("%s", line);
}

int run(const std::int32_t *keys, int n)
{
    const char separator[] = "------------------------------------------------\n";
    phase("empty", 0);
    print_tree_rek(bvs);
    std::fputs("\n", stdout);
    for (int i = 0; i < n; i++) {
        phase("insert", keys[i]);
        const int put = zarad(&bvs, keys[i]);
        show_structure();
        if (!put) {
            phase("refused", keys[i]);
            std::fputs("Chyba.\n", stderr);
            tree_free(bvs);
            return 1;
        }
    }
    phase("listing", 0);
    std::fputs(separator, stdout);
    print_tree_rek(bvs);
    std::fputs(separator, stdout);
    show_structure();
    phase("walk", 0);
    print_tree(bvs);
    std::fputs(separator, stdout);
    show_structure();
    phase("release", 0);
    tree_free(bvs);
    return 0;
}

#else

// The list at L, each item reached once: "list HEAD" and NUMBER:KEY:NEXT.
void show_structure()
{
    char line[8192];
    std::size_t at = 0;
    char where[40];
    describe(L, where, sizeof where);
    at += static_cast<std::size_t>(std::snprintf(line, sizeof line, "list %s", where));
    bool seen[most_blocks + 1] = {};
    for (const list_item *item = L;
         readable(item, sizeof(list_item)) != nullptr && at + 100 < sizeof line;
         item = item->link) {
        const long id = block_at(item, true);
        if (seen[id])
            break;
        seen[id] = true;
        char next[40];
        describe(item->link, next, sizeof next);
        at += static_cast<std::size_t>(
            std::snprintf(line + at, sizeof line - at, " %ld:%d:%s", id, item->key, next));
    }
    say("%s", line);
}

int run(const std::int32_t *keys, int n)
{
    phase("empty", 0);
    vypis(L);
    for (int i = 0; i < n; i++) {
        phase("insert", keys[i]);
        const int put = zarad(&L, keys[i]);
        show_structure();
        if (!put) {
            phase("refused", keys[i]);
            std::fputs("Chyba.\n", stderr);
            freeList(L);
            return 1;
        }
        phase("listing", keys[i]);
        vypis(L);
    }
    phase("release", 0);
    freeList(L);
    return 0;
}

#endif

} // namespace

extern "C" void *__wrap_malloc(std::size_t size)
{
    return allocate(size, __builtin_return_address(0));
}

extern "C" void *__wrap_calloc(std::size_t count, std::size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void *p = allocate(count * size, __builtin_return_address(0));
    if (p != nullptr)
        std::memset(p, 0, count * size);
    return p;
}

extern "C" void __wrap_free(void *p) { release(p, __builtin_return_address(0)); }

// new and delete of one object, for a learner who writes them: the same
// blocks (-Wl,--wrap=_Znwm,--wrap=_ZdlPv,--wrap=_ZdlPvm).
extern "C" void *__wrap__Znwm(std::size_t size)
{
    void *p = allocate(size, __builtin_return_address(0));
    if (p == nullptr)
        std::abort(); // where new would throw: the run ends here, named
    return p;
}

extern "C" void __wrap__ZdlPv(void *p) { release(p, __builtin_return_address(0)); }

extern "C" void __wrap__ZdlPvm(void *p, std::size_t) { release(p, __builtin_return_address(0)); }

int main(int argc, char **argv)
{
    void *table = mmap(nullptr, sizeof(block) * most_blocks, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (table == MAP_FAILED)
        return 2;
    blocks = static_cast<block *>(table);
    prctl(PR_SET_PDEATHSIG, SIGKILL);         // it ends with the judge, however the judge ends
    std::setvbuf(stdout, nullptr, _IONBF, 0); // the bytes up to a fault stay
    static std::int32_t keys[64];
    int n = 0;
    for (int i = 1; i < argc && n < 64; i++)
        keys[n++] = static_cast<std::int32_t>(std::strtol(argv[i], nullptr, 10));
    if (argc == 1) // the program's own keys
#if defined(LEARNER_TREE)
        for (n = 0; n <= 10; n++)
            keys[n] = std::rand() % 50;
#else
        for (std::int32_t key : {10, 20, 30, 5, 25})
            keys[n++] = key;
#endif
    char line[16 * 64] = "keys";
    for (int i = 0; i < n; i++)
        std::snprintf(line + std::strlen(line), sizeof line - std::strlen(line), " %d", keys[i]);
    say("%s", line);
    watch();
    const int status = run(keys, n);
    phase("end", status);
    say("status %d", status);
    return status;
}
