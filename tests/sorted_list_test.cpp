// Built once against each insertion strategy of zarad.

#include "sorted_list/sorted_list.h"
#include "support/alloc_hook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

// A list filled with zarad, released when the test ends.
struct built_list {
    built_list() = default;
    explicit built_list(const std::vector<std::int32_t> &keys)
    {
        // A constructor cannot use the fatal ASSERT macros, so a failed insertion is reported and
        // the filling goes on; the list may then be shorter than keys.
        for (std::int32_t key : keys)
            EXPECT_EQ(zarad(&head, key), 1);
    }
    ~built_list() { freeList(head); }
    // A copy would share the items, and both destructors would free them.
    built_list(const built_list &) = delete;
    built_list &operator=(const built_list &) = delete;

    // The items' addresses in list order. Compared before and after a call, they show that the
    // same items are still linked, which equal keys alone would not.
    std::vector<const list_item *> items() const
    {
        std::vector<const list_item *> all;
        for (const list_item *item = head; item != nullptr; item = item->link)
            all.push_back(item);
        return all;
    }

    std::vector<std::int32_t> keys() const
    {
        std::vector<std::int32_t> all;
        for (const list_item *item : items())
            all.push_back(item->key);
        return all;
    }

    // Public because zarad takes its address and replaces it when the new item comes first.
    list_item *head = nullptr;
};

struct step {
    std::int32_t key;
    std::vector<std::int32_t> list_after;
    // Counted from 0. Among equal keys it tells what list_after cannot: which of them is the new
    // one.
    std::size_t new_item_at; // where the inserted item stands afterwards
};

