/*
 * Checks how names are built in Variables mode, from the pattern in a NamingConfig to the finished
 * file name. Most cases go through name_of, which creates a Namer from the configuration, lets
 * build_new_name fill the pattern for a file made from a few facts, and returns the name or the
 * error as one string. The cases set metadata, naming convention, package expression and
 * underscore layout against each other to show which source a variable takes first.
 * format_date_token is also tested directly, without a Namer.
 */
#include <gtest/gtest.h>

#include "naming/date_token.hpp"
#include "naming/namer.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

using testing::FileFacts;
using testing::make_file;

// Read by its underscore layout, this name gives EP101 as package prefix, CamA as camera, 103015
// as timecode and T3 as take. Its 0506 is the same month and day as in reference_facts, so a case
// that must tell the two date sources apart needs other values.
constexpr const char* kReferencePackage = "EP101_CamA_0506_103015-T3_x";

// Passing std::nullopt leaves the pattern unset, which differs from an empty one: unset makes
// build_new_name fail, while "" still yields "_V01.mxf".
NamingConfig variables_config(std::optional<std::string> pattern = "{prefix}_{date}_{camera}_{resolution}_{track}") {
    NamingConfig config;
    config.mode = NamingMode::Variables;
    config.date_format = "YYMMDD";
    config.slash_mode = SlashMode::Combine;
    config.slash_separator = " - ";
    config.pattern = std::move(pattern);
    return config;
}

// The remaining facts keep the defaults of FileFacts, with which the expected track label is V01.
FileFacts reference_facts() {
    return {.package = kReferencePackage, .last_modified = "2024-05-06 10:30:15.000"};
}

// The configuration is taken by value so that it can be moved into the Namer while the caller goes
// on changing its own. Errors come back as text instead of stopping the test, so a failed table
// row shows its reason in the comparison and the next rows still run.
std::string name_of(NamingConfig config, const MxfFile& file, Resolution resolution = Resolution::HiRes) {
    auto namer = Namer::create(std::move(config));
    if (!namer) return "namer failed: " + namer.error().text();
    auto name = build_new_name(*namer, file, resolution);
    if (!name) return "naming failed: " + name.error().text();
    return *name;
}

TEST(VariablesMode, ReferenceExampleWithTheDefaultPattern) {
    // With no prefix set the filled pattern starts as "_240506_CamA_HiRes_V01"; the leading
    // underscore is then dropped.
    EXPECT_EQ(name_of(variables_config(), make_file(reference_facts())), "240506_CamA_HiRes_V01.mxf");
}

TEST(VariablesMode, PatternsAndTheirCleanUp) {
    struct Case {
        const char* pattern;
        std::optional<std::string> prefix;
        const char* expected;
    };
    // Two rows traced: "__{camera}____{take}__" fills to "__CamA____T3__", underscore runs shrink
    // to one and the ends are trimmed, giving "CamA_T3", and "_V01" is added because the pattern
    // has no {track}. For "a?" the text "a?_V01" has nothing to collapse; only afterwards does the
    // question mark become an underscore, so the double one in "a__V01" survives.
    const Case cases[] = {
        {"{prefix}_{date}", "SHOW", "SHOW_240506_V01.mxf"},                 // track label appended
        {"{prefix}_{series}_{rx}", std::nullopt, "_V01.mxf"},               // everything empty
        {"", std::nullopt, "_V01.mxf"},                                     // empty pattern is a pattern
        {"{prefix}_{track}.MXF", "X", "X_V01.MXF.mxf"},                     // upper-case suffix kept
        {"{prefix}_{track}.mxf", "X", "X_V01.mxf"},                         // no second suffix
        {"{prefix}__Take1.2", "_A", "A_Take1.2_V01.mxf"},                   // short extension after the dot
        {"{prefix}_B.longer__x", "__A", "A_B.longer_x_V01.mxf"},            // over five bytes: no extension
        {"{prefix}.mxf.mxf", "X", "X_V01.mxf"},                             // suffixes dropped before the label
        {"{prefix}_{track}", "a?", "a__V01.mxf"},                           // sanitize runs after collapsing
        {"{prefix}_{track}", "{date}", "240506_V01.mxf"},                   // later placeholders are filled
        {"{prefix}_{track}", "{prefix}", "{prefix}_V01.mxf"},               // its own placeholder is not
        {"{foo}_{track", std::nullopt, "{foo}_{track_V01.mxf"},             // unknown text stays
        {"{track}{track}", std::nullopt, "V01V01.mxf"},                     // every occurrence
        {"__{camera}____{take}__", std::nullopt, "CamA_T3_V01.mxf"},
        {"{package_name}", std::nullopt, "EP101_CamA_0506_103015-T3_x_V01.mxf"},
        {"{timecode_in}:{date}", std::nullopt, "103015-240506_V01.mxf"},    // timecode without its units
    };
    for (const Case& c : cases) {
        NamingConfig config = variables_config(c.pattern);
        config.prefix = c.prefix;
        EXPECT_EQ(name_of(config, make_file(reference_facts())), c.expected) << c.pattern;
    }
}

