/*
 * Pins down how a name is read through a convention, which is one delimiter plus an ordered list
 * of segments. The tests go from the parts to the whole: segment names and guesses, the choice of
 * delimiter, splitting, then a NameConvention built from a sample name and applied by
 * split_by_convention. A second reader, parse_underscore_fields, takes a fixed layout without any
 * convention. The last tests carry conventions to JSON and back. Refusals come back as
 * std::nullopt, so results are asserted before they are read through.
 */
#include <gtest/gtest.h>

#include "convention.hpp"

namespace ovik {
namespace {

using S = Segment;

// The array is the expected cycle itself: the modulo closes the ring, so for i = 7 next(Ignore)
// must be order[8 % 8], which is Project.
TEST(Segment, NextCyclesThroughAllEightAndBack) {
    const Segment order[] = {S::Project, S::Series, S::Date, S::Camera, S::Rx, S::Timecode, S::Take, S::Ignore};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(next(order[i]), order[(i + 1) % std::size(order)]) << segment_name(order[i]);
        EXPECT_EQ(segment_from_name(segment_name(order[i])), order[i]);
    }
    // Names match by exact case: "Camera" is a segment, "camera" is not.
    EXPECT_EQ(segment_from_name("camera"), std::nullopt);
}

// A token that fits several rules gets the first. Digits must follow S, RX or EP for those rules
// to hold: "RX12" is Rx, while bare "RX" falls through and becomes a Camera at index 1. Six digits
// are a Date even when they could be a time, as "103015" shows, and "smith" is a Timecode because
// of its lower-case unit letters.
TEST(GuessSegment, FirstRuleThatHoldsDecides) {
    struct Case {
        const char* token;
        // The position decides the fallbacks. At 0 a token no other rule takes is the Project,
        // even an empty one; later, one or two letters or an empty token are a Camera and the rest
        // is Ignore.
        std::size_t index;
        Segment expected;
    };
    const Case cases[] = {
        {"S01", 1, S::Series},     {"s01", 0, S::Series},     {"S", 2, S::Camera},
        {"S", 0, S::Project},      {"RX12", 1, S::Rx},        {"ep3", 1, S::Rx},
        {"RX", 1, S::Camera},      {"EP", 0, S::Project},     {"C01", 0, S::Camera},
        {"c7", 3, S::Camera},      {"10h30m15s", 1, S::Timecode}, {"smith", 0, S::Timecode},
        {"10:30:15", 1, S::Timecode}, {"2024.05.06", 0, S::Timecode}, {"240506", 1, S::Date},
        {"103015", 0, S::Date},    {"A", 1, S::Camera},       {"AB", 1, S::Camera},
        {"ABC", 1, S::Ignore},     {"A1", 1, S::Ignore},      {"ABC", 0, S::Project},
        {"", 1, S::Camera},        {"", 0, S::Project},       {"::", 1, S::Ignore},
        {"S1a", 1, S::Ignore},     {"\xC3\xA9", 1, S::Ignore},  // a non-ASCII letter is no letter
        {"HMS", 1, S::Ignore},     // upper case letters are no timecode units
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guess_segment(c.token, c.index), c.expected) << '"' << c.token << "\" at " << c.index;
    }
}

TEST(GuessDelimiter, MoreDashesGiveDashElseUnderscore) {
    // One of each is a tie, which the underscore wins; the dash needs strictly more, such as the
    // two against one below.
    EXPECT_EQ(guess_delimiter("a-b_c"), U'_');
    EXPECT_EQ(guess_delimiter("a-b-c_d"), U'-');
    EXPECT_EQ(guess_delimiter("a_b"), U'_');
    EXPECT_EQ(guess_delimiter("a-b"), U'-');
    EXPECT_EQ(guess_delimiter("abc"), std::nullopt);
    EXPECT_EQ(guess_delimiter(""), std::nullopt);
}

// A text with n delimiters gives n + 1 pieces: "a__b_" has three underscores, hence four pieces,
// two of them empty. Dropping an empty piece would shift the later ones onto the wrong segments.
TEST(SplitAt, KeepsEveryPieceEmptyOnesIncluded) {
    EXPECT_EQ(split_at("", "_"), std::vector<std::string_view>{""});
    EXPECT_EQ(split_at("a__b_", "_"), (std::vector<std::string_view>{"a", "", "b", ""}));
    // The literal is broken before the b because a hex escape takes in every hex digit that
    // follows, so "\xB7b" would be read as a single escape.
    EXPECT_EQ(split_at("a\xC2\xB7" "b", "\xC2\xB7"), (std::vector<std::string_view>{"a", "b"}));
}

