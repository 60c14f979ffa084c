/*
 * Tests the package-name mode of the file namer: the package name, after its slashes are resolved,
 * gets an optional resolution marker and a track label, and characters forbidden in file names are
 * replaced. Settings are collected in a NamingConfig and checked by Namer::create; the Namer is
 * then passed to the functions that build names or find the camera. Tests that need a Namer start
 * from package_config and adjust what they are about.
 */
#include <gtest/gtest.h>

#include "naming/namer.hpp"
#include "naming/sanitize.hpp"
#include "support/printers.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

using testing::FileFacts;
using testing::make_file;

NamingConfig package_config() {
    NamingConfig config;
    config.mode = NamingMode::PackageName;
    config.date_format = "YYMMDD";
    config.slash_mode = SlashMode::Combine;
    config.slash_separator = " - ";
    return config;
}

// Takes its own copy of config, so a test can go on changing the original and build another Namer
// without affecting the earlier one.
Namer make_namer(NamingConfig config) {
    auto namer = Namer::create(std::move(config));
    EXPECT_TRUE(namer) << namer.error().text();
    return std::move(*namer);
}

TEST(NamerCreate, RefusesBadTextsInOrder) {
    struct Case {
        const char* mode;
        const char* slash_mode;
        std::optional<std::string> regex;
        const char* text;
    };
    // The checks run in a fixed order and the first failure is the one reported: a bad mode hides
    // the bad slash_mode beside it, and a bad slash_mode hides the broken expression. Texts must
    // match exactly, so a capital letter or a trailing space is refused.
    const Case cases[] = {
        {"Variables", "both", std::nullopt, "Invalid naming pattern: Invalid naming mode: Variables"},
        {"package_name ", "combine", std::nullopt, "Invalid naming pattern: Invalid naming mode: package_name "},
        {"variables", "both", "(", "Invalid naming pattern: Invalid slash_mode: both (expected combine, left, or right)"},
        {"package_name", "Left", std::nullopt,
         "Invalid naming pattern: Invalid slash_mode: Left (expected combine, left, or right)"},
    };
    for (const Case& c : cases) {
        NamingConfig config = package_config();
        // The conversion does not fail on an unknown text; the config carries it on, and
        // Namer::create refuses it with that text in the message.
        config.mode = naming_mode_from_text(c.mode);
        config.slash_mode = slash_mode_from_text(c.slash_mode);
        config.package_regex = c.regex;
        const auto namer = Namer::create(config);
        ASSERT_FALSE(namer) << c.mode << " " << c.slash_mode;
        EXPECT_EQ(namer.error().kind(), CoreError::Kind::NamingPattern);
        EXPECT_EQ(namer.error().text(), c.text);
    }

    NamingConfig bad_regex = package_config();
    bad_regex.package_regex = "(?<camera>";
    const auto refused = Namer::create(bad_regex);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().text().starts_with("Invalid naming pattern: Invalid package_regex: ")) << refused.error().text();

    NamingConfig variables = package_config();
    variables.mode = NamingMode::Variables;  // a missing pattern is not checked here
    EXPECT_TRUE(Namer::create(variables));
}

TEST(ApplySlashMode, EveryModeAndTheVariablesMode) {
    struct Case {
        const char* name;
        NamingMode mode;
        SlashMode slash_mode;
        const char* expected;
    };
    // The name is split at slashes, the pieces are trimmed and empty ones dropped, so A//B gives A
    // and B. Combine joins them, Left takes the first, Right the last; Variables mode takes the
    // last whatever slash_mode says. If no piece remains, or there is no slash, the name comes
    // back unchanged and untrimmed. One literal is split before its A, which would otherwise be
    // read as part of the hexadecimal escape.
    const Case cases[] = {
        {"Interview / B-Roll", NamingMode::PackageName, SlashMode::Combine, "Interview - B-Roll"},
        {"Interview / B-Roll", NamingMode::PackageName, SlashMode::Left, "Interview"},
        {"Interview / B-Roll", NamingMode::PackageName, SlashMode::Right, "B-Roll"},
        {"Interview / B-Roll", NamingMode::Variables, SlashMode::Combine, "B-Roll"},
        {"Interview / B-Roll", NamingMode::Variables, SlashMode::Left, "B-Roll"},
        {"/", NamingMode::PackageName, SlashMode::Combine, "/"},
        {" / ", NamingMode::PackageName, SlashMode::Left, " / "},
        {"\xE3\x80\x80/\xC2\xA0", NamingMode::Variables, SlashMode::Left, "\xE3\x80\x80/\xC2\xA0"},  // Unicode spaces only
        {"A//B", NamingMode::PackageName, SlashMode::Combine, "A - B"},
        {"/A/", NamingMode::PackageName, SlashMode::Right, "A"},
        {"\xE3\x80\x80" "A\xC2\xA0/ B ", NamingMode::PackageName, SlashMode::Combine, "A - B"},   // Unicode spaces trimmed
        {"No slash  ", NamingMode::PackageName, SlashMode::Combine, "No slash  "},
        {"A / B / C", NamingMode::PackageName, SlashMode::Combine, "A - B - C"},
    };
    for (const Case& c : cases) {
        NamingConfig config = package_config();
        config.mode = c.mode;
        config.slash_mode = c.slash_mode;
        EXPECT_EQ(apply_slash_mode(make_namer(config), c.name), c.expected)
            << c.name << " " << choice_text(c.mode) << " " << choice_text(c.slash_mode);
    }
}

