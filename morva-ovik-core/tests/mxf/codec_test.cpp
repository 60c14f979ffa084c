/*
 * Checks how coding and pattern labels become display names. One group of tests reads an
 * operational pattern, one finds a codec family from a label or its symbol, and one refines that
 * family into a profile or class using the label, picture facts and bitrate. Symbol lookups are
 * small tables built by symbols(), so each case controls whether a label has a symbol. The cases
 * are tables run in a loop, with the input printed on failure.
 */
#include <gtest/gtest.h>

#include <map>

#include <fmt/format.h>

#include "mxf/codec.hpp"

namespace ovik {
namespace {

// A dictionary stand-in: only the labels listed have a symbol.
SymbolLookup symbols(std::map<std::string, std::string, std::less<>> table) {
    // The lambda owns the table, so a lookup stays valid after symbols() returns. The transparent
    // comparator std::less<> lets find() take the string_view without building a string.
    return [table = std::move(table)](std::string_view label) -> std::optional<std::string> {
        const auto it = table.find(label);
        if (it == table.end()) return std::nullopt;
        return it->second;
    };
}

// Answers nullopt for every label, which leaves the label alone to decide the result.
const SymbolLookup no_symbols = symbols({});

TEST(OperationalPattern, ReadsTheFourthGroup) {
    // The leading digits of the fourth group decide: 10 gives OP-Atom whether 03 or 00 follows,
    // while 0101, 0102 and 0103 give OP1a, OP1b and OP1c, and 0100 gives plain OP1. A missing
    // label yields empty text, but a label that is present and cannot be read yields Unknown.
    const struct {
        std::optional<std::string_view> label;
        std::string_view text;
    } cases[] = {
        {"urn:smpte:ul:060e2b34.04010102.0d010201.10030000", "OP-Atom"},
        {"urn:smpte:ul:060e2b34.04010101.0d010201.01010900", "OP1a"},
        {"urn:smpte:ul:060e2b34.04010101.0d010201.01020900", "OP1b"},
        {"urn:smpte:ul:060e2b34.04010101.0d010201.01030900", "OP1c"},
        {"urn:smpte:ul:060e2b34.04010101.0d010201.01000000", "OP1"},
        {"urn:smpte:ul:060e2b34.04010101.0d010201.1000.ff", "OP-Atom"},  // later groups do not matter
        {"urn:smpte:ul:060e2b34.04010101.0d010201.020", "Unknown"},      // fourth group too short
        {"urn:smpte:ul:060e2b34.04010101.0d010201", "Unknown"},          // no fourth group
        {"urn:smpte:ul:", "Unknown"},
        {"060e2b34.04010101.0d010201.10030000", "Unknown"},              // no prefix
        {"urn:smpte:ul:060e2b34.04010101.0d010201.02010100", "Unknown"},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(operational_pattern_text(c.label, no_symbols), c.text) << c.label.value_or("(absent)");
    }
}

TEST(OperationalPattern, OtherPatternsShowTheirSymbol) {
    // The same label gives Unknown in the test above, where it has no symbol. With one, the symbol
    // is shown unchanged.
    const SymbolLookup lookup = symbols({{"urn:smpte:ul:060e2b34.04010101.0d010201.02010100",
                                          "MXFOP2aPlaylistItemsSinglePackage"}});
    EXPECT_EQ(operational_pattern_text("urn:smpte:ul:060e2b34.04010101.0d010201.02010100", lookup),
              "MXFOP2aPlaylistItemsSinglePackage");
}

TEST(CodecFamily, ReadsTheCodingLabelTable) {
    // The first four digits of the fourth group choose the family. In the 71 block, 7101, 710a,
    // 7110 and 7113 are DNxHD and 7116, 711a and 7128 are DNxHR, while the neighbours 7100, 7114
    // and 7129 give the general DNx. In the 01 block, 0132 is AVC and 0140 is HEVC, but 0100 and
    // 0101 are MPEG-2.
    const struct {
        std::string_view fourth;  // the label's fourth group after "urn:smpte:ul:060e2b34.0401010a.04010202."
        std::string_view family;
    } cases[] = {
        {"71130000", "DNxHD"}, {"71010000", "DNxHD"}, {"710a0000", "DNxHD"}, {"71100000", "DNxHD"},
        {"71000000", "DNx"},   {"71140000", "DNx"},   {"71160000", "DNxHR"}, {"711a0000", "DNxHR"},
        {"71280000", "DNxHR"}, {"71290000", "DNx"},   {"01323100", "AVC"},   {"01400000", "HEVC"},
        {"01100000", "MPEG-1"}, {"01000000", "MPEG-2"}, {"01010000", "MPEG-2"}, {"01200000", "MPEG-4"},
        {"02020000", "DV"},    {"03010117", "JPEG 2000"}, {"03020000", "TIFF/EP"}, {"03030000", "VC-2"},
        {"03040000", "ACES"},  {"03050000", "VC-5"},  {"03060400", "ProRes"}, {"03070000", "DNx Uncompressed"},
        {"03080000", "JPEG XS"}, {"03090000", "FFV1"}, {"72000000", "VC-1"},
    };
    for (const auto& c : cases) {
        const std::string label = fmt::format("urn:smpte:ul:060e2b34.0401010a.04010202.{}", c.fourth);
        EXPECT_EQ(codec_family(label, no_symbols), c.family) << label;
    }
    // The third group 04010201 is enough on its own: neither an unknown fourth group nor a missing
    // one changes the answer.
    EXPECT_EQ(codec_family("urn:smpte:ul:060e2b34.0401010a.04010201.ffffffff", no_symbols), "Uncompressed");
    EXPECT_EQ(codec_family("urn:smpte:ul:060e2b34.0401010a.04010201", no_symbols), "Uncompressed");
    EXPECT_EQ(codec_family("060e2b34.0401010a.04010202.03060400", no_symbols), "ProRes");  // no prefix needed
    // Avid's own DNxHD label in its OP-Atom media.
    EXPECT_EQ(codec_family("urn:smpte:ul:060e2b34.04010101.0e040201.02040100", no_symbols), "DNxHD");
    // One digit away from the label above, this one matches no entry and has no symbol, so the
    // label itself comes back.
    EXPECT_EQ(codec_family("urn:smpte:ul:060e2b34.04010101.0e040201.02050100", no_symbols),
              "urn:smpte:ul:060e2b34.04010101.0e040201.02050100");
}

TEST(CodecFamily, FallsBackToTheSymbolAndThenTheLabel) {
    // No table entry matches 0500, so the result rests on the symbol given in each case.
    const std::string unknown_fourth = "urn:smpte:ul:060e2b34.0401010a.04010202.05000000";
    // The third group is two digits short. Written in full as 04010202, the same fourth group
    // would read as MPEG-2.
    const std::string short_third = "urn:smpte:ul:060e2b34.0401010a.040102.01000000";
    // A symbol is searched for known name parts. The order matters where one contains another:
    // AvidDNxHR444 holds both DNXHR and DNX, and testing DNX first would lose the more exact
    // family.
    const struct {
        std::string label;
        std::optional<std::string> symbol;
        std::string_view family;
    } cases[] = {
        {unknown_fourth, "AvidDNxHR444", "DNxHR"},                  // DNXHR before DNX
        {unknown_fourth, "SomethingVC-3Like", "DNx"},
        {unknown_fourth, "MPEG4AVCHighProfile", "AVC"},
        {unknown_fourth, "h.265Main", "HEVC"},                      // case does not matter
        {unknown_fourth, "AppleProResSomething", "ProRes"},
        {unknown_fourth, "SMPTE VC-1 advanced", "VC-1"},
        {unknown_fourth, "UncompressedPictureCoding", "Uncompressed"},
        {unknown_fourth, "MysteryCodec", "MysteryCodec"},           // no needle: the symbol itself
        {unknown_fourth, "", unknown_fourth},                       // an empty symbol counts as none
        {unknown_fourth, std::nullopt, unknown_fourth},
        {short_third, std::nullopt, short_third},
        {"urn:smpte:ul:060e2b34.0401010a.04010202.013", std::nullopt, "urn:smpte:ul:060e2b34.0401010a.04010202.013"},
    };
    for (const auto& c : cases) {
        // An empty symbol still goes into the table, so the lookup answers with an empty string,
        // whereas a missing one makes it answer nullopt. Both must end at the label.
        const SymbolLookup lookup = c.symbol ? symbols({{c.label, *c.symbol}}) : no_symbols;
        EXPECT_EQ(codec_family(c.label, lookup), c.family) << c.label << " " << c.symbol.value_or("(none)");
    }
}

// Depth comes last and defaults to absent, since only some DNxHD cases depend on it.
PictureFacts picture(std::optional<double> rate, std::optional<std::uint32_t> width, std::optional<std::uint32_t> height,
                     std::optional<std::uint32_t> depth = std::nullopt) {
    return PictureFacts{rate, width, height, depth};
}

TEST(RefineCodec, NamesProfilesAndClasses) {
    // The digits after 0132 are 00 here, which names no class, so these cases fall through to the
    // width.
    const std::string avc_unnamed = "urn:smpte:ul:060e2b34.0401010a.04010202.01320000";
    // For AVC the label outranks the picture: 013221 gives class 50 even at width 1920, and 013231
    // gives class 100 at 1440. Without a class in the label, width 1440 gives 50, 1920 gives 100
    // and 3840 gives 200, while a zero or absent width counts as 100. ProRes reads the third digit
    // pair of the fourth group, so both 03060400 and 99990400 give 422 HQ. DNxHR goes by the first
    // four digits, from 7124 for 444 to 7128 for LB. Codes that are too short or unlisted keep the
    // bare family name.
    const struct {
        std::string_view family;
        std::string coding;
        std::optional<PictureFacts> picture;
        std::optional<std::uint64_t> bitrate;
        std::string_view text;
    } cases[] = {
        // AVC-Intra: the label names the class ...
        {"AVC", "urn:smpte:ul:060e2b34.0401010a.04010202.01322100", picture(25, 1920, 1080), {}, "AVC-Intra 50"},
        {"AVC", "urn:smpte:ul:060e2b34.0401010a.04010202.01323100", picture(25, 1440, 1080), {}, "AVC-Intra 100"},
        {"AVC", "urn:smpte:ul:060e2b34.0401010a.04010202.01323200", picture(25, 1920, 1080), {}, "AVC-Intra 200"},
        {"AVC", "urn:smpte:ul:060e2b34.0401010a.04010202.01323102", std::nullopt, {}, "AVC-Intra 100"},
        // ... and otherwise the width decides.
        {"AVC", avc_unnamed, picture(25, 1920, 1080), {}, "AVC-Intra 100"},
        {"AVC", avc_unnamed, picture(25, 1440, 1080), {}, "AVC-Intra 50"},
        {"AVC", avc_unnamed, picture(25, 1, 1), {}, "AVC-Intra 50"},
        {"AVC", avc_unnamed, picture(25, 3840, 2160), {}, "AVC-Intra 200"},
        {"AVC", avc_unnamed, picture(25, 0, 0), {}, "AVC-Intra 100"},
        {"AVC", avc_unnamed, picture(25, std::nullopt, 1080), {}, "AVC-Intra 100"},
        {"AVC", avc_unnamed, std::nullopt, {}, "AVC-Intra 100"},
        {"AVC", "urn:smpte:ul:060e2b34.0401010a.04010202.0132", picture(25, 1440, 1080), {}, "AVC-Intra 50"},
        {"AVC", "urn:smpte:ul:060e2b34.0401010a.04010202.01310000", picture(25, 1920, 1080), {}, "AVC"},
        // ProRes and DNxHR profiles.
        {"ProRes", "urn:smpte:ul:060e2b34.0401010d.04010202.03060100", {}, {}, "ProRes 422 Proxy"},
        {"ProRes", "urn:smpte:ul:060e2b34.0401010d.04010202.03060200", {}, {}, "ProRes 422 LT"},
        {"ProRes", "urn:smpte:ul:060e2b34.0401010d.04010202.03060300", {}, {}, "ProRes 422"},
        {"ProRes", "urn:smpte:ul:060e2b34.0401010d.04010202.03060400", {}, {}, "ProRes 422 HQ"},
        {"ProRes", "urn:smpte:ul:060e2b34.0401010d.04010202.03060500", {}, {}, "ProRes 4444"},
        {"ProRes", "urn:smpte:ul:060e2b34.0401010d.04010202.03060600", {}, {}, "ProRes 4444 XQ"},
        {"ProRes", "urn:smpte:ul:060e2b34.0401010d.04010202.03060000", {}, {}, "ProRes"},
        {"ProRes", "urn:smpte:ul:060e2b34.0401010d.04010202.03060", {}, {}, "ProRes"},
        {"ProRes", "urn:smpte:ul:060e2b34.0401010d.0e040201.99990400", {}, {}, "ProRes 422 HQ"},  // found by symbol
        {"DNxHR", "urn:smpte:ul:060e2b34.0401010d.04010202.71240000", {}, {}, "DNxHR 444"},
        {"DNxHR", "urn:smpte:ul:060e2b34.0401010d.04010202.71250000", {}, {}, "DNxHR HQX"},
        {"DNxHR", "urn:smpte:ul:060e2b34.0401010d.04010202.71260000", {}, {}, "DNxHR HQ"},
        {"DNxHR", "urn:smpte:ul:060e2b34.0401010d.04010202.71270000", {}, {}, "DNxHR SQ"},
        {"DNxHR", "urn:smpte:ul:060e2b34.0401010d.04010202.71280000", {}, {}, "DNxHR LB"},
        {"DNxHR", "urn:smpte:ul:060e2b34.0401010d.04010202.71160000", {}, {}, "DNxHR"},
        {"DNxHR", "urn:smpte:ul:060e2b34.0401010d.04010202.712", {}, {}, "DNxHR"},
        // Other families are unchanged.
        {"JPEG 2000", "urn:smpte:ul:060e2b34.0401010d.04010202.03010117", picture(24, 1920, 1080), 1, "JPEG 2000"},
    };
    for (const auto& c : cases) {
        // An empty {} in a row means an absent picture or bitrate, not a picture with zero fields.
        EXPECT_EQ(refine_codec(c.family, c.coding, c.picture, c.bitrate), c.text) << c.family << " " << c.coding;
    }
}

// The bitrate is scaled to 29.97 frames per second and 1920x1080 before a class is chosen, so one
// class covers a format at several rates and sizes. In the last row, 120 Mbit/s at 1920x540
// doubles to 240 and lands in class 220, while the same bitrate at height 1080 stays at 120 and
// gives 145.
TEST(RefineCodec, DnxhdClassFollowsTheNormalisedBitrate) {
    const std::string label = "urn:smpte:ul:060e2b34.0401010a.04010202.71130000";
    // Class 36 takes 28 Mbit/s but not 65, and a value in a gap or above the top class gives plain
    // DNxHD, as a missing bitrate does. A depth of 10 adds the x, except to 444. Absent or zero
    // picture facts count as 29.97 and 1920x1080, which leaves 145 Mbit/s unscaled.
    const struct {
        std::optional<PictureFacts> picture;
        std::optional<std::uint64_t> bitrate;
        std::string_view text;
    } cases[] = {
        {picture(29.97, 1920, 1080), 145'000'000, "DNxHD 145"},
        {picture(29.97, 1920, 1080, 10), 145'000'000, "DNxHD 145x"},
        {picture(29.97, 1920, 1080, 8), 145'000'000, "DNxHD 145"},
        {picture(25, 1920, 1080), 121'000'000, "DNxHD 145"},          // 121 x 29.97 / 25 = 145.05
        {picture(29.97, 1280, 720), 60'000'000, "DNxHD 145"},         // 60 x 2,073,600 / 921,600 = 135
        {picture(29.97, 1920, 1080), 70'000'000, "DNxHD"},            // between the classes
        {picture(29.97, 1920, 1080), 36'000'000, "DNxHD 36"},
        {picture(29.97, 1920, 1080), 28'000'000, "DNxHD 36"},         // lower bound included
        {picture(29.97, 1920, 1080), 65'000'000, "DNxHD"},            // upper bound excluded
        {picture(29.97, 1920, 1080, 10), 220'000'000, "DNxHD 220x"},
        {picture(29.97, 1920, 1080, 10), 440'000'000, "DNxHD 444"},   // never suffixed
        {picture(29.97, 1920, 1080), 500'000'000, "DNxHD"},
        {picture(std::nullopt, std::nullopt, std::nullopt), 145'000'000, "DNxHD 145"},  // defaults
        {picture(0.0, 0, 1080), 145'000'000, "DNxHD 145"},            // unusable facts keep the defaults
        {std::nullopt, 145'000'000, "DNxHD 145"},
        {picture(29.97, 1920, 1080), std::nullopt, "DNxHD"},
        // A field-based 1080i picture reports its frame height, so DNxHD 120 (about 120 Mbit/s at
        // 29.97) lands in class 145 and not in class 220.
        {picture(29.97, 1920, 1080), 120'000'000, "DNxHD 145"},
        {picture(29.97, 1920, 540), 120'000'000, "DNxHD 220"},
    };
    for (const auto& c : cases) {
        // The trace prints 0 for the case without a bitrate.
        EXPECT_EQ(refine_codec("DNxHD", label, c.picture, c.bitrate), c.text) << c.bitrate.value_or(0);
    }
}

}  // namespace
}  // namespace ovik
