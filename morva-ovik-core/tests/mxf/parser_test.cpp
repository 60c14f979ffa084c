/*
 * Checks parse_regxml on small RegXML documents put together from text. The fragment helpers nest:
 * reference() goes into material(), field() fills both package helpers, and document() wraps the
 * packages in the enclosing elements. Most tests then go through parse_ok() and compare the
 * record's members; the failure tests call parse_regxml themselves, because parse_ok() counts an
 * error as a test failure. The order in which packages are joined is part of each case, since it
 * decides the order of names and which package wins.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "mxf/records.hpp"

namespace ovik {
namespace {

// The root binds both prefixes, r0 and r1, so the fragments can use them without declaring them.
// The body goes in as markup and is not escaped.
std::string document(std::string_view body) {
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r0:Preface xmlns:r0=\"urn:g\" xmlns:r1=\"urn:e\">"
        "<r1:ContentStorageObject><r0:ContentStorage><r1:Packages>{}</r1:Packages></r0:ContentStorage>"
        "</r1:ContentStorageObject></r0:Preface>",
        body);
}

// No value writes no element at all, while an empty value writes an empty element, so a test can
// tell a missing field from a blank one.
std::string field(std::string_view name, std::optional<std::string_view> value) {
    return value ? fmt::format("<r1:{0}>{1}</r1:{0}>", name, *value) : "";
}

// PackageTracks is written even when there are no references; name, id and time appear only when
// given.
std::string material(std::optional<std::string_view> name, std::optional<std::string_view> id = {},
                     std::optional<std::string_view> modified = {}, std::string_view references = "") {
    return fmt::format("<r0:MaterialPackage>{}{}{}<r1:PackageTracks>{}</r1:PackageTracks></r0:MaterialPackage>",
                       field("PackageName", name), field("PackageID", id), field("PackageLastModified", modified),
                       references);
}

std::string reference(std::string_view id) {
    return fmt::format("<r0:TimelineTrack><r0:SourceClip><r1:SourcePackageID>{}</r1:SourcePackageID></r0:SourceClip>"
                       "</r0:TimelineTrack>",
                       id);
}

// The descriptor is an element name, written as an empty element, because its presence and kind
// are what these tests vary. An empty one leaves out the whole EssenceDescription.
std::string source(std::optional<std::string_view> name, std::optional<std::string_view> id,
                   std::string_view descriptor = "", std::optional<std::string_view> modified = {}) {
    const std::string description =
        descriptor.empty() ? "" : fmt::format("<r1:EssenceDescription><r0:{}/></r1:EssenceDescription>", descriptor);
    return fmt::format("<r0:SourcePackage>{}{}{}{}</r0:SourcePackage>", field("PackageName", name),
                       field("PackageID", id), field("PackageLastModified", modified), description);
}

// The 1000 stands in the place of the file size. A gtest ASSERT cannot be used in a function that
// returns a value, so a failed parse is recorded and an empty record returned, and the caller's
// loop goes on with its next case.
MxfMetadata parse_ok(const std::string& xml) {
    auto parsed = parse_regxml(xml, 1000);
    EXPECT_TRUE(parsed) << (parsed ? "" : parsed.error().text());
    return parsed ? std::move(*parsed) : MxfMetadata{};
}

// The material package's name comes first, then each source name not met yet, joined by " / ". So
// CAM_A_0001 with the sources Tape 12 and CAM_A_0001 gives "CAM_A_0001 / Tape 12". Names are
// trimmed before they are compared, and a name of blanks only adds nothing, not even a separator.
TEST(ParseRegxml, PackageNames) {
    const struct {
        std::string body;
        std::string_view name;
    } cases[] = {
        {material("CAM_A_0001") + source("CAM_A_0001", "e", "CDCIDescriptor"), "CAM_A_0001"},
        {material("CAM_A_0001") + source("Tape 12", "t", "TapeDescriptor") + source("CAM_A_0001", "e", "CDCIDescriptor"),
         "CAM_A_0001 / Tape 12"},
        {material("  ") + source(" Clip ", "e", "CDCIDescriptor"), "Clip"},
        {material("clip") + source("Clip", "e"), "clip / Clip"},  // compared exactly
        {"<r0:MaterialPackage><r1:PackageName/><r1:PackageName>Second</r1:PackageName></r0:MaterialPackage>" +
             source("Own", "e"),
         "Own"},  // only the first PackageName of a package counts
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_ok(document(c.body)).package_name, c.name) << c.body;
    }
}

TEST(ParseRegxml, MissingPackageNameFails) {
    // The first body has a package without the element and one with only blanks in it; the second
    // has no packages at all. All of these count as no name.
    for (const std::string& body : {material(std::nullopt) + source(" \t", "e", "CDCIDescriptor"), std::string()}) {
        const auto parsed = parse_regxml(document(body), 1);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), CoreError::missing_field("PackageName"));
        EXPECT_EQ(parsed.error().text(), "Missing required metadata field: PackageName");
    }
}

TEST(ParseRegxml, PackageIdentifiersAndReferences) {
    const std::string null_umid =
        "urn:smpte:umid:00000000.00000000.00000000.00000000.00000000.00000000.00000000.00000000";
    // Six references leave two: the first is trimmed to aa.e1, the second repeats it, and the
    // all-zero identifier, the bare prefix and "0.0" name no package, which leaves aa.t1. They
    // stay in the order first met, not in the order of the source packages.
    const MxfMetadata metadata = parse_ok(document(
        material("Clip", " urn:smpte:umid:aa.m ", std::nullopt,
                 reference(" urn:smpte:umid:aa.e1 ") + reference("urn:smpte:umid:aa.e1") + reference(null_umid) +
                     reference("urn:smpte:umid:") + reference("0.0") + reference("urn:smpte:umid:aa.t1")) +
        source(std::nullopt, "urn:smpte:umid:aa.t1", "TapeDescriptor") +
        source(std::nullopt, "urn:smpte:umid:aa.i1", "ImportDescriptor") +
        source(std::nullopt, "urn:smpte:umid:aa.e1", "CDCIDescriptor") +
        source(std::nullopt, "urn:smpte:umid:aa.e1") +  // repeats are kept
        source(std::nullopt, std::nullopt, "WAVEPCMDescriptor") +  // own essence without an id keeps the earlier
        material("Clip", "urn:smpte:umid:aa.m2")));                // the last material package wins
    EXPECT_EQ(metadata.material_package_id, "urn:smpte:umid:aa.m2");
    EXPECT_EQ(metadata.referenced_package_ids,
              (std::vector<std::string>{"urn:smpte:umid:aa.e1", "urn:smpte:umid:aa.t1"}));
    EXPECT_EQ(metadata.source_package_ids,
              (std::vector<std::string>{"urn:smpte:umid:aa.t1", "urn:smpte:umid:aa.i1", "urn:smpte:umid:aa.e1",
                                        "urn:smpte:umid:aa.e1"}));
    EXPECT_EQ(metadata.essence_package_id, "urn:smpte:umid:aa.e1");

    // With two own-essence packages that both carry an id, the later one wins.
    const MxfMetadata later = parse_ok(
        document(material("Clip", std::nullopt) + source(std::nullopt, "e1", "CDCIDescriptor") +
                 source(std::nullopt, "e2", "CDCIDescriptor")));
    EXPECT_EQ(later.essence_package_id, "e2");
    EXPECT_EQ(later.material_package_id, std::nullopt);
}

// The sizes lie close around 32 and well to both sides of it. With 3 distinct ones a round
// references r0, r0, r1, r2, r0, so two rounds give ten references, of which three are expected,
// while all six source ids are kept.
TEST(ParseRegxml, RepeatsAreKeptOutAmongFewAndManyPackages) {
    // Names and references met again before and after the first few dozen distinct ones.
    for (const int distinct : {3, 31, 32, 33, 80}) {
        std::string references;
        std::string sources;
        std::string names = "Clip";
        std::vector<std::string> referenced;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < distinct; ++i) {
                references += reference(fmt::format("urn:smpte:umid:aa.r{}", i));
                // Meeting r0 again after every even i looks up a repeat while the list is still
                // growing, not only once it is full.
                if (i % 2 == 0) references += reference("urn:smpte:umid:aa.r0");
                sources += source(fmt::format("S{}", i), fmt::format("urn:smpte:umid:aa.s{}", i));
                // The second round brings nothing new, so the expected lists are filled in the
                // first one only.
                if (round == 0) {
                    names += fmt::format(" / S{}", i);
                    referenced.push_back(fmt::format("urn:smpte:umid:aa.r{}", i));
                }
            }
        }
        const MxfMetadata metadata =
            parse_ok(document(material("Clip", "urn:smpte:umid:aa.m", std::nullopt, references) + sources));
        EXPECT_EQ(metadata.package_name, names) << distinct;
        EXPECT_EQ(metadata.referenced_package_ids, referenced) << distinct;
        EXPECT_EQ(metadata.source_package_ids.size(), static_cast<std::size_t>(2 * distinct));
    }
}

// The first T becomes a space, every Z at the end is dropped, and ".000" is added only when there
// is no fraction: "2023-11-02T08:15:00.5ZZ" gives "2023-11-02 08:15:00.5", with the fraction not
// padded. The text is not checked as a date, as "2024T05T06" shows. The material package's time
// goes before that of the own essence, and a tape's time is not used.
TEST(ParseRegxml, LastModified) {
    const struct {
        std::string body;
        std::optional<std::string_view> modified;
    } cases[] = {
        {material("C", {}, "2024-05-06T10:30:15Z"), "2024-05-06 10:30:15.000"},
        {material("C", {}, "2024-05-06T10:30:15.250Z"), "2024-05-06 10:30:15.250"},
        {material("C", {}, "2023-11-02T08:15:00.5ZZ"), "2023-11-02 08:15:00.5"},
        {material("C", {}, "2024-05-06 10:30:15"), "2024-05-06 10:30:15.000"},
        {material("C", {}, "2024T05T06"), "2024 05T06.000"},
        {material("C") + source({}, "e", "CDCIDescriptor", "2023-11-02T08:15:00Z"), "2023-11-02 08:15:00.000"},
        {material("C", {}, "2020-01-01T00:00:00Z") + source({}, "e", "CDCIDescriptor", "2023-11-02T08:15:00Z"),
         "2020-01-01 00:00:00.000"},
        {material("C") + source({}, "t", "TapeDescriptor", "2023-11-02T08:15:00Z"), std::nullopt},
        // A later own-essence package without the time replaces the earlier time.
        {material("C") + source({}, "e1", "CDCIDescriptor", "2023-11-02T08:15:00Z") + source({}, "e2", "CDCIDescriptor"),
         std::nullopt},
        {material("C"), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_ok(document(c.body)).last_modified, c.modified) << c.body;
    }
}

TEST(ParseRegxml, OperationalPattern) {
    const std::string op_atom = "<r1:OperationalPattern>urn:smpte:ul:060e2b34.04010102.0d010201.10030000</r1:OperationalPattern>";
    std::string xml = document(material("C"));
    // The label belongs directly under the Preface, before the storage object. The searched tag
    // must match what document() writes, or insert would throw.
    xml.insert(xml.find("<r1:ContentStorageObject>"), op_atom);
    EXPECT_EQ(parse_ok(xml).operational_pattern, "OP-Atom");
    EXPECT_EQ(parse_ok(document(material("C"))).operational_pattern, "");
}

// The UTF-8 check comes before the XML parser. "<a>" takes bytes 0 to 2, so the first bad byte has
// index 3. The length counts the bytes that were still a valid start: two for e2 82 followed by
// "<", one for a surrogate (ed a0) or an overlong form (c0 af). A sequence cut off by the end of
// the input is called incomplete instead. Only the start of each message is compared, since the
// XML parser's own words may follow.
TEST(ParseRegxml, BadDocumentsFailWithTheirReason) {
    const struct {
        std::string xml;
        std::string_view prefix;
    } cases[] = {
        {"<a>\xff</a>", "MXF native parse failed: RegXML is not UTF-8: invalid utf-8 sequence of 1 bytes from index 3"},
        {"<a>\xe2\x82</a>", "MXF native parse failed: RegXML is not UTF-8: invalid utf-8 sequence of 2 bytes from index 3"},
        {"<a>\xed\xa0\x80</a>", "MXF native parse failed: RegXML is not UTF-8: invalid utf-8 sequence of 1 bytes"},
        {"<a>\xc0\xaf</a>", "MXF native parse failed: RegXML is not UTF-8: invalid utf-8 sequence of 1 bytes"},
        {"<a>\xf0\x9f\x98", "MXF native parse failed: RegXML is not UTF-8: incomplete utf-8 byte sequence from index 3"},
        {"<a><b></a>", "MXF native parse failed: RegXML parse: "},
        {"", "MXF native parse failed: RegXML parse: "},
        {"<!DOCTYPE a [<!ENTITY x \"y\">]><a><PackageName>&x;</PackageName></a>", "MXF native parse failed: RegXML parse: "},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_regxml(c.xml, 1);
        ASSERT_FALSE(parsed) << c.xml;
        EXPECT_EQ(parsed.error().kind(), CoreError::Kind::MxfNative);
        EXPECT_TRUE(parsed.error().text().starts_with(c.prefix)) << parsed.error().text();
    }
    // Valid UTF-8 of every length passes the check.
    const auto parsed = parse_regxml(
        "<MaterialPackage><PackageName>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</PackageName></MaterialPackage>", 1);
    // The sequences are two, three and four bytes long. The package is also the root here, without
    // prefixes or a Preface, and is still found.
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->package_name, "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace ovik
