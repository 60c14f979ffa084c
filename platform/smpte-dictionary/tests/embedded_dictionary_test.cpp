// Lookups in the dictionary built from the registers the program embeds: the definitions the
// MXF-to-RegXML converter and the label recognition rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/embedded_registers.hpp"
#include "smpte/dictionary.hpp"
#include "smpte/embedded_dictionary.hpp"

namespace {

using smpte::Dictionary;
using smpte::TypeKind;
using smpte::UL;

// A malformed URN records a non-fatal failure and hands back a default UL, so the calling test
// goes on but can no longer pass. An ASSERT macro cannot stand here: it expands to a bare return,
// which a function with a result does not allow.
UL ul(const char* urn) {
    const auto parsed = UL::from_urn(urn);
    EXPECT_TRUE(parsed.has_value()) << urn;
    return parsed.value_or(UL{});
}

// The caller needs a reference to a real dictionary, so when the embedded registers do not build
// there is nothing to return. The error text is recorded first, then the process is aborted, which
// also ends the tests that would have run after this one.
const Dictionary& dictionary() {
    const auto& built = smpte::embedded_dictionary();
    if (!built) {
        ADD_FAILURE() << built.error();
        std::abort();
    }
    return *built;
}

// Looks the type up by label and checks its symbol on the way, so a mistyped URN that happens to
// hit another type shows up as a wrong symbol and not as puzzling field values. A mismatch of the
// symbol still returns the type found.
const smpte::TypeDefinition& type_named(const char* urn, const char* symbol) {
    const smpte::TypeDefinition* type = dictionary().type(ul(urn));
    if (type == nullptr) {
        ADD_FAILURE() << "no type " << urn;
        // Static, because the function returns a reference that must outlive the call. The caller
        // then reads an empty definition, and its own checks fail in place of a null dereference.
        static const smpte::TypeDefinition none;
        return none;
    }
    EXPECT_EQ(type->symbol, symbol);
    return *type;
}

TEST(EmbeddedDictionary, HoldsEveryLeafDefinitionAndEveryLabel) {
    const auto counts = dictionary().counts();
    // Exact totals, tied to the embedded register texts: replacing a register by another edition
    // means updating these numbers as well.
    EXPECT_EQ(counts.elements, 3020u);
    EXPECT_EQ(counts.groups, 455u);
    EXPECT_EQ(counts.types, 501u);
    EXPECT_EQ(counts.labels, 3897u);
}

TEST(EmbeddedDictionary, FindsThePrefaceByTheKeyMxfWrites) {
    // A local set key: byte 6 is 0x53 where the register writes 0x7f.
    const UL key{{0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x2f, 0x00}};
    // For groups, byte 6 and the version byte 8 are zeroed in both the stored key and the one
    // looked up. So 02 53 01 01 here and 027f0101 in the register give the same key, and the 0x7f
    // at byte 6 is not treated as a wildcard.
    const smpte::GroupDefinition* preface = dictionary().group(key);
    ASSERT_NE(preface, nullptr);
    EXPECT_EQ(preface->symbol, "Preface");
    EXPECT_EQ(preface->name_space, "http://www.smpte-ra.org/reg/395/2014/13/1/aaf");
    EXPECT_TRUE(preface->is_concrete);
    EXPECT_EQ(preface->klv_syntax, "06 53");

    // Its items carry local tags: 3b02 is LastModifiedDate, mandatory.
    const auto last_modified = std::find_if(preface->items.begin(), preface->items.end(),
                                            [](const auto& item) { return item.local_tag == 0x3b02; });
    // The search yields end() when no item has the tag, so this has to stop the test before the
    // iterator is dereferenced.
    ASSERT_NE(last_modified, preface->items.end());
    EXPECT_EQ(last_modified->element, ul("urn:smpte:ul:060e2b34.01010102.07020110.02040000"));
    EXPECT_FALSE(last_modified->is_optional);
    const smpte::ElementDefinition* element = dictionary().element(last_modified->element);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->symbol, "FileLastModified");

    // The parent chain ends at InterchangeObject, which brings InstanceID (3c0a).
    ASSERT_TRUE(preface->parent.has_value());
    // The parent is held as an optional label and resolved through the same group lookup. The
    // chain is one step long here: Preface, then InterchangeObject, which has no parent of its
    // own.
    const smpte::GroupDefinition* parent = dictionary().group(*preface->parent);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->symbol, "InterchangeObject");
    EXPECT_FALSE(parent->parent.has_value());
    EXPECT_FALSE(parent->is_concrete);
    const auto instance = std::find_if(parent->items.begin(), parent->items.end(),
                                       [](const auto& item) { return item.local_tag == 0x3c0a; });
    ASSERT_NE(instance, parent->items.end());
    EXPECT_EQ(instance->element, ul("urn:smpte:ul:060e2b34.01010101.01011502.00000000"));
}

