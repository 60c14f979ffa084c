/*
 * Drives BufferedReader over an in-memory source that can return short reads, count its calls and
 * fail from a chosen offset. The source's bytes follow from their offsets, so a result can be
 * checked without a second copy of the data. The tests cover requests that need several source
 * reads, small reads shared from one block, and errors met halfway through a request.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "mxf/buffered_reader.hpp"

namespace ovik {
namespace {

// A source that hands out at most `chunk` bytes per read, like a pipe or a network file.
class ChunkyReader final : public mxf_regxml::Reader {
public:
    ChunkyReader(std::size_t size, std::size_t chunk) : bytes_(size), chunk_(chunk) {
        // The byte at offset n is n modulo 256, because the 8-bit counter wraps: offset 8000 holds
        // 64.
        std::iota(bytes_.begin(), bytes_.end(), std::uint8_t{0});
    }
    std::expected<std::size_t, std::string> read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        ++reads;
        // Only the starting offset is compared, so a read that begins below fail_from may still
        // return bytes beyond it.
        if (fail_from && offset >= *fail_from) return std::unexpected(std::string("Input/output error"));
        if (offset >= bytes_.size()) return 0;
        const std::size_t count = std::min({buffer.size(), chunk_, static_cast<std::size_t>(bytes_.size() - offset)});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer.begin());
        return count;
    }
    std::uint64_t size() const override { return bytes_.size(); }

    int reads = 0;
    std::optional<std::uint64_t> fail_from;

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t chunk_;
};

// Needs count to be no larger than out.size(). The cast wraps the offset just as the source's fill
// does.
bool holds_offsets(const std::vector<std::uint8_t>& out, std::uint64_t offset, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (out[i] != static_cast<std::uint8_t>(offset + i)) return false;
    }
    return true;
}

TEST(BufferedReader, FillsWholeRequestsFromShortReads) {
    const struct {
        std::uint64_t offset;
        std::size_t count;
        std::size_t expected;
    } cases[] = {
        {0, 16, 16},
        {8000, 1000, 1000},         // crosses the end of the buffered block
        {100, 20'000, 20'000},      // larger than the buffer
        {99'990, 100, 10},          // the source ends first
        {100'000, 10, 0},
        {200'000, 10, 0},
    };
    for (const auto& c : cases) {
        // A new source and reader for each case keep blocks buffered by one request from serving
        // the next.
        ChunkyReader source(100'000, 3000);
        BufferedReader reader(source);
        std::vector<std::uint8_t> out(c.count);
        const auto read = reader.read_at(c.offset, out);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, c.expected) << c.offset;
        EXPECT_TRUE(holds_offsets(out, c.offset, *read)) << c.offset;
    }
}

TEST(BufferedReader, ServesSmallReadsFromOneBlock) {
    // The chunk is as large as the source, so filling a block is never split and the count of one
    // read is meaningful.
    ChunkyReader source(100'000, 100'000);
    BufferedReader reader(source);
    std::vector<std::uint8_t> out(16);
    for (std::uint64_t offset = 0; offset + 16 <= BufferedReader::buffer_size; offset += 16) {
        ASSERT_EQ(reader.read_at(offset, out), 16u);
        ASSERT_TRUE(holds_offsets(out, offset, 16));
    }
    EXPECT_EQ(source.reads, 1);
    EXPECT_EQ(reader.size(), 100'000u);
}

TEST(BufferedReader, PassesTheSourcesErrorOn) {
    ChunkyReader source(100'000, 50);  // the second read of the request fails
    source.fail_from = 8192;
    BufferedReader reader(source);
    // The request covers 8150 to 8249. A 50-byte read from 8150 succeeds and ends at 8199, the
    // next starts past 8192 and fails, and the caller gets the error instead of a short count.
    std::vector<std::uint8_t> out(100);
    EXPECT_EQ(reader.read_at(8150, out), std::unexpected(std::string("Input/output error")));
}

}  // namespace
}  // namespace ovik
