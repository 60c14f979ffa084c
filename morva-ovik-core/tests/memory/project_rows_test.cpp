/*
 * Exercises the operations on project rows: last project, media signatures, remembered folders,
 * and listing, deleting and renaming projects. A project's data is spread over projects,
 * project_folders and app_state, and the tests fix which of these an operation touches and which
 * it leaves. Results hold a value or an error, so expecting false or nullopt demands a call that
 * succeeded with that answer. Where a state cannot be reached through the operations, sql() plants
 * it over a second connection.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "memory/operations.hpp"
#include "memory_test_support.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using memory_test::MemoryTest;
using Paths = std::vector<fs::path>;
using Names = std::vector<std::string>;

class ProjectRows : public MemoryTest {
protected:
    // Writes the settings row that makes a name show up as a project. A failed ASSERT leaves only
    // this helper, and the calling test runs on.
    void save(MemoryConnection& db, const std::string& project) {
        ASSERT_TRUE(save_project_settings(db, project, default_project_settings()));
    }
};

TEST_F(ProjectRows, EmptyDatabaseHasNothing) {
    auto db = open();
    // Nothing is seeded on opening, so even _default has no row until one is saved.
    EXPECT_EQ(get_last_project(db), std::nullopt);
    EXPECT_EQ(get_media_signature(db, "_default"), std::nullopt);
    EXPECT_EQ(list_project_names(db), Names{});
    EXPECT_EQ(list_project_folders(db, "_default"), Paths{});
    EXPECT_EQ(load_project_settings(db, "_default"), std::nullopt);
    EXPECT_EQ(reset_project_settings(db, "A"), false);
    EXPECT_EQ(delete_project_rows(db, "A"), false);
    EXPECT_EQ(rename_project_rows(db, "A", "B"), false);
}

TEST_F(ProjectRows, NamesListDefaultFirstThenByBytes) {
    auto db = open();
    // By first byte the order is A 0x41, Z 0x5A, a 0x61, b 0x62 and Ä 0xC3. _default starts with
    // 0x5F and would land between Zoo and a if it were not put first.
    for (const char* name : {"b", "_default", "A", "a", "Ärger", "Zoo"}) save(db, name);
    // Folders or a signature alone do not make a project: only names with a settings row are
    // listed.
    ASSERT_TRUE(add_project_folder(db, "folders only", "/x"));
    ASSERT_TRUE(set_media_signature(db, "signature only", "sig"));
    EXPECT_EQ(list_project_names(db), (Names{"_default", "A", "Zoo", "a", "b", "Ärger"}));
}

TEST_F(ProjectRows, LastProjectIsRememberedAndForgotten) {
    auto db = open();
    ASSERT_TRUE(set_last_project(db, "Show"));
    ASSERT_TRUE(set_last_project(db, "Other"));
    EXPECT_EQ(get_last_project(db), "Other");
    ASSERT_TRUE(set_last_project(db, std::nullopt));
    EXPECT_EQ(get_last_project(db), std::nullopt);
    EXPECT_TRUE(set_last_project(db, std::nullopt));  // forgetting twice is fine
}

TEST_F(ProjectRows, MediaSignatureIsKeptPerProjectAndReplaced) {
    auto db = open();
    ASSERT_TRUE(set_media_signature(db, "_default", "first"));
    ASSERT_TRUE(set_media_signature(db, "_default", "second"));
    ASSERT_TRUE(set_media_signature(db, "Show", "show's"));
    EXPECT_EQ(get_media_signature(db, "_default"), "second");
    EXPECT_EQ(get_media_signature(db, "Show"), "show's");
    // The project name is part of the key, so the second write for _default replaced its row and
    // two rows remain. S sorts before the underscore.
    EXPECT_EQ(query_text("SELECT group_concat(key, ',') FROM (SELECT key FROM app_state ORDER BY key)"),
              "media_signature:Show,media_signature:_default");
}

TEST_F(ProjectRows, StoredValueThatIsNotTextFails) {
    // Run before open(), so this table exists first and its value column accepts NULL. One stored
    // value is NULL and the other a BLOB.
    sql("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT);"
        "INSERT INTO app_state VALUES ('last_project', NULL), ('media_signature:A', X'01');");
    auto db = open();
    // A key that exists with an unusable value must be an error. Answering nullopt would look the
    // same as a key that was never set.
    const CoreResult<std::optional<std::string>> reads[] = {get_last_project(db), get_media_signature(db, "A")};
    for (const auto& read : reads) {
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().kind(), CoreError::Kind::Database);
    }
}

TEST_F(ProjectRows, FoldersAreRememberedOncePerProject) {
    auto db = open();
    ASSERT_TRUE(add_project_folder(db, "A", "/media/card1"));
    // Adding a known folder again succeeds and leaves a single row.
    ASSERT_TRUE(add_project_folder(db, "A", "/media/card1"));
    ASSERT_TRUE(add_project_folder(db, "B", "/media/card1"));
    // A name that is not UTF-8 is stored with U+FFFD in place of each bad sequence.
    ASSERT_TRUE(add_project_folder(db, "C", fs::path("/media/bad\xff\xe2\x82name")));
    EXPECT_EQ(list_project_folders(db, "A"), Paths{"/media/card1"});
    EXPECT_EQ(list_project_folders(db, "B"), Paths{"/media/card1"});
    // \xff is one bad sequence and \xe2\x82, a three-byte character cut short, is the second, so
    // two U+FFFD stand between bad and name.
    EXPECT_EQ(list_project_folders(db, "C"), Paths{"/media/bad\xEF\xBF\xBD\xEF\xBF\xBDname"});
}

TEST_F(ProjectRows, UnreadableFolderRowFailsTheWholeList) {
    auto db = open();
    ASSERT_TRUE(add_project_folder(db, "A", "/media/card1"));
    // SQLite keeps a BLOB as a BLOB even in a text column. The good row is lost with it, so a
    // caller cannot take a shortened list for the complete one.
    sql("INSERT INTO project_folders VALUES ('A', X'2f78')");
    auto folders = list_project_folders(db, "A");
    ASSERT_FALSE(folders);
    EXPECT_EQ(folders.error().kind(), CoreError::Kind::Database);
}

TEST_F(ProjectRows, DeleteRemovesRowFoldersAndLastProjectButNotTheSignature) {
    auto db = open();
    // The second pass begins with A already deleted and gives it folders but no settings row. The
    // answer tells only whether that row existed; the folders and the last project are cleared in
    // both passes.
    for (const bool has_row : {true, false}) {
        SCOPED_TRACE(has_row);
        if (has_row) save(db, "A");
        save(db, "B");
        ASSERT_TRUE(add_project_folder(db, "A", "/a"));
        ASSERT_TRUE(add_project_folder(db, "B", "/b"));
        ASSERT_TRUE(set_last_project(db, "A"));
        ASSERT_TRUE(set_media_signature(db, "A", "sig"));

        EXPECT_EQ(delete_project_rows(db, "A"), has_row);
        EXPECT_EQ(list_project_names(db), Names{"B"});
        EXPECT_EQ(list_project_folders(db, "A"), Paths{});
        EXPECT_EQ(list_project_folders(db, "B"), Paths{"/b"});
        EXPECT_EQ(get_last_project(db), std::nullopt);
        EXPECT_EQ(get_media_signature(db, "A"), "sig");
    }
}

TEST_F(ProjectRows, DeleteLeavesLastProjectNamingAnother) {
    auto db = open();
    save(db, "A");
    // B has no settings row, and remembering it as the last project works all the same.
    ASSERT_TRUE(set_last_project(db, "B"));
    EXPECT_EQ(delete_project_rows(db, "A"), true);
    EXPECT_EQ(get_last_project(db), "B");
}

TEST_F(ProjectRows, RenameMovesRowFoldersAndLastProject) {
    auto db = open();
    ProjectSettings settings = default_project_settings();
    // A value other than the default shows that the row itself was moved, not created anew under
    // the new name.
    settings.prefix = "kept";
    ASSERT_TRUE(save_project_settings(db, "A", settings));
    ASSERT_TRUE(add_project_folder(db, "A", "/one"));
    // /both is already remembered for B, so giving A's row the new name would clash, while /one
    // can move freely.
    ASSERT_TRUE(add_project_folder(db, "A", "/both"));
    ASSERT_TRUE(add_project_folder(db, "B", "/both"));  // B has folders but no settings row
    ASSERT_TRUE(set_last_project(db, "A"));
    ASSERT_TRUE(set_media_signature(db, "A", "sig"));

    EXPECT_EQ(rename_project_rows(db, "A", "B"), true);
    EXPECT_EQ(list_project_names(db), Names{"B"});
    EXPECT_EQ(load_project_settings(db, "B"), settings);
    EXPECT_EQ(get_last_project(db), "B");
    EXPECT_EQ(get_media_signature(db, "A"), "sig");
    // The signature stays under the old name, so the renamed project starts without one.
    EXPECT_EQ(get_media_signature(db, "B"), std::nullopt);
    // A folder remembered under both names keeps its old row rather than being merged.
    EXPECT_EQ(list_project_folders(db, "A"), Paths{"/both"});
    // Sorted before comparing, so the test does not depend on the order in which folders are
    // listed.
    auto folders = list_project_folders(db, "B").value();
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (Paths{"/both", "/one"}));
}

TEST_F(ProjectRows, RenameRefusesMissingOrTakenNames) {
    auto db = open();
    EXPECT_EQ(rename_project_rows(db, "A", "A"), true);  // the same name, even without a row
    save(db, "A");
    save(db, "B");
    ASSERT_TRUE(set_last_project(db, "A"));
    // B is taken, and overwriting it would lose its settings. The refusal is an ordinary false,
    // not an error.
    EXPECT_EQ(rename_project_rows(db, "A", "B"), false);
    EXPECT_EQ(rename_project_rows(db, "X", "Y"), false);
    EXPECT_EQ(list_project_names(db), (Names{"A", "B"}));
    EXPECT_EQ(get_last_project(db), "A");
    // Names are exact text: a change of letter case is a rename.
    EXPECT_EQ(rename_project_rows(db, "A", "a"), true);
    EXPECT_EQ(list_project_names(db), (Names{"B", "a"}));
}

TEST_F(ProjectRows, FailedRenameChangesNoRow) {
    auto db = open();
    save(db, "A");
    ASSERT_TRUE(add_project_folder(db, "A", "/one"));
    ASSERT_TRUE(set_last_project(db, "A"));
    // The last of the three updates fails, after the first two have run.
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON app_state BEGIN SELECT RAISE(ABORT, 'refused here'); END;");

    // RAISE(ABORT) undoes only the statement it stops. The two updates before it are taken back
    // only if all three share one transaction that is rolled back.
    auto renamed = rename_project_rows(db, "A", "B");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error().text(), "Project memory database error: refused here");
    EXPECT_EQ(list_project_names(db), Names{"A"});
    EXPECT_EQ(list_project_folders(db, "A"), Paths{"/one"});
    EXPECT_EQ(get_last_project(db), "A");
    // No transaction is left open: the connection writes again.
    EXPECT_TRUE(save_project_settings(db, "C", default_project_settings()));
    // A and C make two. The count is read over another connection, so it also shows that the write
    // of C was committed.
    EXPECT_EQ(query_text("SELECT CAST(count(*) AS TEXT) FROM projects"), "2");
}

}  // namespace
}  // namespace ovik