TEST(VariablesMode, MissingPatternFails) {
    const auto namer = Namer::create(variables_config(std::nullopt));
    // Creating the Namer succeeds without a pattern; the error belongs to build_new_name.
    ASSERT_TRUE(namer);
    const auto name = build_new_name(*namer, make_file(reference_facts()), Resolution::HiRes);
    ASSERT_FALSE(name);
    EXPECT_EQ(name.error().kind(), CoreError::Kind::NamingPattern);
    EXPECT_EQ(name.error().text(), "Invalid naming pattern: Pattern required for variables mode");
}

TEST(VariablesMode, EveryVariableFromItsFirstSource) {
    // Plus signs keep empty values visible, since underscores would collapse: "CamA++++G7" shows
    // that project, series and rx are all empty.
    NamingConfig config = variables_config(
        "{prefix}+{date}+{timecode_in}+{camera}+{project}+{series}+{rx}+{group}+{package_prefix}+{take}+"
        "{original_8}+{resolution}+{package_name}+{track}+{uuid}");
    config.prefix = "PFX";
    config.date_format = "YYYY-MM-DD";
    // The expression may match anywhere in the package name: in "..._G7xyz" it finds G7 for group
    // and xyz for original_8.
    config.package_regex = "(?<group>G\\d)(?<original_8>\\w{0,3})";
    config.audio_camera_keys = {{"CamA", "mapped"}};  // {camera} is used as found
    FileFacts facts = reference_facts();
    facts.package = "Ignored / EP101_CamA_0506_10h30m15s-T3_G7xyz";
    // Differs on purpose from the 10h30m15s in the package name, so the expected 10003012 proves
    // that the metadata is asked first.
    facts.start_timecode = "10003012";
    facts.media_id = "5F2A3B4C1D";
    facts.kind = TrackKind::Audio;
    facts.number = 2;
    EXPECT_EQ(name_of(config, make_file(facts), Resolution::LoRes),
              "PFX+2024-05-06+10003012+CamA++++G7+EP101+T3+xyz+LoRes+EP101_CamA_0506_10h30m15s-T3_G7xyz+A02+"
              "5F2A3B4C1D.mxf");

    // Without metadata facts the underscore layout fills in; without the expression groups too.
    config.package_regex.reset();
    // Leaves {resolution} empty although LoRes is passed in, hence the two plus signs after
    // EP101_CamA.
    config.include_resolution = false;
    // The format must do without a year here, because the 0506 of the underscore layout holds only
    // month and day.
    config.date_format = "MM.DD";
    facts.last_modified.reset();
    facts.start_timecode.reset();
    facts.media_id.reset();
    EXPECT_EQ(name_of(config, make_file(facts), Resolution::LoRes),
              "PFX+05.06+103015+CamA+++++EP101+T3+EP101_CamA++EP101_CamA_0506_10h30m15s-T3_G7xyz+A02+.mxf");
}

TEST(VariablesMode, ConventionValuesComeFirstAndCountWhenEmpty) {
    NamingConfig config = variables_config("{date}+{timecode_in}+{camera}+{project}+{series}+{rx}+{package_prefix}+{take}");
    // Split at the dashes, the package below gives seven pieces for these seven segments: SHOW,
    // S01, EP3, 2024, an empty camera from the double dash, 10:30:15, and an empty take after the
    // last dash.
    config.convention = NameConvention{U'-', {Segment::Project, Segment::Series, Segment::Rx, Segment::Date,
                                              Segment::Camera, Segment::Timecode, Segment::Take}};
    FileFacts facts;
    facts.package = "SHOW-S01-EP3-2024--10:30:15-";
    // The convention's date is used unchanged whatever the format; its timecode keeps its digits only;
    // its empty camera and take are values, so nothing later is asked.
    EXPECT_EQ(name_of(config, make_file(facts)), "2024+103015++SHOW+S01+EP3+SHOW+_V01.mxf");

    // The metadata's date comes before the convention's.
    facts.last_modified = "2023-12-31T23:59:59";
    EXPECT_EQ(name_of(config, make_file(facts)), "231231+103015++SHOW+S01+EP3+SHOW+_V01.mxf");
}

