#ifndef TESTS_SUPPORT_TREE_MODEL_H
#define TESTS_SUPPORT_TREE_MODEL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An independent model of a search tree filled in the given order, kept in
// index vectors rather than linked nodes: the oracle of the listing tests.
class tree_model {
public:
    explicit tree_model(const std::vector<std::int32_t> &keys);

    // The full indented listing, one line per key, as both listings write it.
    std::string listing() const;

    // The first count lines of listing().
    std::string listing_prefix(std::size_t count) const;

    // For every push of the iterative walk, in order: how many lines are
    // written before it. A node is pushed when the walk goes down to its
    // left child (before the node's line) and to its right one (after it).
    std::vector<std::size_t> lines_before_push() const;

private:
    struct node {
        std::int32_t key;
        int left;
        int right;
        int depth;
    };
    void walk(int index, std::vector<int> &in_order, std::vector<std::size_t> *pushes) const;

    std::vector<node> nodes_;
};

// The keys a program draws with the unseeded rand: by the C standard the
// sequence that srand(1) starts.
std::vector<std::int32_t> unseeded_rand_keys(int count, int range);

#endif