TEST(ConventionFromName, PieceCountMustMatchSegments) {
    const auto three = NameConvention::from_name("SHOW_0506_A", {S::Project, S::Date, S::Camera});
    ASSERT_TRUE(three);
    EXPECT_EQ(three->delimiter, U'_');
    EXPECT_EQ(three->segments, (std::vector<Segment>{S::Project, S::Date, S::Camera}));

    EXPECT_EQ(NameConvention::from_name("SHOW_0506_A", {S::Project, S::Date}), std::nullopt);
    // "__" holds an empty piece between the two underscores.
    EXPECT_TRUE(NameConvention::from_name("SHOW__A", {S::Project, S::Ignore, S::Camera}));
    // One piece and one segment agree in number, yet a name with neither dash nor underscore
    // offers no delimiter and is refused.
    EXPECT_EQ(NameConvention::from_name("SHOW", {S::Project}), std::nullopt);
    // More dashes than underscores: the dash delimits, so the underscore stays inside a piece.
    const auto dashed = NameConvention::from_name("a-b-c_d", {S::Project, S::Camera, S::Take});
    ASSERT_TRUE(dashed);
    EXPECT_EQ(dashed->delimiter, U'-');
}

TEST(SplitByConvention, ReadsPiecesIntoTheirFields) {
    const NameConvention convention{U'_', {S::Project, S::Series, S::Date, S::Camera, S::Rx, S::Timecode, S::Take}};
    // Six underscores give seven pieces for the seven segments. The doubled one yields the empty
    // piece that lands in rx and keeps 103015 and T2 in their places.
    const auto values = split_by_convention("P_S1_0506_A__103015_T2", convention);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->project, "P");
    EXPECT_EQ(values->series, "S1");
    EXPECT_EQ(values->date, "0506");
    EXPECT_EQ(values->camera, "A");
    EXPECT_EQ(values->rx, "");  // present, empty
    EXPECT_EQ(values->timecode, "103015");
    EXPECT_EQ(values->take, "T2");
}

TEST(SplitByConvention, AbsentFieldsRepeatsAndCountMismatch) {
    const NameConvention repeated{U'_', {S::Camera, S::Ignore, S::Camera}};
    const auto values = split_by_convention("A_x_B", repeated);
    ASSERT_TRUE(values);
    // Camera is listed twice and the later piece wins, B over A. The x falls to Ignore and is
    // stored nowhere, and fields the convention does not name stay nullopt, which is distinct from
    // present but empty.
    EXPECT_EQ(values->camera, "B");
    EXPECT_EQ(values->project, std::nullopt);
    EXPECT_EQ(values->take, std::nullopt);

    // A trailing delimiter gives one more, empty piece.
    EXPECT_EQ(split_by_convention("A_B_", NameConvention{U'_', {S::Project, S::Camera}}), std::nullopt);
    // The same three pieces fit once an Ignore is there to take the empty last one.
    EXPECT_TRUE(split_by_convention("A_B_", NameConvention{U'_', {S::Project, S::Camera, S::Ignore}}));
    // Without segments nothing is read, not even the empty name.
    EXPECT_EQ(split_by_convention("", NameConvention{U'_', {}}), std::nullopt);
    // A delimiter outside ASCII splits at its whole UTF-8 sequence.
    const auto dotted = split_by_convention("P\xC2\xB7" "C", NameConvention{U'\u00B7', {S::Project, S::Camera}});
    ASSERT_TRUE(dotted);
    EXPECT_EQ(dotted->camera, "C");
}

// At least four underscore pieces are needed. The fourth is split again at its dashes into
// timecode and take; whatever follows a second dash or a fourth underscore is dropped, as "x" and
// "rest" are here.
TEST(UnderscoreFields, ReadsTheFixedLayout) {
    EXPECT_EQ(parse_underscore_fields("A_B_C"), std::nullopt);
    EXPECT_EQ(parse_underscore_fields("A_B_0506_10h30m15s-T2-x_rest"),
              (UnderscoreFields{"A", "B", "0506", "10h30m15s", "T2"}));
    EXPECT_EQ(parse_underscore_fields("A_B_C_D"), (UnderscoreFields{"A", "B", "C", "D", std::nullopt}));
    // A dash with nothing after it gives a take that is present but empty; without a dash the take
    // is absent.
    EXPECT_EQ(parse_underscore_fields("A_B_C_D-"), (UnderscoreFields{"A", "B", "C", "D", ""}));
    EXPECT_EQ(parse_underscore_fields("___"), (UnderscoreFields{"", "", "", "", std::nullopt}));
}

TEST(UnderscoreFields, TimecodeWithoutUnitsDropsLowerCaseUnitsOnly) {
    EXPECT_EQ((UnderscoreFields{"", "", "", "10h30m15s", {}}).timecode_without_units(), "103015");
    EXPECT_EQ((UnderscoreFields{"", "", "", "10H30M", {}}).timecode_without_units(), "10H30M");
}

// The exact text is compared, so member order and the lack of spaces are part of what is fixed.
// Quotes and control characters are escaped, a tab in its short form and U+0001 as four hex
// digits.
TEST(ConventionJson, WritesCompactOrderedJson) {
    EXPECT_EQ((NameConvention{U'_', {S::Project, S::Date, S::Camera}}).to_json(),
              R"({"delimiter":"_","segments":["Project","Date","Camera"]})");
    EXPECT_EQ((NameConvention{U'-', {}}).to_json(), R"({"delimiter":"-","segments":[]})");
    EXPECT_EQ((NameConvention{U'"', {}}).to_json(), R"({"delimiter":"\"","segments":[]})");
    EXPECT_EQ((NameConvention{U'\t', {}}).to_json(), R"({"delimiter":"\t","segments":[]})");
    EXPECT_EQ((NameConvention{U'\x01', {}}).to_json(), R"({"delimiter":"\u0001","segments":[]})");
    // Characters outside ASCII are written as raw UTF-8. The expected text is an ordinary literal
    // because a raw string would keep \xC2\xB7 as backslashes and letters instead of two bytes.
    EXPECT_EQ((NameConvention{U'\u00B7', {}}).to_json(), "{\"delimiter\":\"\xC2\xB7\",\"segments\":[]}");
}

