// The dictionary built from small register texts written here: how labels are matched, which of
// two equal labels is kept, and how malformed registers are refused.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "assets/embedded_registers.hpp"
#include "smpte/dictionary.hpp"

namespace {

using smpte::Dictionary;
using smpte::UL;

// Turns a URN into a label for the lookups below. Bad text is reported with the URN and replaced
// by a default UL, so the test carries on in a failed state. The malformed URNs of the refusal
// tests must not go through here; they are put into the register text directly.
UL ul(const char* urn) {
    const auto parsed = UL::from_urn(urn);
    EXPECT_TRUE(parsed.has_value()) << urn;
    return parsed.value_or(UL{});
}

// Builds one entry from its parts. The body goes in after Kind as raw XML and holds what a given
// register adds, such as Type, TypeKind or Contents. Nothing is escaped, so arguments must already
// be valid XML text. An empty symbol still writes an empty Symbol element, which the "no symbol"
// row relies on.
std::string entry(std::string_view symbol, std::string_view urn, std::string_view body = "",
                  std::string_view kind = "LEAF") {
    return "<Entry><NamespaceName>http://example.com/ns</NamespaceName><Symbol>" + std::string(symbol) +
           "</Symbol><UL>" + std::string(urn) + "</UL><Kind>" + std::string(kind) + "</Kind>" + std::string(body) +
           "</Entry>";
}

// Wraps the entries in a root element of the given name. The XML declaration and its line break
// take 22 characters, and the "document type" row below cuts exactly those off with substr(22) to
// put a DOCTYPE in front of the root. Changing this first line means changing that number.
std::string register_text(std::string_view root, const std::string& entries) {
    return "<?xml version=\"1.0\"?>\n<" + std::string(root) + " xmlns=\"http://www.smpte-ra.org/schemas/x\"><Entries>" +
           entries + "</Entries></" + std::string(root) + ">";
}

// The three plain registers hold one valid entry apiece. A register without entries is refused, so
// a test that is about one register needs these to fill the other two places.
const std::string plain_elements =
    register_text("ElementsRegister", entry("InstanceID", "urn:smpte:ul:060e2b34.01010101.01011502.00000000"));
const std::string plain_groups =
    register_text("GroupsRegister", entry("Preface", "urn:smpte:ul:060e2b34.027f0101.0d010101.01012f00"));
const std::string plain_types = register_text(
    "TypesRegister",
    entry("UInt8", "urn:smpte:ul:060e2b34.01040101.01010100.00000000", "<TypeKind>Integer</TypeKind><TypeSize>1</TypeSize>"));

// Builds a dictionary for tests that expect success. A failure is recorded with its error text,
// and the caller then gets the dictionary of the plain registers, so that its remaining checks
// have an object to work on.
Dictionary build(const std::string& elements, const std::string& groups, const std::string& types) {
    auto built = Dictionary::from_registers(elements, groups, types);
    if (!built) {
        ADD_FAILURE() << built.error();
        return std::move(*Dictionary::from_registers(plain_elements, plain_groups, plain_types));
    }
    // The move is spelled out because *built is an lvalue: a plain return would ask for a copy, as
    // the implicit move covers a returned local variable but not a value held inside one.
    return std::move(*built);
}

// Folds a missing label into the text "(none)", so a table row can expect a symbol or its absence
// with one comparison. No register entry in these tests may use that text as its symbol.
std::string symbol_of(const Dictionary& dictionary, const char* urn) {
    const auto symbol = dictionary.label_symbol(ul(urn));
    return symbol ? std::string(*symbol) : std::string("(none)");
}

TEST(RegisterText, WildcardBytesMatchAnyByteButExactEntriesWin) {
    Dictionary dictionary = build(plain_elements, plain_groups, plain_types);
    // The wildcards are at byte 14 in AnyChannel and at bytes 14 and 15 in AnyChannelAnySub, which
    // gives two patterns. ChannelFive fits both of them, so it tests the exact match against each.
    const std::string labels = register_text(
        "LabelsRegister",
        entry("AnyChannel", "urn:smpte:ul:060e2b34.04010101.03020120.087f0000") +
            entry("AnyChannelAnySub", "urn:smpte:ul:060e2b34.04010101.03020120.087f7f00") +
            entry("ChannelFive", "urn:smpte:ul:060e2b34.04010101.03020120.08050000") +
            entry("Family", "urn:smpte:ul:060e2b34.04010101.03020120.00000000", "", "NODE"));
    ASSERT_TRUE(dictionary.add_labels(labels));

    struct Case {
        const char* urn;
        const char* symbol;
    };
    // Take 08093300: there is no exact entry, and masking byte 14 leaves 08003300, which
    // AnyChannel's key 08000000 does not equal. Masking bytes 14 and 15 leaves 08000000, and
    // AnyChannelAnySub matches. 08090000 would fit both patterns, but the one with fewer wildcard
    // bytes is tried first. In 08090001 the final 01 survives both masks, so nothing matches.
    for (const Case& c : {
             Case{"urn:smpte:ul:060e2b34.04010101.03020120.08050000", "ChannelFive"},  // exact beats wildcard
             Case{"urn:smpte:ul:060e2b34.0401010d.03020120.08050000", "ChannelFive"},  // any version byte
             Case{"urn:smpte:ul:060e2b34.04010101.03020120.08090000", "AnyChannel"},   // one wildcard
             Case{"urn:smpte:ul:060e2b34.04010101.03020120.087f0000", "AnyChannel"},   // the literal label
             Case{"urn:smpte:ul:060e2b34.04010101.03020120.08093300", "AnyChannelAnySub"},  // two wildcards
             Case{"urn:smpte:ul:060e2b34.04010101.03020120.08090001", "(none)"},       // byte 16 still counts
             Case{"urn:smpte:ul:060e2b34.04010101.03020120.00000000", "Family"},       // NODE labels are kept
             Case{"urn:smpte:ul:060e2b34.04015301.03020120.08050000", "(none)"},       // byte 6 counts for labels
         }) {
        EXPECT_EQ(symbol_of(dictionary, c.urn), c.symbol) << c.urn;
    }
}

TEST(RegisterText, GroupsIgnoreTheSetCodingByteAndNodesAreNoDefinitions) {
    // AnyFramework is placed before Framework on purpose of the order: were the first fitting
    // entry taken, the exact label further down would give the wrong group.
    const std::string groups = register_text(
        "GroupsRegister",
        entry("Heading", "urn:smpte:ul:060e2b34.027f0101.0d010101.00000000", "", "NODE") +
            entry("Preface", "urn:smpte:ul:060e2b34.027f0101.0d010101.01012f00") +
            entry("AnyFramework", "urn:smpte:ul:060e2b34.027f0101.0d010401.017f0100") +
            entry("Framework", "urn:smpte:ul:060e2b34.027f0101.0d010401.01010100"));
    Dictionary dictionary = build(plain_elements, groups, plain_types);
    const auto symbol = [&](const char* urn) {
        const smpte::GroupDefinition* group = dictionary.group(ul(urn));
        return group ? group->symbol : std::string("(none)");
    };
    EXPECT_EQ(symbol("urn:smpte:ul:060e2b34.02530101.0d010101.01012f00"), "Preface");
    // Two bytes differ from the register here, byte 6 (0x13 for 0x7f) and the version byte 8 (0x05
    // for 0x01). Both are zeroed for groups, so the entry is still found exactly.
    EXPECT_EQ(symbol("urn:smpte:ul:060e2b34.02130105.0d010101.01012f00"), "Preface");
    EXPECT_EQ(symbol("urn:smpte:ul:060e2b34.02530101.0d010401.01010100"), "Framework");
    EXPECT_EQ(symbol("urn:smpte:ul:060e2b34.02530101.0d010401.01050100"), "AnyFramework");
    EXPECT_EQ(symbol("urn:smpte:ul:060e2b34.02530101.0d010101.00000000"), "(none)");
    // Four entries were written and three are counted: the NODE heading is left out of the groups.
    // Labels differ in this, as the NODE entry Family in the test above can be looked up.
    EXPECT_EQ(dictionary.counts().groups, 3u);
}

TEST(RegisterText, TheFirstOfTwoEqualLabelsIsKept) {
    // Equal once the version byte is set aside.
    const std::string elements = register_text(
        "ElementsRegister", entry("First", "urn:smpte:ul:060e2b34.01010101.01011502.00000000") +
                                entry("Second", "urn:smpte:ul:060e2b34.01010105.01011502.00000000"));
    Dictionary dictionary = build(elements, plain_groups, plain_types);
    // The lookup uses the second entry's own URN, version 05, and still gets First: with byte 8
    // zeroed both entries have one key, and the later one is ignored. A repeated label does not
    // make the build fail.
    const smpte::ElementDefinition* element = dictionary.element(ul("urn:smpte:ul:060e2b34.01010105.01011502.00000000"));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->symbol, "First");
}

