/*
 * Checks that ProjectSettings comes back unchanged from its row in projects, and what a load makes
 * of values that a save would not write. The usual path is to save full_settings(), alter a column
 * through sql(), then load and compare the record. Depending on the column, an odd value fails the
 * load, is read leniently for its own field, or is kept as text. The alteration goes through a
 * second connection, so a load has to take its values from the file.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "memory/operations.hpp"
#include "memory_test_support.hpp"

namespace ovik {
namespace {

using memory_test::MemoryTest;

// A record with its optional and map fields filled too, so a column forgotten in the save or the
// load shows as a difference. The ü, the quotes and the spaces around the plus sign must come back
// exactly.
ProjectSettings full_settings() {
    ProjectSettings s;
    s.mode = NamingMode::Variables;
    s.pattern = "{prefix}-{camera}";
    s.prefix = "Show ü";
    s.res_marker = false;
    s.in_place = false;
    s.operation = RunOperation::Move;
    s.slash_mode = SlashMode::Left;
    s.slash_separator = " + ";
    // The delimiter is a single code point, stored in the JSON as a string of one character. The
    // order of the segments is part of the value.
    s.convention = NameConvention{U'-', {Segment::Project, Segment::Date, Segment::Camera}};
    s.slash_remembered = true;
    // C2 has no labels but is still a camera in the map, and it must not be dropped on the way.
    s.audio_labels = {{"C1", {{"A01", "Boom"}, {"A02", "Lav \"Anna\""}}}, {"C2", {}}};
    s.use_audio_labels = true;
    s.audio_camera_keys = {{"CAM-A", "C1"}};
    return s;
}

class SettingsRows : public MemoryTest {};

TEST_F(SettingsRows, DefaultsRoundTrip) {
    auto db = open();
    ASSERT_TRUE(save_project_settings(db, "_default", default_project_settings()));
    auto loaded = load_project_settings(db, "_default");
    ASSERT_TRUE(loaded) << loaded.error().text();
    EXPECT_EQ(*loaded, default_project_settings());
    // Empty maps are stored as {} while an absent convention is stored as NULL. Joining a NULL
    // with || would make the whole text NULL, so the convention is seen through typeof.
    EXPECT_EQ(query_text("SELECT audio_labels || '|' || audio_camera_keys || '|' || typeof(convention) FROM projects"),
              "{}|{}|null");
}

TEST_F(SettingsRows, SaveOverwritesEveryColumnAndNothingElse) {
    auto db = open();
    // Folder and last project are stored before the settings row exists, and both saves below must
    // leave them alone.
    ASSERT_TRUE(add_project_folder(db, "Show", "/media/card1"));
    ASSERT_TRUE(set_last_project(db, "Show"));

    ASSERT_TRUE(save_project_settings(db, "Show", full_settings()));
    EXPECT_EQ(load_project_settings(db, "Show"), full_settings());
    // Comparing the stored text as well catches a change of format that save and load agree on,
    // but that would leave existing rows unreadable.
    EXPECT_EQ(query_text("SELECT convention FROM projects"),
              R"({"delimiter":"-","segments":["Project","Date","Camera"]})");

    // This record has no convention, so anything left over from the first save would show. The
    // column has to go back to NULL, not keep its JSON.
    ProjectSettings second = default_project_settings();
    second.prefix = "other";
    ASSERT_TRUE(save_project_settings(db, "Show", second));
    EXPECT_EQ(load_project_settings(db, "Show"), second);
    EXPECT_EQ(query_text("SELECT typeof(convention) FROM projects"), "null");
    // The second save replaced the row and did not add another.
    EXPECT_EQ(query_text("SELECT CAST(count(*) AS TEXT) FROM projects"), "1");

    EXPECT_EQ(list_project_folders(db, "Show").value(), std::vector<std::filesystem::path>{"/media/card1"});
    EXPECT_EQ(get_last_project(db).value(), "Show");
}

TEST_F(SettingsRows, NoRowIsNoneNotAFailure) {
    auto db = open();
    auto loaded = load_project_settings(db, "Nobody");
    // The outer result says that the read worked, the inner one that no row was found.
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->has_value());
}

// A value the record cannot hold fails the whole load, so a caller never mistakes it for a missing
// row and saves defaults over it.
TEST_F(SettingsRows, BadValueFailsTheWholeLoad) {
    // Column types in SQLite are preferences, not checks: 'abc' stays text and 1.5 stays a real in
    // an INTEGER column, and a BLOB stays a BLOB in a text column. The load therefore has to test
    // the type of what it finds. For the JSON columns this is stricter than for bad JSON in proper
    // text, which only empties its own field.
    const char* updates[] = {
        "UPDATE projects SET mode = X'6d6f6465'",          // BLOB in a text column
        "UPDATE projects SET prefix = CAST(X'ff' AS TEXT)",  // text that is not UTF-8
        "UPDATE projects SET res_marker = 'abc'",
        "UPDATE projects SET in_place = 1.5",
        "UPDATE projects SET slash_remembered = 'yes'",
        "UPDATE projects SET use_audio_labels = X'01'",
        "UPDATE projects SET audio_labels = X'7b7d'",  // BLOB in a JSON column
        "UPDATE projects SET convention = X'00'",
        "UPDATE projects SET audio_camera_keys = CAST(X'7bff7d' AS TEXT)",
    };
    for (const char* update : updates) {
        SCOPED_TRACE(update);
        auto db = open();
        // Saving rewrites every settings column, so the damage from the previous round is gone
        // before the next update.
        ASSERT_TRUE(save_project_settings(db, "Show", full_settings()));
        sql(update);
        auto loaded = load_project_settings(db, "Show");
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().kind(), CoreError::Kind::Database);
        EXPECT_TRUE(loaded.error().text().starts_with("Project memory database error: ")) << loaded.error().text();
    }
}

TEST_F(SettingsRows, LenientValuesLoadTheRestOfTheRow) {
    struct Case {
        const char* update;
        // Applied to full_settings(), it makes just the change that the update should cause. The
        // comparison of whole records then proves that the other fields loaded as saved.
        void (*expect)(ProjectSettings&);
    };
    // 2 and -1 both load as true. SQLite turns '0' into the number 0 for an integer column, and 12
    // into the text 12 for a text column, where it is then an unknown mode. A convention that is
    // not JSON, or not of an accepted form, loads as none.
    const Case cases[] = {
        {"UPDATE projects SET res_marker = 2, in_place = -1", [](ProjectSettings& s) { s.res_marker = s.in_place = true; }},
        {"UPDATE projects SET res_marker = 0, slash_remembered = '0'", [](ProjectSettings& s) { s.res_marker = s.slash_remembered = false; }},
        {"UPDATE projects SET mode = 12", [](ProjectSettings& s) { s.mode = std::unexpected(std::string("12")); }},
        {"UPDATE projects SET convention = 'not json'", [](ProjectSettings& s) { s.convention.reset(); }},
        {R"(UPDATE projects SET convention = '{"delimiter":"__","segments":[]}')", [](ProjectSettings& s) { s.convention.reset(); }},
        {R"(UPDATE projects SET audio_labels = '{"C1":"x"}')", [](ProjectSettings& s) { s.audio_labels.clear(); }},
        {"UPDATE projects SET audio_labels = NULL, audio_camera_keys = NULL", [](ProjectSettings& s) {
             s.audio_labels.clear();
             s.audio_camera_keys.clear();
         }},
        {"UPDATE projects SET audio_camera_keys = '[]'", [](ProjectSettings& s) { s.audio_camera_keys.clear(); }},
        {R"(UPDATE projects SET audio_labels = '{"C9":{}}')", [](ProjectSettings& s) { s.audio_labels = {{"C9", {}}}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update);
        auto db = open();
        // The file is shared by all rounds of the loop, so each starts by putting the full record
        // back.
        ASSERT_TRUE(save_project_settings(db, "Show", full_settings()));
        sql(c.update);
        ProjectSettings expected = full_settings();
        c.expect(expected);
        auto loaded = load_project_settings(db, "Show");
        ASSERT_TRUE(loaded) << loaded.error().text();
        EXPECT_EQ(*loaded, expected);
    }
}

// The naming mode, the operation and the "/" handling are stored as text. Known texts load as their
// values; any other text loads as itself (the naming or the run refuses it later, with the text in
// its message) and is saved back unchanged rather than replaced by a default.
TEST_F(SettingsRows, ChoiceColumnsRoundTripTheirTextsUnknownOnesIncluded) {
    using Expect = void (*)(const ProjectSettings&);
    // One row sets one choice column to a text; expect looks only at the field that belongs to
    // that column.
    struct Case {
        const char* column;
        const char* stored;
        Expect expect;
    };
    const Case cases[] = {
        {"mode", "package_name", [](const ProjectSettings& s) { EXPECT_EQ(s.mode, NamingMode::PackageName); }},
        {"mode", "variables", [](const ProjectSettings& s) { EXPECT_EQ(s.mode, NamingMode::Variables); }},
        // Letter case and spaces count: these name no mode.
        {"mode", "Variables", [](const ProjectSettings& s) { EXPECT_EQ(s.mode.error(), "Variables"); }},
        {"mode", "variables ", [](const ProjectSettings& s) { EXPECT_EQ(s.mode.error(), "variables "); }},
        {"mode", "", [](const ProjectSettings& s) { EXPECT_EQ(s.mode.error(), ""); }},
        {"operation", "copy", [](const ProjectSettings& s) { EXPECT_EQ(s.operation, RunOperation::Copy); }},
        {"operation", "move", [](const ProjectSettings& s) { EXPECT_EQ(s.operation, RunOperation::Move); }},
        {"operation", "rename", [](const ProjectSettings& s) { EXPECT_EQ(s.operation.error(), "rename"); }},
        {"operation", "MOVE", [](const ProjectSettings& s) { EXPECT_EQ(s.operation.error(), "MOVE"); }},
        {"slash_mode", "combine", [](const ProjectSettings& s) { EXPECT_EQ(s.slash_mode, SlashMode::Combine); }},
        {"slash_mode", "left", [](const ProjectSettings& s) { EXPECT_EQ(s.slash_mode, SlashMode::Left); }},
        {"slash_mode", "right", [](const ProjectSettings& s) { EXPECT_EQ(s.slash_mode, SlashMode::Right); }},
        {"slash_mode", "middle", [](const ProjectSettings& s) { EXPECT_EQ(s.slash_mode.error(), "middle"); }},
        {"slash_mode", "Left", [](const ProjectSettings& s) { EXPECT_EQ(s.slash_mode.error(), "Left"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = '" + c.stored + "'");
        auto db = open();
        ASSERT_TRUE(save_project_settings(db, "Show", full_settings()));
        // Both parts are pasted into the statement unescaped, so a table row must not contain a
        // single quote.
        sql(std::string("UPDATE projects SET ") + c.column + " = '" + c.stored + "'");
        auto loaded = load_project_settings(db, "Show");
        // Both are needed before **loaded: the read succeeded, and it found a row.
        ASSERT_TRUE(loaded && *loaded);
        ASSERT_NO_FATAL_FAILURE(c.expect(**loaded));

        // Saved back, the column holds the very text it held, and the other two theirs.
        ASSERT_TRUE(save_project_settings(db, "Show", **loaded));
        // These are the texts full_settings() is stored with, and the entry of the tested column
        // is replaced next. For operation with rename the row must read variables|rename|left.
        std::map<std::string, std::string> texts{{"mode", "variables"}, {"operation", "move"}, {"slash_mode", "left"}};
        texts[c.column] = c.stored;
        EXPECT_EQ(query_text("SELECT mode || '|' || operation || '|' || slash_mode FROM projects"),
                  texts["mode"] + "|" + texts["operation"] + "|" + texts["slash_mode"]);
    }
}

TEST_F(SettingsRows, UnencodableLabelsWriteNothing) {
    auto db = open();
    ASSERT_TRUE(save_project_settings(db, "Show", default_project_settings()));
    ProjectSettings bad = full_settings();
    // The byte \xff cannot be written as JSON text, so the save fails while encoding this one map.
    bad.audio_camera_keys = {{"C\xff", "C1"}};
    auto saved = save_project_settings(db, "Show", bad);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind(), CoreError::Kind::Json);
    // The record that failed differs from the defaults in many fields, so a column written before
    // the failure would show here.
    EXPECT_EQ(load_project_settings(db, "Show"), default_project_settings());
    // Without an earlier row the failed save must not leave a new one behind either.
    EXPECT_FALSE(save_project_settings(db, "New", bad));
    EXPECT_EQ(load_project_settings(db, "New"), std::nullopt);
}

TEST_F(SettingsRows, ResetWritesDefaultsOnlyOverAnExistingRow) {
    auto db = open();
    // With no row to reset the answer is false, and the load below shows that none was created.
    EXPECT_EQ(reset_project_settings(db, "Show"), false);
    EXPECT_EQ(load_project_settings(db, "Show"), std::nullopt);

    ASSERT_TRUE(save_project_settings(db, "Show", full_settings()));
    ASSERT_TRUE(add_project_folder(db, "Show", "/media/card1"));
    EXPECT_EQ(reset_project_settings(db, "Show"), true);
    EXPECT_EQ(load_project_settings(db, "Show"), default_project_settings());
    // Reset touches the settings only; the remembered folder stays with the project.
    EXPECT_EQ(list_project_folders(db, "Show").value().size(), 1u);
}

}  // namespace
}  // namespace ovik