TEST(PackageNameMode, NamesFromPackageMarkerAndTrack) {
    struct Case {
        const char* package;
        TrackKind kind;
        unsigned number;
        bool marker;
        Resolution resolution;
        const char* expected;
    };
    // The marker appears only when it is switched on and the class is known. In 10:30:15? the
    // colons become hyphens and the question mark an underscore, which stands next to the one
    // before V01, hence two in a row.
    const Case cases[] = {
        {"Interview / B-Roll", TrackKind::Video, 1, true, Resolution::HiRes, "Interview - B-Roll_Hi_V01.mxf"},
        {"Interview / B-Roll", TrackKind::Audio, 2, true, Resolution::LoRes, "Interview - B-Roll_Lo_A02.mxf"},
        {"Clip", TrackKind::Video, 1, true, Resolution::UnknownRes, "Clip_V01.mxf"},
        {"Clip", TrackKind::Video, 1, false, Resolution::HiRes, "Clip_V01.mxf"},
        {"Clip  x__y", TrackKind::Audio, 12, false, Resolution::HiRes, "Clip  x__y_A12.mxf"},  // no other clean-up
        {"10:30:15?", TrackKind::Video, 1, false, Resolution::HiRes, "10-30-15__V01.mxf"},
        {"Say \"hi\" it's", TrackKind::Video, 1, false, Resolution::HiRes, "Say 'hi' it's_V01.mxf"},
        {"a\\b*c<d>e|f", TrackKind::Video, 1, false, Resolution::HiRes, "a-b_c_d_e_f_V01.mxf"},
    };
    for (const Case& c : cases) {
        NamingConfig config = package_config();
        config.res_marker = c.marker;
        const auto file = make_file({.package = c.package, .kind = c.kind, .number = c.number});
        const auto name = build_new_name(make_namer(config), file, c.resolution);
        ASSERT_TRUE(name) << name.error().text();
        EXPECT_EQ(*name, c.expected) << c.package;
    }
}

TEST(SanitizeFileName, ReplacesForbiddenCharactersOnly) {
    // Colons, slashes and backslashes become hyphens, double quotes become single ones, and the
    // other replaced characters become underscores. Each replacement is one byte for one byte, and
    // multi-byte UTF-8 passes through whole. DEL (0x7F) is kept.
    const std::pair<std::string, std::string> cases[] = {
        {"a:b/c\\d", "a-b-c-d"},
        {"a*b?c", "a_b_c"},
        {"\"quoted\" it's", "'quoted' it's"},
        {"<a>|b", "_a__b"},
        {" spaces . and.dots. ", " spaces . and.dots. "},
        {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8E\xAC", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8E\xAC"},
        // Control characters, NUL included, would cut or corrupt the name the system sees.
        {std::string("cut\0here", 8), "cut_here"},
        {"tab\there\nline\x1F" "end\x7F", "tab_here_line_end\x7F"},
    };
    for (const auto& [in, out] : cases) {
        const std::string sanitized = sanitize_file_name(in);
        EXPECT_EQ(sanitized, out);
        EXPECT_EQ(sanitized.size(), in.size());  // nothing removed or shortened
    }
}

TEST(PackageNameMode, ControlCharactersFromMetadataNeverReachTheName) {
    // The length of 14 keeps the NUL and what follows it. With both backslashes replaced by
    // hyphens, the dots are ordinary characters inside one name.
    const auto file = make_file({.package = std::string("Clip\0..\\..\\etc", 14)});
    const auto name = build_new_name(make_namer(package_config()), file, Resolution::HiRes);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "Clip_..-..-etc_V01.mxf");
    EXPECT_EQ(name->find('\0'), std::string::npos);
    EXPECT_EQ(name->find('/'), std::string::npos);
}