struct insertion_case {
    const char *name;
    std::vector<step> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the object's
// bytes.
void PrintTo(const insertion_case &c, std::ostream *out) { *out << c.name; }

// The steps of a case build on one another, each starting from the list_after of the step before.
// A 7 put into {7, 7, 9} must pass both equal keys and stand at 2. The extreme keys would expose a
// comparison by subtraction: INT32_MAX - (-5) overflows.
const insertion_case insertion_cases[] = {
    {"into_empty", {{4, {4}, 0}}},
    {"new_head", {{10, {10}, 0}, {5, {5, 10}, 0}, {-3, {-3, 5, 10}, 0}}},
    {"new_tail", {{10, {10}, 0}, {20, {10, 20}, 1}, {30, {10, 20, 30}, 2}}},
    {"equal_keys_behind_equal_in_front_of_greater",
     {{7, {7}, 0},
      {7, {7, 7}, 1},
      {9, {7, 7, 9}, 2},
      {7, {7, 7, 7, 9}, 2},
      {3, {3, 7, 7, 7, 9}, 0},
      {3, {3, 3, 7, 7, 7, 9}, 1},
      {9, {3, 3, 7, 7, 7, 9, 9}, 6}}},
    {"negative_and_extreme_keys",
     {{-1, {-1}, 0},
      {-5, {-5, -1}, 0},
      {0, {-5, -1, 0}, 2},
      {INT32_MIN, {INT32_MIN, -5, -1, 0}, 0},
      {INT32_MAX, {INT32_MIN, -5, -1, 0, INT32_MAX}, 4},
      {-3, {INT32_MIN, -5, -3, -1, 0, INT32_MAX}, 2}}},
    {"programs_keys",
     {{10, {10}, 0},
      {20, {10, 20}, 1},
      {30, {10, 20, 30}, 2},
      {5, {5, 10, 20, 30}, 0},
      {25, {5, 10, 20, 25, 30}, 3}}},
};

class insertion : public testing::TestWithParam<insertion_case> {};

TEST_P(insertion, places_each_key_and_keeps_the_other_items)
{
    alloc_hook_reset(0);
    {
        // The list has a scope of its own so that its destructor has run before the last count of
        // live blocks.
        built_list list;
        for (const step &s : GetParam().steps) {
            const std::vector<const list_item *> before = list.items();
            ASSERT_EQ(zarad(&list.head, s.key), 1) << "key " << s.key;
            EXPECT_EQ(list.keys(), s.list_after) << "after key " << s.key;

            std::vector<const list_item *> after = list.items();
            // Fatal, since erase needs a valid position. With items A, B, C before and the new N
            // at 2, erasing from A, B, N, C gives A, B, C again; had N landed at 1, B would be
            // erased and A, N, C would differ.
            ASSERT_LT(s.new_item_at, after.size());
            after.erase(after.begin() + static_cast<std::ptrdiff_t>(s.new_item_at));
            EXPECT_EQ(after, before) << "after key " << s.key << ": not the new item there";
        }
        EXPECT_EQ(list.items().back()->link, nullptr);
        // One block for each insertion. The loop's vectors are gone by now, so they do not count
        // even where operator new passes through the hook.
        EXPECT_EQ(alloc_hook_live(), static_cast<long>(GetParam().steps.size()));
    }
    EXPECT_EQ(alloc_hook_live(), 0);
}

// GoogleTest allows letters, digits and underscores in these names and needs them unique, which
// binds the name of each case.
INSTANTIATE_TEST_SUITE_P(sequences, insertion, testing::ValuesIn(insertion_cases),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

TEST(zarad, null_head_address_fails_and_allocates_nothing)
{
    alloc_hook_reset(0);
    EXPECT_EQ(zarad(nullptr, 1), 0);
    EXPECT_EQ(alloc_hook_attempts(), 0);
}

TEST(zarad, refused_allocation_leaves_the_list_unchanged)
{
    struct row {
        std::vector<std::int32_t> keys;
        std::int32_t key;
    };
    const row rows[] = {
        {{}, 1},            // into the empty list
        {{10, 20}, 5},      // new head
        {{10, 20}, 15},     // between two items
        {{10, 20}, 20},     // behind an equal key, at the tail
        {{10, 20, 30}, 25}, // deeper in the recursion
        {{10, 20}, 99},     // new tail
    };
    for (const row &r : rows) {
        alloc_hook_reset(0);
        built_list list(r.keys);
        const std::vector<const list_item *> before = list.items();

        // Armed after the list is built, so that the refused allocation is zarad's. The reset also
        // sets the live count to 0, leaving out the items built before.
        alloc_hook_reset(1);
        EXPECT_EQ(zarad(&list.head, r.key), 0) << "key " << r.key;
        EXPECT_EQ(alloc_hook_attempts(), 1);
        EXPECT_EQ(alloc_hook_live(), 0);
        EXPECT_EQ(list.items(), before) << "key " << r.key;
        // The addresses alone would not show a key overwritten in place.
        EXPECT_EQ(list.keys(), r.keys) << "key " << r.key;
    }
}

TEST(zarad_rek2, refused_allocation_keeps_the_position)
{
    alloc_hook_reset(0);
    built_list list({10, 20});
    if (list.head == nullptr)
        FAIL() << "the list was not built";
    // 15 belongs in the link from 10 to 20, the very link passed below. create_item sets its
    // result to null on failure, so handing it this link directly would lose the item 20.
    list_item *const second = list.head->link;

    alloc_hook_reset(1);
    EXPECT_EQ(zarad_rek2(&list.head->link, 15), 0);
    EXPECT_EQ(list.head->link, second);
    // Armed again because the first refusal is used up; this time the walk ends at the null link
    // behind 20.
    alloc_hook_reset(1);
    EXPECT_EQ(zarad_rek2(&list.head, 30), 0);
    EXPECT_EQ(second->link, nullptr);
    EXPECT_EQ(alloc_hook_live(), 0);
}

TEST(create_item, sets_fields_and_reports_failure_with_null)
{
    list_item next{9, nullptr};
    // Starts non-null, so that the null after the failure must come from create_item.
    list_item *item = &next;
    alloc_hook_reset(1);
    EXPECT_EQ(create_item(&item, 3, &next), 0);
    EXPECT_EQ(item, nullptr);

    // Succeeds without a reset, as the hook refuses the first attempt only.
    ASSERT_EQ(create_item(&item, 3, &next), 1);
    EXPECT_EQ(item->key, 3);
    EXPECT_EQ(item->link, &next);
    // Cut off before freeList, which would otherwise go on to next, a local variable.
    item->link = nullptr;
    freeList(item);
    EXPECT_EQ(alloc_hook_live(), 0);
    freeList(nullptr);
}

TEST(zarad_rek, splices_a_prepared_item)
{
    alloc_hook_reset(0);
    built_list list({10, 20});
    auto *item = static_cast<list_item *>(std::malloc(sizeof(list_item)));
    if (item == nullptr)
        FAIL() << "no memory for the item";
    item->key = 15;
    // If zarad_rek left this link alone, the list would loop and keys() would not end.
    item->link = item; // overwritten
    zarad_rek(&list.head, item);
    EXPECT_EQ(list.keys(), (std::vector<std::int32_t>{10, 15, 20}));
    // The item itself is linked in, not a copy, so the list's destructor releases it.
    EXPECT_EQ(list.head->link, item);
}

} // namespace
