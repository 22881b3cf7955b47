// The recorded walk: print_tree's own pushes, pops and lines, with the
// stack read from the live cells and the current node derived, checked
// against what the listing must be for many trees, every push refused in turn.

#include "explain/walk.h"
#include "support/run_program.h"
#include "support/tree_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The bytes print_tree writes when a push fails, without the line end, which the message case adds
// back. The two texts must stay equal byte for byte.
const std::string out_of_memory = "Nedostatek pam\x88ti pro vyps\xA0n\xA1 stromu.";

std::vector<std::vector<std::int32_t>> shapes()
{
    // A lone node, a node with both children, a left chain, a right chain, two trees with equal
    // keys, and a path that turns left and right by turns. Equal keys go right, so {7, 7} is a
    // right chain of two.
    std::vector<std::vector<std::int32_t>> all = {
        {42}, {5, 3, 8}, {30, 20, 10}, {10, 20, 30}, {7, 7}, {5, 5, 3, 5}, {50, 10, 40, 20, 30}};
    // The constant seed repeats the same trees on each run of a build; another standard library
    // may draw others, since the distribution's algorithm is its own choice.
    std::mt19937 generator(20261223);
    for (int size : {11, 30}) {
        // Fewer values than keys, so duplicates are certain: 11 keys share the six values 0 to 5.
        std::uniform_int_distribution<std::int32_t> key(0, size / 2);
        std::vector<std::int32_t> keys;
        for (int i = 0; i < size; ++i)
            keys.push_back(key(generator));
        all.push_back(keys);
    }
    return all;
}

// The line expected for a node: key 20 at depth 2 gives four spaces, then 20.
std::string text_of(const traced_walk &walk, int node, std::size_t depth)
{
    return std::string(2 * depth, ' ') +
           std::to_string(walk.nodes[static_cast<std::size_t>(node)].key);
}

TEST(trace_walk, records_the_real_walk_step_by_step)
{
    for (const std::vector<std::int32_t> &keys : shapes()) {
        const tree_model model(keys);
        const std::size_t pushes = model.lines_before_push().size();
        // Pushes count from 1, and 0 refuses none; {42} needs no push, so it gets just the run
        // with 0.
        for (long refuse = 0; refuse <= static_cast<long>(pushes); ++refuse) {
            SCOPED_TRACE(std::to_string(keys.size()) + " keys, push " + std::to_string(refuse) +
                         " refused");
            const traced_walk walk = trace_walk(keys, refuse);
            ASSERT_EQ(walk.fault, "");
            ASSERT_EQ(walk.nodes.size(), keys.size());
            std::string lines;
            std::size_t pushed = 0;
            std::size_t released = 0;
            // The stack height that the push and pop steps add up to. Releases leave it alone, so
            // after a refusal it keeps the height the stack had then.
            std::size_t depth = 0;
            bool refused = false;
            for (const walk_step &s : walk.steps) {
                switch (s.kind) {
                case walk_step::line:
                    lines += s.text + "\n";
                    EXPECT_EQ(s.text, text_of(walk, s.node, s.stack.size()));
                    EXPECT_EQ(s.node, s.current);
                    break;
                case walk_step::push:
                    ++pushed;
                    // The step's stack is taken after the push, with the new top cell in front.
                    ASSERT_EQ(s.stack.size(), depth + 1);
                    EXPECT_EQ(s.stack.front().node, s.node);
                    EXPECT_EQ(s.stack.front().offset, s.cell);
                    ++depth;
                    break;
                case walk_step::pop:
                    // Taken after the pop. A pop at depth 0 fails here, before the unsigned depth
                    // could wrap.
                    ASSERT_EQ(s.stack.size() + 1, depth);
                    --depth;
                    EXPECT_EQ(s.current, s.node);
                    break;
                case walk_step::empty_pop:
                    // This pop sets current to null, which ends both loops of print_tree, so no
                    // step may follow.
                    EXPECT_TRUE(s.stack.empty());
                    EXPECT_EQ(&s, &walk.steps.back());
                    break;
                case walk_step::refused:
                    refused = true;
                    EXPECT_EQ(s.stack.size(), depth);
                    break;
                case walk_step::jump: // right after the refusal, before the message
                    // An earlier refused step also means that &s - 1 below points at a real step.
                    ASSERT_TRUE(refused);
                    EXPECT_EQ((&s - 1)->kind, walk_step::refused);
                    EXPECT_EQ(s.stack.size(), depth);
                    break;
                case walk_step::message:
                    EXPECT_TRUE(refused);
                    EXPECT_EQ((&s - 1)->kind, walk_step::jump);
                    EXPECT_EQ(s.text, out_of_memory);
                    lines += s.text + "\n";
                    break;
                case walk_step::release:
                    EXPECT_TRUE(refused);
                    ++released;
                    // With three cells at the refusal, the first release must leave two: 2 + 1 =
                    // 3.
                    EXPECT_EQ(s.stack.size() + released, depth);
                    break;
                }
            }
            EXPECT_EQ(as_text_stream(lines), walk.output)
                << "the steps hold every byte the walk wrote";
            if (refuse == 0) {
                EXPECT_EQ(walk.output, as_text_stream(model.listing()));
                EXPECT_EQ(pushed, pushes);
                EXPECT_EQ(depth, 0U);
            } else {
                EXPECT_TRUE(refused);
                EXPECT_EQ(pushed + 1, static_cast<std::size_t>(refuse));
                EXPECT_EQ(released, depth) << "every cell on the stack is released";
                // For {5, 3, 8} with push 2 refused, the walk has written 3 and 5 before it goes
                // right from 5: lines_before_push()[1] is 2, so two lines precede the message.
                EXPECT_EQ(walk.output, as_text_stream(model.listing_prefix(
                                                          model.lines_before_push()[refuse - 1]) +
                                                      out_of_memory + "\n"));
            }
        }
    }
}

} // namespace

// The keys each C library's rand draws for treeprint, from its documented
// generator, as the README's table of platforms lists them; this build's
// C library is one of them.
TEST(c_library_drawing, names_the_c_library_whose_rand_draws_the_keys)
{
    struct drawing {
        const char *library;
        std::vector<std::int32_t> keys;
    };
    const drawing cases[] = {
        {"glibc", {33, 36, 27, 15, 43, 35, 36, 42, 49, 21, 12}},
        {"msvcrt", {41, 17, 34, 0, 19, 24, 28, 8, 12, 14, 5}},
        {"musl", {0, 16, 45, 5, 38, 0, 4, 0, 28, 2, 9}},
    };
    for (const drawing &d : cases) {
        const char *named = c_library_drawing(d.keys);
        ASSERT_NE(named, nullptr) << d.library;
        EXPECT_STREQ(named, d.library);
        std::vector<std::int32_t> other = d.keys;
        other.back() += 1;
        EXPECT_EQ(c_library_drawing(other), nullptr) << d.library;
        // Without the altered key, ten correct keys remain; a mere prefix must not match either.
        other.pop_back();
        EXPECT_EQ(c_library_drawing(other), nullptr) << d.library;
    }
    EXPECT_NE(c_library_drawing(treeprint_keys()), nullptr);
}
