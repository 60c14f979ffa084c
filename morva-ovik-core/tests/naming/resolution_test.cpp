/*
 * Checks how media is classed as HiRes, LoRes or UnknownRes, and how packages are sorted.
 * classify_resolution gets a folder, an optional codec and an optional bitrate; the cases show
 * that a later source decides only when the earlier ones settle nothing. Among packages of equal
 * name the expected order follows the text of the resolution, which has a test of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "naming/resolution.hpp"
#include "support/printers.hpp"

namespace ovik {
namespace {

using R = Resolution;

TEST(ClassifyResolution, FolderWordsThenCodecWordsThenBitrate) {
    struct Case {
        const char* folder;
        std::optional<std::string_view> codec;
        std::optional<std::uint64_t> bitrate;
        Resolution expected;
    };
    // Words are found inside longer names, which is why Slow and Explores count as low. The
    // bitrate is cut to whole Mbit/s before it is compared: 100'999'999 becomes 100, which is not
    // above the threshold, while 101'000'000 becomes 101 and is HiRes. A bitrate of 0 is a value
    // and gives LoRes; only a missing one gives UnknownRes.
    const Case cases[] = {
        // Folder words win over codec and bitrate; only the folder's own name counts.
        {"/media/Proxy Media", "AVC-Intra 100", 500'000'000, R::LoRes},
        {"/media/HIGHRES", "DNxHD 36", 1'000, R::HiRes},
        {"/media/Highlights", std::nullopt, std::nullopt, R::HiRes},
        {"/media/Fullerton", std::nullopt, std::nullopt, R::HiRes},
        {"/media/Slow", std::nullopt, std::nullopt, R::LoRes},
        {"/media/Explores", std::nullopt, std::nullopt, R::LoRes},        // holds "lores"
        {"/media/Explorers", std::nullopt, std::nullopt, R::UnknownRes},  // holds none of the words
        {"/media/hires_lowres", std::nullopt, std::nullopt, R::HiRes},   // the high words are tried first
        {"/Proxy/1", std::nullopt, std::nullopt, R::UnknownRes},         // the folder above is not read
        {"/Proxy/1/", std::nullopt, std::nullopt, R::UnknownRes},
        {"/media/Proxy/.", std::nullopt, std::nullopt, R::LoRes},
        {".", std::nullopt, 200'000'000, R::HiRes},                       // no own name: the bitrate decides
        {"/", "DNxHR HQ", std::nullopt, R::LoRes},
        {"/media/Pro\xFFxy", std::nullopt, std::nullopt, R::UnknownRes},  // not UTF-8: folder skipped
        // Codec words, any letter case.
        {"/media/1", "DNxHD 145", 500'000'000, R::LoRes},
        {"/media/1", "DNxHR HQ", std::nullopt, R::LoRes},
        {"/media/1", "AVC-Intra 100", 1, R::HiRes},
        {"/media/1", "h.264", std::nullopt, R::HiRes},
        {"/media/1", "avc vc-3", std::nullopt, R::HiRes},
        {"/media/1", "SMPTE VC-3", std::nullopt, R::LoRes},
        // Bitrate in whole Mbit/s against the threshold of 100.
        {"/media/1", "JPEG 2000", 100'999'999, R::LoRes},
        {"/media/1", "JPEG 2000", 101'000'000, R::HiRes},
        {"/media/1", std::nullopt, 0, R::LoRes},
        {"/media/1", "JPEG 2000", std::nullopt, R::UnknownRes},
    };
    for (const Case& c : cases) {
        // The last argument is the threshold in Mbit/s. In the failure message a missing bitrate
        // prints as 0, just like a real 0.
        EXPECT_EQ(classify_resolution(c.folder, c.codec, c.bitrate, 100), c.expected)
            << c.folder << " / " << c.codec.value_or("-") << " / " << c.bitrate.value_or(0);
    }
}

TEST(ResolutionText, FormatsEveryValue) {
    // The words HiRes and LoRes are also what {resolution} is expected to put into file names.
    EXPECT_EQ(fmt::format("{}|{}|{}", R::HiRes, R::LoRes, R::UnknownRes), "HiRes|LoRes|UnknownRes");
}

TEST(PackageOrder, ByNameBytesThenResolutionText) {
    using Package = std::pair<std::string, Resolution>;
    // Comparing bytes puts capitals before small letters, so Z (0x5A) sorts before a (0x61), and A
    // comes before A_1 because it is its beginning. Bytes must count as unsigned for 0xC3 to land
    // at the end.
    std::vector<Package> packages = {{"a", R::HiRes},       {"B", R::HiRes},  {"A_1", R::LoRes},
                                     {"A", R::UnknownRes},  {"A", R::HiRes},  {"A", R::LoRes},
                                     {"\xC3\xA9", R::HiRes}, {"Z", R::LoRes}};
    std::stable_sort(packages.begin(), packages.end(), [](const Package& x, const Package& y) {
        return package_order(x.first, x.second, y.first, y.second);
    });
    const std::vector<Package> expected = {{"A", R::HiRes}, {"A", R::LoRes}, {"A", R::UnknownRes},
                                           {"A_1", R::LoRes}, {"B", R::HiRes}, {"Z", R::LoRes},
                                           {"a", R::HiRes},  {"\xC3\xA9", R::HiRes}};  // bytes above 0x7F last
    EXPECT_EQ(packages, expected);
    // A sort needs a strict order: if equal packages compared as less, std::stable_sort would have
    // undefined behaviour.
    EXPECT_FALSE(package_order("A", R::HiRes, "A", R::HiRes));
}

}  // namespace
}  // namespace ovik
