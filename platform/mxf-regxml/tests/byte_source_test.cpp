// The byte source serves views and copies from a window that it moves and grows, and reads only the
// bytes a conversion walks.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "mxf_regxml/converter.hpp"
#include "mxf_regxml/readers.hpp"
#include "support/test_dictionary.hpp"

namespace {

namespace fs = std::filesystem;
using mxf_regxml::detail::ByteSource;

// Bytes that say where they are, and a count of what was read from them.
class CountingReader final : public mxf_regxml::Reader {
public:
    explicit CountingReader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)), inner_(bytes_) {}
    static CountingReader pattern(std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
        return CountingReader(std::move(bytes));
    }

    std::expected<std::size_t, std::string> read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        ++reads;
        auto got = inner_.read_at(offset, buffer);
        if (got) bytes_read += *got;
        return got;
    }
    std::uint64_t size() const override { return bytes_.size(); }
    std::uint8_t at(std::uint64_t offset) const { return bytes_[offset]; }

    int reads = 0;
    std::uint64_t bytes_read = 0;

private:
    std::vector<std::uint8_t> bytes_;
    mxf_regxml::MemoryReader inner_;
};

bool holds(const CountingReader& reader, std::span<const std::uint8_t> got, std::uint64_t offset) {
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != reader.at(offset + i)) return false;
    }
    return true;
}

// Each step is a view or a copy, taken in turn from one source, so that later steps meet the window
// the earlier ones left: inside it, across its end, past it, larger than it.
TEST(ByteSource, ViewsAndCopiesHoldTheBytesAtTheirOffsets) {
    struct Step {
        bool copy;
        std::uint64_t offset;
        std::size_t count;
    };
    const std::vector<std::vector<Step>> walks = {
        {{false, 0, 25}, {false, 100, 4000}, {true, 8000, 1000}, {false, 8100, 16}},
        {{false, 0, 100}, {true, 50, 200'000}, {false, 250'000, 25}},
        {{true, 0, 10}, {true, 8191, 2}, {true, 8192, 70'000}, {false, 78'000, 65'552}},
        {{false, 290'000, 10'000}, {true, 299'000, 1000}, {true, 0, 300'000}},
        {{false, 0, 8192}, {false, 8192, 1}, {false, 8193, 16'384}, {true, 4096, 40'000}},
    };
    for (std::size_t w = 0; w < walks.size(); ++w) {
        CountingReader reader = CountingReader::pattern(300'000);
        ByteSource source(reader);
        for (const Step& step : walks[w]) {
            SCOPED_TRACE(testing::Message() << "walk " << w << (step.copy ? " copy " : " view ") << step.offset
                                            << "+" << step.count);
            if (step.copy) {
                std::vector<std::uint8_t> out(step.count);
                ASSERT_TRUE(source.read(step.offset, step.count, out.data()));
                EXPECT_TRUE(holds(reader, out, step.offset));
            } else {
                auto view = source.view(step.offset, step.count);
                ASSERT_TRUE(view);
                ASSERT_EQ(view->size(), step.count);
                EXPECT_TRUE(holds(reader, *view, step.offset));
            }
        }
    }
}

TEST(ByteSource, ReadsPastTheEndFailWithTheOffsetAsked) {
    CountingReader reader = CountingReader::pattern(10'000);
    ByteSource source(reader);
    std::vector<std::uint8_t> out(200);
    ASSERT_TRUE(source.view(9'000, 100));
    const auto cases = {std::pair<std::uint64_t, std::size_t>{9'900, 200}, {10'000, 1}, {20'000, 1}};
    for (const auto& [offset, count] : cases) {
        const auto copied = source.read(offset, count, out.data());
        ASSERT_FALSE(copied) << offset;
        EXPECT_EQ(copied.error().message, "unexpected end of file at byte " + std::to_string(offset));
        const auto viewed = source.view(offset, count);
        ASSERT_FALSE(viewed) << offset;
        EXPECT_EQ(viewed.error().message, "unexpected end of file at byte " + std::to_string(offset));
    }
}

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A header of a few kilobytes costs one small read, however large the file; an editing system's
// header is read up to its fill, once.
TEST(ByteSource, AConversionReadsLittleMoreThanTheHeader) {
    std::string why;
    const fs::path samples = mxf_regxml::testing::samples_folder(why);
    ASSERT_FALSE(samples.empty()) << why;
    const fs::path fixtures = fs::path(OVIK_SOURCE_DIR) / "morva-ovik-core/tests/fixtures/mxf";
    const struct {
        fs::path file;
        std::uint64_t most;  // bytes
        int reads;
    } cases[] = {
        // The header ends at byte 5,120 of 613,433.
        {fixtures / "DNXHD_145_2997DF_I.V01.0A1B2C02.mxf", ByteSource::first_fill, 1},
        // The sets of its 262 KB header end at byte 104,664; fill follows.
        {samples / "avid-style" / "A001C005_230415_R1AB.V01.A95D2D36.mxf", 140'000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        CountingReader reader(file_bytes(c.file));
        ASSERT_GT(reader.size(), 0u);
        std::string xml;
        ASSERT_TRUE(mxf_regxml::convert(reader, xml, mxf_regxml::testing::dictionary()));
        EXPECT_LE(reader.bytes_read, c.most);
        EXPECT_EQ(reader.reads, c.reads);
    }
}

}  // namespace
