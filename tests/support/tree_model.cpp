/*
 * Builds an unbalanced search tree as indices into one vector and derives from it the texts and
 * push positions that tests compare with real listings. The constructor places the keys, the first
 * at index 0 as the root; a single in-order walk then serves both queries, giving node indices to
 * turn into lines and, if asked, the line count at each push.
 */
#include "tree_model.h"

#include <cstdlib>

tree_model::tree_model(const std::vector<std::int32_t> &keys)
{
    for (std::int32_t key : keys) {
        const int index = static_cast<int>(nodes_.size());
        nodes_.push_back({key, -1, -1, 0});
        if (index == 0)
            continue;
        int at = 0;
        int depth = 1;
        for (;;) {
            // An equal key goes right, so duplicates are listed in insertion order. The reference
            // stays valid because nodes_ does not grow during the descent.
            int &child = key < nodes_[at].key ? nodes_[at].left : nodes_[at].right;
            if (child < 0) {
                child = index;
                break;
            }
            at = child;
            ++depth;
        }
        nodes_[index].depth = depth;
    }
}

void tree_model::walk(int index, std::vector<int> &in_order, std::vector<std::size_t> *pushes) const
{
    const node &n = nodes_[index];
    if (n.left >= 0) {
        // The size of in_order is the number of lines written so far: keys 5, 3, 8 give 0 and 2.
        if (pushes != nullptr)
            pushes->push_back(in_order.size());
        walk(n.left, in_order, pushes);
    }
    in_order.push_back(index);
    if (n.right >= 0) {
        if (pushes != nullptr)
            pushes->push_back(in_order.size());
        walk(n.right, in_order, pushes);
    }
}

std::string tree_model::listing_prefix(std::size_t count) const
{
    std::vector<int> in_order;
    if (!nodes_.empty())
        walk(0, in_order, nullptr);
    std::string lines;
    for (std::size_t i = 0; i < count && i < in_order.size(); ++i) {
        const node &n = nodes_[in_order[i]];
        lines +=
            std::string(2 * static_cast<std::size_t>(n.depth), ' ') + std::to_string(n.key) + "\n";
    }
    return lines;
}

std::string tree_model::listing() const { return listing_prefix(nodes_.size()); }

std::vector<std::size_t> tree_model::lines_before_push() const
{
    std::vector<int> in_order;
    std::vector<std::size_t> pushes;
    if (!nodes_.empty())
        walk(0, in_order, &pushes);
    return pushes;
}

std::vector<std::int32_t> unseeded_rand_keys(int count, int range)
{
    std::srand(1);
    std::vector<std::int32_t> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(std::rand() % range);
    return keys;
}
