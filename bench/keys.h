#ifndef BENCH_KEYS_H
#define BENCH_KEYS_H

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

// n keys drawn uniformly from the whole 32-bit range, the same on every call.
inline std::vector<std::int32_t> random_keys(std::int64_t n)
{
    std::mt19937 generator(12345);
    std::uniform_int_distribution<std::int32_t> key(std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max());
    std::vector<std::int32_t> keys(static_cast<std::size_t>(n));
    for (std::int32_t &k : keys)
        k = key(generator);
    return keys;
}

// The keys 0, 1, ..., n - 1.
inline std::vector<std::int32_t> ascending_keys(std::int64_t n)
{
    std::vector<std::int32_t> keys(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = static_cast<std::int32_t>(i);
    return keys;
}

#endif
