/*
 * Checks the text helpers that turn RegXML strings into values, from single strings up to lookups
 * in an element tree. The first tests feed tables of strings to the trimming and number functions,
 * where text that breaks the format gives nullopt, not a partial value. The later ones parse small
 * XML texts with pugixml, copy them into an ElementTree and look elements up by name. Those
 * lookups hand their text to the same number rules, so a change to a parser can show up in both
 * groups.
 */
#include <gtest/gtest.h>

#include <limits>

#include "mxf/regxml_text.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

// The element tree of a document, as the walk reads a RegXML text.
ElementTree load(const char* xml) {
    // The pugixml document ends with this function while the returned tree is still read by the
    // tests, so the tree must not depend on it.
    pugi::xml_document document;
    // pugixml drops comments by default. The extra flag keeps them as nodes, which the case with a
    // comment ahead of its text relies on.
    EXPECT_TRUE(document.load_string(xml, pugi::parse_default | pugi::parse_comments));
    return ElementTree::from_document(document);
}

TEST(RegxmlText, TrimsUnicodeWhiteSpaceOnly) {
    // Trimming works on both ends only: inner spaces stay, and text of nothing but white space
    // becomes empty. The lone \xc2 in the last case is also the first byte of U+0085 and U+00A0,
    // so a trimmer that looked at single bytes would wrongly remove it.
    const struct {
        std::string_view text;
        std::string_view trimmed;
    } cases[] = {
        {" \t\n\v\f\rX\r\n ", "X"},
        {"\xc2\x85\xc2\xa0" "X" "\xe1\x9a\x80", "X"},                      // U+0085, U+00A0, U+1680
        {"\xe2\x80\x80\xe2\x80\x8a" "X" "\xe2\x80\xa8\xe2\x80\xa9", "X"},  // U+2000, 200A, 2028, 2029
        {"\xe2\x80\xaf\xe2\x81\x9f" "X" "\xe3\x80\x80", "X"},              // U+202F, 205F, 3000
        {"\xe2\x80\x8b" "X", "\xe2\x80\x8b" "X"},                          // U+200B is no white space
        {"a b", "a b"},
        {" \xe3\x80\x80 ", ""},
        {"X\xc2", "X\xc2"},  // a cut sequence is left alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_unicode(c.text), c.trimmed) << c.text;
    }
}

TEST(RegxmlText, ReadsUnsignedNumbersByTheDecimalRule) {
    constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();
    // One optional plus sign and then ASCII digits must make up the whole text. Each row is read
    // at both widths: 4294967296 is 2^32, so it fits 64 bits but must give nullopt for 32 instead
    // of wrapping to 0.
    const struct {
        std::string_view text;
        std::optional<std::uint64_t> u64;
        std::optional<std::uint32_t> u32;
    } cases[] = {
        {"0", 0, 0},
        {"+42", 42, 42},
        {"007", 7, 7},
        {"4294967295", 4294967295u, 4294967295u},
        {"4294967296", 4294967296u, std::nullopt},
        {"18446744073709551615", u64_max, std::nullopt},
        {"18446744073709551616", std::nullopt, std::nullopt},
        {"99999999999999999999999", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"++1", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"\xd9\xa3", std::nullopt, std::nullopt},  // ARABIC-INDIC DIGIT THREE
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_u64(c.text), c.u64) << c.text;
        EXPECT_EQ(parse_u32(c.text), c.u32) << c.text;
    }
}