TEST(VariablesMode, DateSources) {
    struct Case {
        std::optional<std::string> last_modified;
        const char* date_format;
        const char* package;
        const char* expected;
    };
    // The 0101 in most package names never equals the metadata's date, so a fallback is
    // recognisable in the result. In "24-05-06" the year is not four long, which rejects the whole
    // date and not just its year.
    const Case cases[] = {
        {"2024-05-06 10:30:15.000", "YYMMDD", "P_C_0101_1", "240506"},
        {"2024-05-06T10:30:15", "DD.MM.YYYY", "P_C_0101_1", "06.05.2024"},
        {"2024-05-06-07", "YYYYMMDD", "P_C_0101_1", "20240506"},      // further pieces ignored
        {"24-05-06", "YYMMDD", "P_C_0101_1", ""},                     // wrong lengths, YY blocks the layout
        {"24-05-06", "MMDD", "P_C_0101_1", "0101"},                   // falls to the underscore date
        {"abcd-ef-gh", "YYYY", "P_C_0101_1", "abcd"},                 // pieces are not tested for digits
        {std::nullopt, "MM-DD", "P_C_0506_1", "05-06"},
        {std::nullopt, "MMDD", "P_C_05a6_1", ""},                     // not digits
        {std::nullopt, "MMDD", "P_C_050607_1", ""},                   // not four bytes
        {std::nullopt, "YYMMDD", "P_C_0506_1", ""},                   // a format with YY never uses it
    };
    for (const Case& c : cases) {
        NamingConfig config = variables_config("{date}_{track}");
        config.date_format = c.date_format;
        FileFacts facts{.package = c.package, .last_modified = c.last_modified};
        // An empty date leaves "_V01", whose leading underscore is trimmed, so the expected name
        // has none.
        const std::string expected = std::string(c.expected).empty() ? "V01.mxf" : std::string(c.expected) + "_V01.mxf";
        EXPECT_EQ(name_of(config, make_file(facts)), expected) << c.last_modified.value_or("-") << " " << c.date_format;
    }
}

TEST(FormatDateToken, ReplacesTokensInOrder) {
    EXPECT_EQ(format_date_token("DD.MM.YYYY", "2024", "05", "06"), "06.05.2024");
    EXPECT_EQ(format_date_token("YYYYMMDD", "2024", "05", "06"), "20240506");
    EXPECT_EQ(format_date_token("YYMMDD", "2024", "05", "06"), "240506");
    // YYYY has to be replaced before YY, or the year 2024 would come out as 2424. The fifth Y
    // matches no token and stays.
    EXPECT_EQ(format_date_token("YYYYY", "2024", "05", "06"), "2024Y");
    // Without a year its tokens remain as plain text, while month and day are still filled in.
    EXPECT_EQ(format_date_token("YYMMDD", std::nullopt, "05", "06"), "YY0506");
    EXPECT_EQ(format_date_token("no tokens", "2024", "05", "06"), "no tokens");
    // The year is two characters in four bytes. Taking the last two bytes for YY would keep only
    // one of them.
    EXPECT_EQ(format_date_token("YY", "\xC3\xA9\xC3\xA9", "05", "06"), "\xC3\xA9\xC3\xA9");  // whole characters
}

TEST(VariablesMode, Original8IsCutByCharacters) {
    struct Case {
        const char* package;
        std::size_t cut_start;
        std::size_t cut_end;
        const char* expected;
    };
    // Cutting 2 from the start and 1 from the end of ABCDEFGH leaves CDEFG. A cut longer than the
    // value gives an empty value, not an error. In the row with two-byte characters, cutting bytes
    // would leave half a character at either end.
    const Case cases[] = {
        {"ABCDEFGH", 2, 1, "CDEFG_V01.mxf"},
        {"ABCDEFGH", 0, 0, "ABCDEFGH_V01.mxf"},
        {"ABCDEFGH", 9, 0, "_V01.mxf"},
        {"ABCDEFGH", 0, 20, "_V01.mxf"},
        {"\xC3\xA9" "BCDEFG\xC3\xA9", 1, 1, "BCDEFG_V01.mxf"},
        {"AB_CD_0506_1", 1, 1, "B_C_V01.mxf"},  // from the underscore prefix and camera
    };
    for (const Case& c : cases) {
        NamingConfig config = variables_config("{original_8}");
        // Matches only names of eight or more characters without an underscore. AB_CD_0506_1
        // therefore falls through to AB_CD, which loses one character at each end and becomes B_C.
        config.package_regex = "^(?<original_8>[^_]{8,})$";
        config.cut_start = c.cut_start;
        config.cut_end = c.cut_end;
        EXPECT_EQ(name_of(config, make_file({.package = c.package})), c.expected) << c.package;
    }
}

}  // namespace
}  // namespace ovik