TEST(CameraFromPackage, FirstSourceWithAValueThenMapped) {
    NamingConfig config = package_config();
    config.audio_camera_keys = {{"CamB", "B-cam"}};
    const Namer plain = make_namer(config);
    // The camera is the second of four underscore fields. An empty second field is still a value,
    // unlike a name with three fields, which gives nullopt. The camera keys are applied last, so
    // CamB becomes B-cam, while file_camera returns it as found.
    EXPECT_EQ(camera_from_package(plain, "SHOW_CamA_0506_103015"), "CamA");
    EXPECT_EQ(camera_from_package(plain, "SHOW_CamB_0506_103015"), "B-cam");
    EXPECT_EQ(camera_from_package(plain, "SHOW__0506_103015"), "");  // an empty underscore field counts
    EXPECT_EQ(camera_from_package(plain, "SHOW_CamA_0506"), std::nullopt);
    EXPECT_EQ(file_camera(plain, make_file({.package = "SHOW_CamB_0506_103015"})), "CamB");  // not mapped

    // The "/" handling comes first: the right piece is read.
    config.slash_mode = SlashMode::Right;
    EXPECT_EQ(camera_from_package(make_namer(config), "Other / SHOW_CamA_0506_1"), "CamA");

    // The expression group comes before the underscore layout, and only when not empty.
    config.package_regex = "^(?<show>[^_]*)_X(?<camera>[A-Z]*)";
    const Namer with_regex = make_namer(config);
    // The group takes the letters after X, so the result is Q, where the underscore layout alone
    // would give XQ.
    EXPECT_EQ(camera_from_package(with_regex, "SHOW_XQ_0506_1"), "Q");
    EXPECT_EQ(camera_from_package(with_regex, "SHOW_X_0506_1"), "X");  // empty group: underscore camera

    // A convention with an empty Camera value gives the empty camera, not the later sources.
    config.convention = NameConvention{U'-', {Segment::Project, Segment::Camera}};
    const Namer with_convention = make_namer(config);
    // The trailing hyphen leaves an empty second piece, and that ends the search; an empty
    // expression group did not.
    EXPECT_EQ(camera_from_package(with_convention, "SHOW_XQ_0506_1-"), "");
    // A convention that cannot read the name leaves the later sources.
    EXPECT_EQ(camera_from_package(with_convention, "SHOW_XQ_0506_1"), "Q");
    // A convention without a Camera segment leaves the later sources as well.
    config.convention = NameConvention{U'_', {Segment::Project, Segment::Ignore, Segment::Date, Segment::Timecode}};
    EXPECT_EQ(camera_from_package(make_namer(config), "SHOW_XQ_0506_1"), "Q");
}

TEST(TrackLabel, LearnedAudioLabelsOnlyWhenOnAndKnown) {
    NamingConfig config = package_config();
    // Labels are looked up by camera, then by track label. The camera is the mapped one, so Cam-A
    // finds the labels of CamA. Without a camera, or without a label for the track, the plain
    // track label remains; video gets no learned label even with the same number.
    config.audio_labels = {{"CamA", {{"A03", "Boom"}}}};
    config.audio_camera_keys = {{"Cam-A", "CamA"}};
    config.use_audio_labels = true;
    const Namer on = make_namer(config);
    const auto audio = [](const char* package, unsigned number) {
        return make_file({.package = package, .kind = TrackKind::Audio, .number = number});
    };
    EXPECT_EQ(track_label(on, audio("SHOW_CamA_0506_1", 3)), "Boom_A03");
    EXPECT_EQ(track_label(on, audio("SHOW_Cam-A_0506_1", 3)), "Boom_A03");  // through the camera keys
    EXPECT_EQ(track_label(on, audio("SHOW_CamA_0506_1", 4)), "A04");       // channel without a label
    EXPECT_EQ(track_label(on, audio("SHOW_CamB_0506_1", 3)), "A03");       // camera without labels
    EXPECT_EQ(track_label(on, audio("NoCamera", 3)), "A03");               // no camera at all
    EXPECT_EQ(track_label(on, make_file({.package = "SHOW_CamA_0506_1", .number = 3})), "V03");

    // The Namer called on was built from an earlier copy of config, so it still adds labels in the
    // last check below.
    config.use_audio_labels = false;
    EXPECT_EQ(track_label(make_namer(config), audio("SHOW_CamA_0506_1", 3)), "A03");

    // The learned label reaches the package-name mode's names.
    const auto name = build_new_name(on, audio("SHOW_CamA_0506_1", 3), Resolution::HiRes);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "SHOW_CamA_0506_1_Boom_A03.mxf");
}

}  // namespace
}  // namespace ovik