TEST(RegisterText, ReadsByteOrderMarkPrefixedNamesEscapesAndSurroundingWhiteSpace) {
    // The hex escapes end at "<" because that is no hex digit. Text starting with a digit or a
    // letter from a to f would be drawn into the last escape, so it would need a string literal of
    // its own.
    const std::string elements =
        "\xEF\xBB\xBF<!-- a comment before the root -->"
        "<r:ElementsRegister xmlns:r=\"http://www.smpte-ra.org/schemas/335/2012\"><r:Entries><r:Entry>"
        "<r:NamespaceName>http://example.com/a&amp;b</r:NamespaceName><r:Symbol>\n  Spaced\n</r:Symbol>"
        "<r:UL> urn:smpte:ul:060e2b34.01010101.01011502.00000000 </r:UL><r:Kind>LEAF</r:Kind>"
        "<r:Type><![CDATA[urn:smpte:ul:060e2b34.01040101.01010100.00000000]]></r:Type>"
        "</r:Entry></r:Entries></r:ElementsRegister>";
    Dictionary dictionary = build(elements, plain_groups, plain_types);
    const smpte::ElementDefinition* element = dictionary.element(ul("urn:smpte:ul:060e2b34.01010101.01011502.00000000"));
    ASSERT_NE(element, nullptr);
    // The line breaks and spaces around the symbol are gone. The UL was padded with spaces too,
    // and finding the element at all shows that they were dropped before it was parsed.
    EXPECT_EQ(element->symbol, "Spaced");
    EXPECT_EQ(element->name_space, "http://example.com/a&b");
    // The type's label came from a CDATA section, which must be read like ordinary text.
    EXPECT_EQ(element->type, ul("urn:smpte:ul:060e2b34.01040101.01010100.00000000"));
}

