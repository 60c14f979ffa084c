// Identifiers come from files: the hash that places them in tables must not let a file choose where.

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "header_metadata.hpp"

namespace {

using mxf_regxml::detail::Uuid;
using mxf_regxml::detail::UuidHash;

constexpr std::uint64_t k2 = 0xd6e8feb86659fd93ULL;

// The inverse of an odd number modulo 2^64, by Newton's iteration.
constexpr std::uint64_t inverse(std::uint64_t odd) {
    std::uint64_t x = odd;
    for (int i = 0; i < 6; ++i) x *= 2 - odd * x;
    return x;
}
static_assert(k2 * inverse(k2) == 1);

// The identifier whose hash, were it mixed without a seed, would be `wanted`: x ^= x >> 32 undoes
// itself, and a multiplication by an odd number is undone by its inverse.
Uuid aimed_at(std::uint64_t wanted) {
    std::uint64_t x = wanted ^ (wanted >> 32);
    x *= inverse(k2);
    x ^= x >> 32;
    Uuid id{};
    std::memcpy(id.data() + 8, &x, 8);
    return id;
}

TEST(UuidHash, IdentifiersAimedAtOneSlotSpreadOverTheTable) {
    // Two thousand identifiers that an unseeded hash would put on slot 0 of any table up to 2^32.
    constexpr std::size_t mask = 4095;
    std::set<std::size_t> slots;
    for (std::uint64_t i = 1; i <= 2000; ++i) slots.insert(UuidHash{}(aimed_at(i << 32)) & mask);
    EXPECT_GT(slots.size(), 1000u);
}

}  // namespace