TEST(RegxmlText, ReadsSignedPositions) {
    EXPECT_EQ(parse_i64("-5"), -5);
    EXPECT_EQ(parse_i64("+5"), 5);
    // The lowest value has a magnitude one above the highest positive one, so reading the digits
    // as a positive int64 and negating afterwards would reject it. The next line shows the same
    // digits failing without the sign.
    EXPECT_EQ(parse_i64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(parse_i64("9223372036854775808"), std::nullopt);
    EXPECT_EQ(parse_i64("--5"), std::nullopt);
    EXPECT_EQ(parse_i64("-"), std::nullopt);
}

TEST(RegxmlText, ReadsRationals) {
    // Each side of the slash is read as a decimal number of its own, and a missing slash means the
    // number stands alone: "-2.5e1/2" is -25 / 2 = -12.5. A zero denominator gives nullopt even
    // when written -0.0, and so do the words inf and nan.
    const struct {
        std::string_view text;
        std::optional<double> value;
    } cases[] = {
        {"25/1", 25.0},
        {"30000/1001", 30000.0 / 1001.0},
        {"25", 25.0},
        {"-2.5e1/2", -12.5},
        {"+3/+2", 1.5},
        {".5", 0.5},
        {"0/1", 0.0},
        {"25/0", std::nullopt},
        {"25/-0.0", std::nullopt},
        {"x/1", std::nullopt},
        {"1/x", std::nullopt},
        {"25 /1", std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"inf", std::nullopt},
        {"nan/1", std::nullopt},
        {"1e", std::nullopt},
        {"1/2/3", std::nullopt},  // split at the first "/": "2/3" is no number
        // Whole numbers up to and past the digits a double holds exactly.
        {"000000000000025/1", 25.0},
        {"999999999999999/1", 999999999999999.0},
        {"9999999999999999/1", 9999999999999999.0},
        {"12345678901234567890/1", 12345678901234567890.0},
    };
    for (const auto& c : cases) {
        // The doubles are compared exactly, without a tolerance, so 30000/1001 has to come out as
        // the very quotient the compiler computes.
        EXPECT_EQ(parse_rational(c.text), c.value) << c.text;
    }
    // A well-formed number too large for a double becomes infinity and is not refused, so callers
    // can receive infinity although the word "inf" is rejected.
    EXPECT_EQ(parse_rational("1e999"), std::numeric_limits<double>::infinity());
}

TEST(RegxmlText, ElementTextIsTheFirstChildsCharacterData) {
    const ElementTree tree = load(R"(<r:Root xmlns:r="urn:x">
        <r:Plain> value </r:Plain>
        <r:Empty/>
        <r:Nested><r:Inner>x</r:Inner>tail</r:Nested>
        <r:Commented><!-- note -->text</r:Commented>
        <r:Data><![CDATA[raw]]></r:Data>
    </r:Root>)");
    const Element root = tree.root();
    // The surrounding spaces survive: reading an element's text does not trim it.
    EXPECT_EQ(element_text(find_descendant(root, "Plain")), " value ");
    EXPECT_EQ(element_text(find_descendant(root, "Empty")), std::nullopt);
    // Only the first child counts. Here it is an element, so the "tail" after it is not picked up;
    // in the next case a comment takes that first place in the same way.
    EXPECT_EQ(element_text(find_descendant(root, "Nested")), std::nullopt);
    EXPECT_EQ(element_text(find_descendant(root, "Commented")), std::nullopt);
    EXPECT_EQ(element_text(find_descendant(root, "Data")), "raw");
}

TEST(RegxmlText, FindTextStopsAtTheFirstElementOfTheName) {
    const ElementTree tree = load(R"(<Root>
        <A><Name>  </Name></A>
        <Name>second</Name>
        <b:Width xmlns:b="urn:b">+1920</b:Width>
        <Height>-1080</Height>
        <name>lower case</name>
    </Root>)");
    const Element root = tree.root();
    EXPECT_EQ(find_text(root, "Name"), std::nullopt);  // the first one is blank; the second is not looked at
    EXPECT_EQ(find_text(root, "Width"), "+1920");     // prefixes are ignored
    // The lookup and the unsigned rule combined: the plus sign is accepted here, while the minus
    // sign of Height gives nullopt although the element is there.
    EXPECT_EQ(find_u32(root, "Width"), 1920u);
    EXPECT_EQ(find_u32(root, "Height"), std::nullopt);
    // Names match by case, so the two earlier "Name" elements do not end this search.
    EXPECT_EQ(find_text(root, "name"), "lower case");
    EXPECT_EQ(find_text(root, "Root"), std::nullopt);  // the element itself is no descendant
    EXPECT_EQ(find_text(root, "Missing"), std::nullopt);
}

TEST(RegxmlText, WalksDeepDocumentsWithoutRecursion) {
    std::string xml;
    // The leaf sits below 200,000 open elements, so building the tree and searching it both have
    // to pass through every level. Code that made one nested call per level could run out of stack
    // here.
    constexpr int depth = 200'000;
    for (int i = 0; i < depth; ++i) xml += "<D>";
    xml += "<Leaf>found</Leaf>";
    for (int i = 0; i < depth; ++i) xml += "</D>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(xml.data(), xml.size()));
    const ElementTree tree = ElementTree::from_document(document);
    EXPECT_EQ(find_text(tree.root(), "Leaf"), "found");
}

}  // namespace
}  // namespace ovik