TEST(EmbeddedDictionary, FindsGroupsRegisteredWithAWildcardByte) {
    // DMS1Framework is registered as 0d010401.017f0100; ProductionFramework is 0d010401.01010100.
    const smpte::GroupDefinition* exact = dictionary().group(ul("urn:smpte:ul:060e2b34.02530101.0d010401.01010100"));
    // The label ending 01010100 fits both entries, since the wildcard at byte 14 of 017f0100
    // accepts 0x01 too. Getting ProductionFramework shows that the exact probe is made before the
    // wildcard tables.
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->symbol, "ProductionFramework");
    // Byte 14 is 0x45, for which there is no exact entry. Masking that byte leaves the key under
    // which DMS1Framework is kept.
    const smpte::GroupDefinition* wild = dictionary().group(ul("urn:smpte:ul:060e2b34.02530101.0d010401.01450100"));
    ASSERT_NE(wild, nullptr);
    EXPECT_EQ(wild->symbol, "DMS1Framework");
}

TEST(EmbeddedDictionary, FindsElementsWithTheirNamespaceAndType) {
    const UL instance_id{{0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x15, 0x02, 0, 0, 0, 0}};
    const smpte::ElementDefinition* element = dictionary().element(instance_id);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->symbol, "InstanceID");
    EXPECT_EQ(element->name_space, "http://www.smpte-ra.org/reg/335/2012");
    ASSERT_TRUE(element->type.has_value());
    // The element's type is a label, and its definition is fetched by a second lookup. The
    // optional is checked first because dereferencing an empty one is undefined.
    const smpte::TypeDefinition* type = dictionary().type(*element->type);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->symbol, "UUID");
    EXPECT_EQ(type->kind, TypeKind::FixedArray);
    EXPECT_EQ(type->size, 16u);
}

TEST(EmbeddedDictionary, IgnoresTheVersionByteButNoOtherForElements) {
    // InstanceID is registered with version 01; files may carry any version.
    EXPECT_NE(dictionary().element(ul("urn:smpte:ul:060e2b34.0101010d.01011502.00000000")), nullptr);
    // Byte 6 counts for elements, unlike for groups.
    EXPECT_EQ(dictionary().element(ul("urn:smpte:ul:060e2b34.01015301.01011502.00000000")), nullptr);
    // Byte 12 is 0x90 where InstanceID has 0x02. That position is compared, so the lookup must
    // come back empty and not settle for a near match.
    EXPECT_EQ(dictionary().element(ul("urn:smpte:ul:060e2b34.01010101.01011590.00000000")), nullptr);
}

TEST(EmbeddedDictionary, DescribesIntegerTypes) {
    struct Case {
        const char* urn;
        const char* symbol;
        std::uint32_t size;
        bool is_signed;
    };
    // The sizes are in bytes: 4 for the 32-bit type and 8 for the 64-bit one. The symbol is part
    // of the row, so type_named can check that the label leads to the type the row means.
    for (const Case& c : {Case{"urn:smpte:ul:060e2b34.01040101.01010100.00000000", "UInt8", 1, false},
                          Case{"urn:smpte:ul:060e2b34.01040101.01010700.00000000", "Int32", 4, true},
                          Case{"urn:smpte:ul:060e2b34.01040101.01010800.00000000", "Int64", 8, true}}) {
        SCOPED_TRACE(c.symbol);
        const auto& type = type_named(c.urn, c.symbol);
        EXPECT_EQ(type.kind, TypeKind::Integer);
        EXPECT_EQ(type.size, c.size);
        EXPECT_EQ(type.is_signed, c.is_signed);
    }
}

