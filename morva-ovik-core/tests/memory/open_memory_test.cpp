/*
 * Drives open_memory against real files: it creates folders and schema, adds columns to older
 * tables, reports failures and moves a database from its legacy place. Most OpenMemory tests use
 * the fixture's file and may arrange it with sql() before opening, while LegacyMove sets APPDATA
 * and leaves OVIK_MEMORY_DB unset so that the move can run. The outcome is then read from the file
 * system, the column list or the stored projects. Variables and the working folder belong to the
 * whole process, so they must be set before the open they are meant for.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "memory/open_memory.hpp"
#include "memory/operations.hpp"
#include "memory_test_support.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using memory_test::MemoryTest;
using testing::EnvScope;
using testing::ScratchFolder;

// The order counts, since table_columns is compared with this as a list: nine original columns,
// then the five that a migration appends. A fresh table and a migrated one must both end up in
// this order.
const std::vector<std::string> all_columns = {
    "project",    "mode",       "pattern",        "prefix",           "res_marker",
    "in_place",   "operation",  "slash_mode",     "slash_separator",  "convention",
    "slash_remembered", "audio_labels", "audio_camera_keys", "use_audio_labels"};

// The projects table as the first versions made it, with one row.
constexpr std::string_view nine_column_table =
    "CREATE TABLE projects (project TEXT PRIMARY KEY, mode TEXT NOT NULL, pattern TEXT NOT NULL,"
    " prefix TEXT NOT NULL, res_marker INTEGER NOT NULL, in_place INTEGER NOT NULL,"
    " operation TEXT NOT NULL, slash_mode TEXT NOT NULL, slash_separator TEXT NOT NULL);"
    "INSERT INTO projects VALUES ('Show', 'variables', '{prefix}_{track}', 'SH', 0, 1, 'move', 'left', '+');";

class OpenMemory : public MemoryTest {};

TEST_F(OpenMemory, CreatesMissingFoldersAndTheWholeSchema) {
    // Two folder levels are missing, so creating just the last one would not be enough.
    const fs::path nested = temp_.path() / "a" / "b" / "memory.db";
    env_.set("OVIK_MEMORY_DB", nested.string());
    auto db = open_memory();
    ASSERT_TRUE(db) << db.error().text();
    EXPECT_TRUE(fs::is_regular_file(nested));
    EXPECT_EQ(table_columns(*db), all_columns);

    // The sorted subquery gives the names a fixed order. Names starting with sqlite_, such as the
    // automatic index behind a TEXT primary key, belong to SQLite and are left out.
    auto objects = sqlite::Statement::prepare(*db, "SELECT group_concat(name, ',') FROM "
                                                   "(SELECT name FROM sqlite_master WHERE name NOT LIKE "
                                                   "'sqlite_%' ORDER BY name)");
    // An aggregate without GROUP BY gives exactly one row, so a step that succeeds is standing on
    // it.
    ASSERT_TRUE(objects && objects->step());
    EXPECT_EQ(objects->column_text(0), "app_state,idx_project_folders_project,known_runs,known_runs_by_identity,project_folders,projects");
}

TEST_F(OpenMemory, MigratesTheNineColumnTable) {
    // The old table is written before the first open, so open() meets an existing file and has to
    // alter it rather than create it.
    sql(nine_column_table);
    auto db = open();
    EXPECT_EQ(table_columns(db), all_columns);

    auto loaded = load_project_settings(db, "Show");
    ASSERT_TRUE(loaded) << loaded.error().text();
    ASSERT_TRUE(loaded->has_value());
    // Whatever is not set below is expected at its default, in_place included, which the row
    // stores as 1.
    ProjectSettings expected;
    expected.mode = NamingMode::Variables;
    expected.pattern = "{prefix}_{track}";
    expected.prefix = "SH";
    expected.res_marker = false;
    expected.operation = RunOperation::Move;
    expected.slash_mode = SlashMode::Left;
    expected.slash_separator = "+";
    EXPECT_EQ(**loaded, expected);  // no convention, not remembered, no labels
    // The loaded record cannot tell NULL from '{}' in the label columns, so their types are read
    // directly. Two NULLs and two zeros join to nullnull00.
    EXPECT_EQ(query_text("SELECT typeof(audio_labels) || typeof(audio_camera_keys) || slash_remembered || "
                         "use_audio_labels FROM projects"),
              "nullnull00");
}

TEST_F(OpenMemory, AddsOnlyTheMissingColumn) {
    // Thirteen of the fourteen columns are here, the last four in another order than all_columns
    // has, so later reads and writes cannot go by position.
    sql("CREATE TABLE projects (project TEXT PRIMARY KEY, mode TEXT NOT NULL, pattern TEXT NOT NULL,"
        " prefix TEXT NOT NULL, res_marker INTEGER NOT NULL, in_place INTEGER NOT NULL,"
        " operation TEXT NOT NULL, slash_mode TEXT NOT NULL, slash_separator TEXT NOT NULL,"
        " audio_labels TEXT, convention TEXT, slash_remembered INTEGER NOT NULL DEFAULT 0,"
        " audio_camera_keys TEXT)");
    auto db = open();
    auto columns = table_columns(db);
    ASSERT_TRUE(columns);
    // The size is asserted first because back() and the index 9 below need the elements to exist.
    ASSERT_EQ(columns->size(), 14u);
    EXPECT_EQ(columns->back(), "use_audio_labels");
    EXPECT_EQ((*columns)[9], "audio_labels");  // the existing ones keep their places
}

TEST_F(OpenMemory, ColumnOfOtherCaseFailsTheOpen) {
    // SQLite ignores letter case in column names, but the search for missing columns does not take
    // Convention for convention. Adding the column is therefore tried and refused by SQLite.
    sql("CREATE TABLE projects (project TEXT PRIMARY KEY, mode TEXT NOT NULL, pattern TEXT NOT NULL,"
        " prefix TEXT NOT NULL, res_marker INTEGER NOT NULL, in_place INTEGER NOT NULL,"
        " operation TEXT NOT NULL, slash_mode TEXT NOT NULL, slash_separator TEXT NOT NULL,"
        " Convention TEXT)");
    // Called directly, because the fixture's open() would turn the expected error into a test
    // failure.
    auto db = open_memory();
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().kind(), CoreError::Kind::Database);
    EXPECT_NE(db.error().text().find("duplicate column name"), std::string::npos) << db.error().text();
}

TEST_F(OpenMemory, SecondOpenChangesNothing) {
    { auto first = open(); }
    // SQLite raises this counter with each schema change, so it also catches a change that leaves
    // the same SQL text behind, which the comparison of sql below would miss. The first connection
    // is already closed by its block.
    const auto version = query_text("SELECT CAST(schema_version AS TEXT) FROM pragma_schema_version");
    const auto schema = query_text("SELECT group_concat(sql, ';') FROM sqlite_master");
    { auto second = open(); }
    EXPECT_EQ(query_text("SELECT CAST(schema_version AS TEXT) FROM pragma_schema_version"), version);
    EXPECT_EQ(query_text("SELECT group_concat(sql, ';') FROM sqlite_master"), schema);
}

TEST_F(OpenMemory, FailuresAreErrorValues) {
    // A regular file in the middle of the path stops the folders below it from being created. That
    // fails before SQLite is involved, hence Io rather than Database.
    const fs::path blocker = temp_.path() / "blocker";
    std::ofstream(blocker) << "a file where a folder should be";
    const fs::path garbage = temp_.path() / "garbage.db";
    // SQLite reads the file header only when the database is first used, so the error for this
    // file may come from a statement after the open itself.
    std::ofstream(garbage) << std::string(4096, 'x');

    struct Case {
        fs::path path;
        CoreError::Kind kind;
    };
    const Case cases[] = {
        {blocker / "sub" / "ovik.db", CoreError::Kind::Io},
        {garbage, CoreError::Kind::Database},
        {temp_.path() / "bad\xff" "name.db", CoreError::Kind::Database},
        {temp_.path(), CoreError::Kind::Database},  // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        env_.set("OVIK_MEMORY_DB", c.path.string());
        auto db = open_memory();
        ASSERT_FALSE(db);
        EXPECT_EQ(db.error().kind(), c.kind) << db.error().text();
    }
    // The name that is not UTF-8 must be refused before a file is made under it.
    EXPECT_FALSE(fs::exists(temp_.path() / "bad\xff" "name.db"));
}

// The legacy place is only looked at under APPDATA and only while OVIK_MEMORY_DB is unset.
class LegacyMove : public ::testing::Test {
protected:
    // Both members are built before this body runs, so roaming() may already use temp_.
    LegacyMove() {
        env_.set("APPDATA", roaming().string());
        env_.unset("OVIK_MEMORY_DB");
    }
    fs::path roaming() const { return temp_.path() / "roaming"; }
    fs::path legacy() const { return roaming() / "MorvaMedia" / "ovik" / "ovik.db"; }
    fs::path current() const { return roaming() / "MorvaMediaTools" / "Ovik" / "ovik.db"; }

    // Makes a database at `path` holding one project.
    void make_database(const fs::path& path, const std::string& project) {
        // This inner scope redirects open_memory for one call, and OVIK_MEMORY_DB is unset again
        // when it ends, which the tests depend on. While the path is explicit no move can run, so
        // a file prepared at the legacy place stays there.
        EnvScope env;
        env.set("OVIK_MEMORY_DB", path.string());
        auto db = open_memory();
        ASSERT_TRUE(db) << db.error().text();
        ASSERT_TRUE(save_project_settings(*db, project, default_project_settings()));
    }

    std::vector<std::string> projects_of(MemoryConnection& db) { return list_project_names(db).value(); }

    EnvScope env_;
    ScratchFolder temp_;
};

TEST_F(LegacyMove, MovesTheOldDatabaseOnce) {
    make_database(legacy(), "Old show");
    // This is the first open without an explicit path, so it is the one that finds the old file
    // and moves it.
    auto db = open_memory();
    ASSERT_TRUE(db) << db.error().text();
    EXPECT_EQ(projects_of(*db), std::vector<std::string>{"Old show"});
    EXPECT_FALSE(fs::exists(legacy()));
    EXPECT_TRUE(fs::exists(current()));
}

TEST_F(LegacyMove, NewPlaceWinsWhenBothExist) {
    make_database(legacy(), "Old show");
    make_database(current(), "New show");
    auto db = open_memory();
    ASSERT_TRUE(db);
    EXPECT_EQ(projects_of(*db), std::vector<std::string>{"New show"});
    // The old file is neither merged nor deleted when the new place is already taken.
    EXPECT_TRUE(fs::exists(legacy()));
}

TEST_F(LegacyMove, ExplicitPathNeitherReadsNorMovesTheOldDatabase) {
    make_database(legacy(), "Old show");
    const fs::path chosen = temp_.path() / "chosen.db";
    env_.set("OVIK_MEMORY_DB", chosen.string());
    auto db = open_memory();
    ASSERT_TRUE(db);
    // An empty list shows that the chosen database started fresh, with nothing copied from the old
    // one.
    EXPECT_TRUE(projects_of(*db).empty());
    EXPECT_TRUE(fs::exists(legacy()));
    EXPECT_FALSE(fs::exists(current()));
}

TEST(MemoryPlace, WorkingFolderWhenNoVariableNamesOne) {
    EnvScope env;
    for (const char* name : {"OVIK_MEMORY_DB", "APPDATA", "XDG_DATA_HOME", "HOME"}) env.unset(name);
    ScratchFolder temp;
    // The working folder is saved because later tests in the same process would otherwise run in a
    // folder that is about to be removed.
    const fs::path before = fs::current_path();
    fs::current_path(temp.path());
    {
        // The path is relative here, so the block closes the database while the working folder it
        // was opened from is still current.
        auto db = open_memory();
        // EXPECT rather than ASSERT, as an early return would skip putting the working folder
        // back.
        EXPECT_TRUE(db) << db.error().text();
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_regular_file(temp.path() / "MorvaMediaTools" / "Ovik" / "ovik.db"));
}

TEST(MemoryPlace, XdgDataHomeOnThisPlatform) {
    EnvScope env;
    ScratchFolder temp;
    env.unset("OVIK_MEMORY_DB");
    env.unset("APPDATA");
    // The share folder itself is not there yet, so it has to be created along with the two below
    // it.
    env.set("XDG_DATA_HOME", (temp.path() / "share").string());
    auto db = open_memory();
    ASSERT_TRUE(db) << db.error().text();
    EXPECT_TRUE(fs::is_regular_file(temp.path() / "share" / "MorvaMediaTools" / "Ovik" / "ovik.db"));
}

}  // namespace
}  // namespace ovik