TEST(RegisterText, RefusesMalformedRegistersNamingTheRegisterAndTheCause) {
    // Of the right length and with its separators in place, so the final z of the third group is
    // the one thing wrong with it. It is named once because the expected message quotes it back.
    const std::string bad_ul = "urn:smpte:ul:060e2b34.01010101.0101150z.00000000";
    struct Case {
        const char* name;
        std::string elements, groups, types;
        std::string expected;  // the start of the error text, or a part of it after "..."
    };
    // Each row spoils one of the three registers and leaves the others plain, so the register
    // named in the message can be checked too. Entries are numbered from 1, with the symbol in
    // brackets once it is known; the row without a symbol therefore expects "entry 1:" alone. The
    // tag 3c0a0 has five hex digits and does not fit 16 bits, and a TypeSize of -1 must be refused
    // rather than wrapped to a large number.
    const Case cases[] = {
        {"empty text", "", plain_groups, plain_types, "Elements register: the text holds no XML element"},
        {"not XML", "this is not XML", plain_groups, plain_types, "Elements register: the text holds no XML element"},
        {"broken XML", "<ElementsRegister><Entries>", plain_groups, plain_types,
         "Elements register: XML parse error at byte"},
        {"wrong root", plain_groups, plain_groups, plain_types,
         "Elements register: the root element is <GroupsRegister>, expected <ElementsRegister>"},
        {"document type", "<!DOCTYPE ElementsRegister [<!ENTITY big \"xxxx\">]>" + plain_elements.substr(22),
         plain_groups, plain_types, "Elements register: document type declarations are not allowed"},
        {"no entries element", "<ElementsRegister/>", plain_groups, plain_types,
         "Elements register: the register has no <Entries> element"},
        {"no entries", register_text("ElementsRegister", ""), plain_groups, plain_types,
         "Elements register: the register holds no entries"},
        {"bad UL", register_text("ElementsRegister", entry("Broken", bad_ul)), plain_groups, plain_types,
         "Elements register: entry 1 (Broken): UL '" + bad_ul + "' is no universal label"},
        {"no symbol", register_text("ElementsRegister", entry("", "urn:smpte:ul:060e2b34.01010101.01011502.00000000")),
         plain_groups, plain_types, "Elements register: entry 1: no Symbol"},
        {"bad kind", register_text("ElementsRegister", entry("X", "urn:smpte:ul:060e2b34.01010101.01011502.00000000", "", "TWIG")),
         plain_groups, plain_types, "Elements register: entry 1 (X): Kind 'TWIG' is neither LEAF nor NODE"},
        {"bad element type", register_text("ElementsRegister", entry("X", "urn:smpte:ul:060e2b34.01010101.01011502.00000000", "<Type>UInt8</Type>")),
         plain_groups, plain_types, "Elements register: entry 1 (X): Type 'UInt8' is no universal label"},
        {"groups: wrong root", plain_elements, plain_types, plain_types,
         "Groups register: the root element is <TypesRegister>, expected <GroupsRegister>"},
        {"groups: bad local tag", plain_elements,
         register_text("GroupsRegister", entry("G", "urn:smpte:ul:060e2b34.027f0101.0d010101.01012f00",
                                               "<Contents><Record><UL>urn:smpte:ul:060e2b34.01010101.01011502.00000000</UL>"
                                               "<LocalTag>3c0a0</LocalTag></Record></Contents>")),
         plain_types, "Groups register: entry 1 (G): LocalTag '3c0a0' is no 16-bit hex number"},
        {"groups: bad flag", plain_elements,
         register_text("GroupsRegister", entry("G", "urn:smpte:ul:060e2b34.027f0101.0d010101.01012f00",
                                               "<Contents><Record><UL>urn:smpte:ul:060e2b34.01010101.01011502.00000000</UL>"
                                               "<IsOptional>maybe</IsOptional></Record></Contents>")),
         plain_types, "Groups register: entry 1 (G): IsOptional 'maybe' is neither true nor false"},
        {"groups: item without UL", plain_elements,
         register_text("GroupsRegister", entry("G", "urn:smpte:ul:060e2b34.027f0101.0d010101.01012f00",
                                               "<Contents><Record><LocalTag>3c0a</LocalTag></Record></Contents>")),
         plain_types, "Groups register: entry 1 (G): an item without UL"},
        {"types: bad size", plain_elements, plain_groups,
         register_text("TypesRegister", entry("T", "urn:smpte:ul:060e2b34.01040101.01010100.00000000",
                                              "<TypeKind>Integer</TypeKind><TypeSize>-1</TypeSize>")),
         "Types register: entry 1 (T): TypeSize '-1' is no unsigned number"},
        {"types: member without type", plain_elements, plain_groups,
         register_text("TypesRegister", entry("R", "urn:smpte:ul:060e2b34.01040101.03010100.00000000",
                                              "<TypeKind>Record</TypeKind><Facets><Facet><Symbol>A</Symbol></Facet></Facets>")),
         "Types register: entry 1 (R): no member Type"},
        {"types: bad target path", plain_elements, plain_groups,
         register_text("TypesRegister", entry("W", "urn:smpte:ul:060e2b34.01040101.05010600.00000000",
                                              "<TypeKind>WeakReference</TypeKind><Facets><Facet><Value>Preface</Value></Facet></Facets>")),
         "Types register: entry 1 (W): target path Value 'Preface' is no universal label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = Dictionary::from_registers(c.elements, c.groups, c.types);
        // Fatal, because there is no error text to read when the build succeeded. It leaves the
        // whole test, so later rows are not tried; the trace above tells which row it was.
        ASSERT_FALSE(result.has_value());
        // Compares as many characters as the row gives, starting at the front. A row can thus
        // leave off a changeable tail, such as the position after "XML parse error at byte". An
        // error shorter than the expected text does not match.
        EXPECT_EQ(result.error().substr(0, c.expected.size()), c.expected) << result.error();
    }
}

TEST(RegisterText, AFailedLabelsRegisterLeavesTheDictionaryAsItWas) {
    Dictionary dictionary = build(plain_elements, plain_groups, plain_types);
    // One good register goes in first, so that there is something to lose when the next one fails.
    ASSERT_TRUE(dictionary.add_labels(
        register_text("LabelsRegister", entry("OPAtom", "urn:smpte:ul:060e2b34.04010102.0d010201.10000000"))));

    // The second register fails on its second entry, after a first good one.
    const auto failed = dictionary.add_labels(register_text(
        "LabelsRegister", entry("Other", "urn:smpte:ul:060e2b34.04010101.0d010201.01010900") + entry("Bad", "urn:x")));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "Labels register: entry 2 (Bad): UL 'urn:x' is no universal label");
    // The count alone could hide a swap of one label for another, so the two lookups below check
    // that Other is absent and OPAtom is still there.
    EXPECT_EQ(dictionary.counts().labels, 1u);
    EXPECT_EQ(symbol_of(dictionary, "urn:smpte:ul:060e2b34.04010101.0d010201.01010900"), "(none)");
    EXPECT_EQ(symbol_of(dictionary, "urn:smpte:ul:060e2b34.04010102.0d010201.10000000"), "OPAtom");

    // A register of another kind is refused at its root element, although its entry is well formed
    // and has a valid label.
    const auto wrong_root = dictionary.add_labels(plain_types);
    ASSERT_FALSE(wrong_root.has_value());
    EXPECT_EQ(wrong_root.error(), "Labels register: the root element is <TypesRegister>, expected <LabelsRegister>");
}

TEST(RegisterText, RefusesTruncatedRegistersWithoutCrashing) {
    const auto registers = ovik::assets::embedded_smpte_registers();
    // The cuts fall at the very start, early on, in the middle and near the end. With 20
    // characters missing almost all of the text is intact, so a reader that overlooked unclosed
    // elements would accept it.
    for (const std::size_t length : {std::size_t{1}, std::size_t{2000}, registers.groups.size() / 2,
                                     registers.groups.size() - 20}) {
        SCOPED_TRACE(length);
        const auto result =
            Dictionary::from_registers(registers.elements, registers.groups.substr(0, length), registers.types);
        ASSERT_FALSE(result.has_value());
        // Searching backwards from position 0 can match at the very front alone, so this is a test
        // for a prefix. The rest of the message is left open, since it depends on where the text
        // was cut.
        EXPECT_EQ(result.error().rfind("Groups register: ", 0), 0u) << result.error();
    }
}

}  // namespace