TEST(EmbeddedDictionary, DescribesComposedTypes) {
    const auto& boolean = type_named("urn:smpte:ul:060e2b34.01040101.01040100.00000000", "Boolean");
    EXPECT_EQ(boolean.kind, TypeKind::Enumeration);
    // Sizes are asserted before indexing, here and for the members below, since reading past the
    // end of a vector is undefined. The checks by index also fix the order: False comes before
    // True, and Numerator before Denominator.
    ASSERT_EQ(boolean.values.size(), 2u);
    EXPECT_EQ(boolean.values[0].symbol, "False");
    // Enumeration values are kept as text, hence "0" and not the number 0. The integer type that
    // carries them is given by base_type, here the label of UInt8.
    EXPECT_EQ(boolean.values[0].value, "0");
    EXPECT_EQ(boolean.values[1].symbol, "True");
    EXPECT_EQ(boolean.values[1].value, "1");
    EXPECT_EQ(boolean.base_type, ul("urn:smpte:ul:060e2b34.01040101.01010100.00000000"));

    const auto& rational = type_named("urn:smpte:ul:060e2b34.01040101.03010100.00000000", "Rational");
    EXPECT_EQ(rational.kind, TypeKind::Record);
    ASSERT_EQ(rational.members.size(), 2u);
    EXPECT_EQ(rational.members[0].symbol, "Numerator");
    EXPECT_EQ(rational.members[1].symbol, "Denominator");
    EXPECT_EQ(rational.members[0].type, ul("urn:smpte:ul:060e2b34.01040101.01010700.00000000"));

    const auto& auid = type_named("urn:smpte:ul:060e2b34.01040101.01030100.00000000", "AUID");
    ASSERT_EQ(auid.members.size(), 4u);
    EXPECT_EQ(auid.members[3].symbol, "Data4");

    // A strong reference names the group it refers to.
    const auto& strong = type_named("urn:smpte:ul:060e2b34.01040101.05021300.00000000", "PackageStrongReference");
    EXPECT_EQ(strong.kind, TypeKind::StrongReference);
    ASSERT_TRUE(strong.base_type.has_value());
    // The meaning of base_type depends on the kind: for the Boolean enumeration it is the label of
    // a type, for a strong reference the label of a group. That is why this one is resolved with
    // group() and not type().
    const smpte::GroupDefinition* target = dictionary().group(*strong.base_type);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->symbol, "Package");

    // A weak reference keeps its target path: the set it starts from, then the properties followed.
    const auto& weak = type_named("urn:smpte:ul:060e2b34.01040101.05010600.00000000", "PackageWeakReference");
    EXPECT_EQ(weak.kind, TypeKind::WeakReference);
    const std::vector<UL> path{ul("urn:smpte:ul:060e2b34.027f0101.0d010101.01012f00"),
                               ul("urn:smpte:ul:060e2b34.01010102.06010104.02010000"),
                               ul("urn:smpte:ul:060e2b34.01010102.06010104.05010000")};
    // Comparing the whole vectors checks the number of steps and their order along with the
    // labels. The first step is a group label in its register form, with 0x7f at byte 6.
    EXPECT_EQ(weak.target_path, path);

    const auto& text = type_named("urn:smpte:ul:060e2b34.01040101.01100200.00000000", "UTF16String");
    EXPECT_EQ(text.kind, TypeKind::String);
    EXPECT_EQ(text.qualifiers, "isOrdered isCountImplicit isSizeImplicit");
}

TEST(EmbeddedDictionary, NamesLabels) {
    struct Case {
        const char* urn;
        const char* symbol;  // nullptr: unknown
    };
    // Rows differing in byte 8 alone, such as 04010102 and 04010101 for the first OP-Atom label,
    // must give the same symbol. For sound coding, 01000000 has its own entry, while 33000000 has
    // none and falls through to the wildcard entry. The last row changes the first four bytes,
    // which count as well.
    for (const Case& c : {
             // OP-Atom labels: the register writes version 02; byte 14 tells the track and clip counts.
             Case{"urn:smpte:ul:060e2b34.04010102.0d010201.10000000", "MXFOPAtom1Track1SourceClip"},
             Case{"urn:smpte:ul:060e2b34.04010101.0d010201.10000000", "MXFOPAtom1Track1SourceClip"},
             Case{"urn:smpte:ul:060e2b34.04010102.0d010201.10030000", "MXFOPAtomNTracksNSourceClips"},
             // The OP2a family label is a heading of the register, kept because files write it.
             Case{"urn:smpte:ul:060e2b34.04010102.0d010201.02010000", "MXFOP2aPlaylistItemsSinglePackage"},
             Case{"urn:smpte:ul:060e2b34.04010101.0d010201.02010100",
                  "MXFOP2aPlaylistItemsSinglePackageUniTrackStreamInternalNoProcessing"},
             Case{"urn:smpte:ul:060e2b34.04010101.0d010201.01010900",
                  "MXFOP1aSingleItemSinglePackageMultiTrackStreamInternal"},
             Case{"urn:smpte:ul:060e2b34.0401010a.04010202.71130000", "SMPTEVC3ID1253"},
             // A register byte 0x7f matches any byte, after every exact label was tried.
             Case{"urn:smpte:ul:060e2b34.0401010a.04020201.01000000", "SMPTE382MDefaultUncompressedSoundCoding"},
             Case{"urn:smpte:ul:060e2b34.0401010a.04020201.33000000", "UndefinedSoundCoding"},
             Case{"urn:smpte:ul:060e2b34.04010101.0d010201.7a000000", nullptr},
             Case{"urn:smpte:ul:0a0b0c0d.04010101.0d010201.10000000", nullptr},
         }) {
        SCOPED_TRACE(c.urn);
        const auto symbol = dictionary().label_symbol(ul(c.urn));
        if (c.symbol == nullptr) {
            // The message is evaluated just when the check fails, which is when the optional holds
            // a symbol, so dereferencing it here is valid.
            EXPECT_FALSE(symbol.has_value()) << *symbol;
        } else {
            // A fatal check leaves the whole test, so rows after a missing label are not tried. It
            // has to be fatal because the next line dereferences the optional.
            ASSERT_TRUE(symbol.has_value());
            EXPECT_EQ(*symbol, c.symbol);
        }
    }
}