TEST(ConventionJson, RoundTripsEveryDelimiterKind) {
    const NameConvention conventions[] = {
        {U'-', {}},
        {U'_', {S::Project, S::Series, S::Date, S::Camera, S::Rx, S::Timecode, S::Take, S::Ignore, S::Camera}},
        {U'\\', {S::Take}},
        {U'\n', {S::Rx}},
        {U'\U0001F3AC', {S::Date}},  // outside the Basic Multilingual Plane
    };
    for (const NameConvention& convention : conventions) {
        const std::string text = convention.to_json();
        // Whole conventions are compared, so the delimiter, the segment order and the repeated
        // Camera must all survive.
        EXPECT_EQ(NameConvention::from_json(text), convention) << text;
    }
}

TEST(ConventionJson, ReadsEveryAcceptedForm) {
    struct Case {
        const char* text;
        NameConvention expected;
    };
    const Case cases[] = {
        {R"(["_",["Project"]])", {U'_', {S::Project}}},
        {R"({"segments":["Camera"],"delimiter":"_","note":1})", {U'_', {S::Camera}}},
        {R"({"note":{"a":1,"a":2},"delimiter":"_","segments":[]})", {U'_', {}}},  // skipped whatever it holds
        {R"({"delimiter":"_","segments":[{"Take":null},"Date"]})", {U'_', {S::Take, S::Date}}},
        {" \t\r\n{ \"delimiter\" : \"\\u00b7\" , \"segments\" : [ ] } \n", {U'\u00B7', {}}},
        {R"({"delimiter":"\ud83c\udfac","segments":[]})", {U'\U0001F3AC', {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameConvention::from_json(c.text), c.expected) << c.text;
    }
}

// A refusal covers the whole text: one bad segment or a repeated member gives nullopt, not a
// convention with the bad part left out.
TEST(ConventionJson, RefusesBadText) {
    const char* const cases[] = {
        R"({"delimiter":"__","segments":[]})",              // two characters
        R"({"delimiter":"","segments":[]})",                // none
        R"({"delimiter":"_","segments":["camera"]})",       // case counts
        R"({"delimiter":"_"})",                             // missing member
        R"({"segments":[]})",
        R"({"delimiter":"_","segments":[],"delimiter":"-"})",  // member given twice
        R"({"delimiter":"_","segments":[],"segments":[]})",
        R"(["_"])",                                         // array of the wrong length
        R"(["_",[],1])",
        R"({"delimiter":"_","segments":[{"Take":null,"Date":null}]})",  // segment object of two members
        R"({"delimiter":"_","segments":[{"Take":null,"Take":null}]})",
        R"({"delimiter":"_","segments":[{"Take":1}]})",
        R"({"delimiter":"_","segments":[{}]})",
        R"({"delimiter":"_","segments":[null]})",
        R"({"delimiter":"_","segments":"Project"})",
        R"({"delimiter":95,"segments":[]})",
        R"({"delimiter":"_","segments":[]} x)",              // trailing text
        R"({"delimiter":"_","segments":[]}{})",
        "\xEF\xBB\xBF{\"delimiter\":\"_\",\"segments\":[]}",  // byte order mark
        R"({"delimiter":"\ud800","segments":[]})",          // lone surrogate
        "{\"delimiter\":\"\xFF\",\"segments\":[]}",          // not UTF-8
        "",
        "null",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
    };
    for (const char* text : cases) {
        EXPECT_EQ(NameConvention::from_json(text), std::nullopt) << text;
    }
    // The JSON library stops reading at a NUL byte; text after one is still text after the value.
    const std::string_view after_nul("{\"delimiter\":\"_\",\"segments\":[]}\0x", 33);
    // The length is given by hand, 31 bytes of JSON plus the NUL and the x. Built from the pointer
    // alone, the view would end at the NUL and hold a text that is accepted.
    EXPECT_EQ(NameConvention::from_json(after_nul), std::nullopt);
}

TEST(ConventionJson, DeepNestingIsRefusedWithoutCrashing) {
    std::string text = R"({"delimiter":"_","segments":[],"note":)";
    text += std::string(100000, '[') + std::string(100000, ']') + "}";
    // Skipped members may be deep; the reader neither overflows its stack nor refuses them.
    EXPECT_EQ(NameConvention::from_json(text), (NameConvention{U'_', {}}));
    // Here the brackets are the value itself, not a skipped member, and they never close, so the
    // text is refused.
    EXPECT_EQ(NameConvention::from_json(std::string(100000, '[')), std::nullopt);
}

}  // namespace
}  // namespace ovik