// The links between definitions are what looking up their labels gives. Every definition that the
// Preface's sets can reach is checked, in a dictionary that was moved after it was built.
TEST(EmbeddedDictionary, LinksEveryDefinitionToTheLookupOfItsLabel) {
    // Builds its own dictionary, since the shared one is handed out as const and this test has to
    // move one. The links are plain pointers, so they hold after the move just if the definitions
    // they point to keep their addresses.
    const auto registers = ovik::assets::embedded_smpte_registers();
    auto built = Dictionary::from_registers(registers.elements, registers.groups, registers.types);
    ASSERT_TRUE(built.has_value());
    const Dictionary moved = std::move(*built);

    // Both vectors serve as work queue and as record of what was seen. A definition is added once
    // at most, so the walk ends even where definitions refer to one another in a circle.
    std::vector<const smpte::GroupDefinition*> groups;
    std::vector<const smpte::TypeDefinition*> types;
    auto visit_type = [&](const smpte::TypeDefinition* type) {
        // Null is accepted and dropped, so an unresolved link can be passed in without a check at
        // the call.
        if (type != nullptr && std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    };
    auto visit_group = [&](const smpte::GroupDefinition* group) {
        if (group != nullptr && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
    };
    visit_group(moved.group(ul("urn:smpte:ul:060e2b34.02530101.0d010101.01012f00")));
    // Without this, a missing Preface would leave both queues empty and the loop would check
    // nothing.
    ASSERT_EQ(groups.size(), 1u);
    std::size_t links = 0;
    // Two cursors run over queues that grow during the walk. Groups are taken first, and a type
    // may then add further groups through its base, so the loop goes on until both cursors have
    // caught up.
    for (std::size_t g = 0, t = 0; g < groups.size() || t < types.size();) {
        if (g < groups.size()) {
            // The reference is to the definition in the dictionary, not to the vector's slot, so
            // it stays valid when visit_group enlarges the vector.
            const smpte::GroupDefinition& group = *groups[g++];
            SCOPED_TRACE(group.symbol);
            EXPECT_EQ(group.parent_definition, group.parent ? moved.group(*group.parent) : nullptr);
            visit_group(group.parent_definition);
            for (const auto& item : group.items) {
                const smpte::ElementDefinition* element = moved.element(item.element);
                // Pointers are compared, not contents: the link must be the very object the lookup
                // returns. An item whose element is not registered must have a null link, and
                // there is then nothing further to follow.
                EXPECT_EQ(item.element_definition, element);
                if (element == nullptr) continue;
                EXPECT_EQ(element->type_definition, element->type ? moved.type(*element->type) : nullptr);
                visit_type(element->type_definition);
                ++links;
            }
            continue;
        }
        const smpte::TypeDefinition& type = *types[t++];
        SCOPED_TRACE(type.symbol);
        // The label in base_type is tried as a type and as a group. Where a table does not have
        // it, the lookup gives null and the matching link must be null too.
        EXPECT_EQ(type.base_type_definition, type.base_type ? moved.type(*type.base_type) : nullptr);
        EXPECT_EQ(type.base_group_definition, type.base_type ? moved.group(*type.base_type) : nullptr);
        visit_type(type.base_type_definition);
        visit_group(type.base_group_definition);
        for (const auto& member : type.members) {
            EXPECT_EQ(member.type_definition, moved.type(member.type));
            visit_type(member.type_definition);
        }
        ++links;
    }
    // Packages, tracks, sequences, references and records were all reached.
    EXPECT_GE(groups.size(), 25u);
    EXPECT_GE(types.size(), 50u);
    EXPECT_GE(links, 200u);
}

}  // namespace
