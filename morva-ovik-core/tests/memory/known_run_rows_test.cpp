// The program's own runs in the project memory: kept as a run starts and looked up by what
// identifies them (folder, time, digest of the pairs); a row that cannot be read whole is passed
// over, never trusted; the entries an undo brought back are noted in the row.

#include <gtest/gtest.h>

#include "memory/operations.hpp"
#include "memory_test_support.hpp"

namespace ovik::memory_test {
namespace {

constexpr BirthTime born{1700000000, 123};

KnownRun a_run(FolderIdentity folder, std::string digest, std::string time = "2024-05-01T10:00:00Z",
               std::size_t index = 2) {
    return KnownRun{folder,
                    "/media/D",
                    index,
                    std::move(time),
                    std::move(digest),
                    {NamedFolder("/media/S", FolderIdentity{7, 11, BirthTime{5, 6}}), NamedFolder("/media/unknown")},
                    {}};
}

std::string digest_of(char c) { return std::string(64, c); }

CoreResult<void> spend(MemoryConnection& db, const KnownRun& run, std::vector<std::size_t> entries) {
    return spend_known_runs(db, {SpentEntries{&run, std::move(entries)}});
}

class KnownRunRows : public MemoryTest {};

TEST_F(KnownRunRows, AreFoundByTheirFolderTimeAndDigestAndNoOther) {
    auto db = open();
    const FolderIdentity folder{1, 100, born};
    const KnownRun first = a_run(folder, digest_of('a'));
    const KnownRun second = a_run(folder, digest_of('b'));
    const KnownRun elsewhere = a_run({1, 200, born}, digest_of('a'));
    for (const KnownRun& run : {first, second, elsewhere}) ASSERT_TRUE(remember_known_run(db, run).has_value());

    struct Case {
        const char* why;
        FolderIdentity folder;
        std::vector<RunKey> keys;
        std::vector<KnownRun> found;
    };
    const Case cases[] = {
        {"both runs of the folder, in the order asked", folder, {second.key(), first.key()}, {second, first}},
        {"one run", folder, {first.key()}, {first}},
        {"the same time, another digest", folder, {RunKey{first.created_utc, digest_of('c')}}, {}},
        {"the same digest, another time", folder, {RunKey{"2024-05-01T10:00:01Z", first.digest}}, {}},
        {"another folder's run", {1, 200, born}, {elsewhere.key()}, {elsewhere}},
        {"a folder of another device", {2, 100, born}, {first.key()}, {}},
        {"the same device and inode, another birth (a folder made anew)",
         {1, 100, BirthTime{1700000001, 0}},
         {first.key()},
         {}},
        {"a key that is no digest", folder, {RunKey{first.created_utc, "' OR 1=1 --"}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(known_runs_in(db, c.folder, c.keys).value(), c.found) << c.why;
}

TEST_F(KnownRunRows, ANewRunIsFoundAmongAnyNumberOfEarlierOnes) {
    // Records are never removed, and a history moved out of its folder starts again at run 0: the
    // destination below has seen 12,000 runs, many at the same position, before the new one.
    auto db = open();
    const FolderIdentity folder{1, 100, born};
    ASSERT_TRUE(db.execute_batch("BEGIN").has_value());
    for (int i = 0; i < 12000; ++i) {
        std::string digest = std::to_string(i);
        digest.insert(0, 64 - digest.size(), '0');
        ASSERT_TRUE(remember_known_run(db, a_run(folder, digest, "2020-01-01T00:00:00Z", i % 20)).has_value());
    }
    ASSERT_TRUE(db.execute_batch("COMMIT").has_value());
    const KnownRun newest = a_run(folder, digest_of('f'), "2026-12-18T09:00:00Z", 0);
    ASSERT_TRUE(remember_known_run(db, newest).has_value());
    EXPECT_EQ(known_runs_in(db, folder, {newest.key()}).value(), std::vector<KnownRun>{newest});
}

TEST_F(KnownRunRows, ARowThatCannotBeReadWholeIsPassedOver) {
    auto db = open();
    const FolderIdentity folder{1, 100, std::nullopt};
    const KnownRun good = a_run(folder, digest_of('a'));
    ASSERT_TRUE(remember_known_run(db, good).has_value());
    // Each row holds one fault, under a well-formed digest of its own unless the fault is there.
    struct Case {
        const char* why;
        char digest;
        const char* index;
        const char* folders;
        const char* birth;
        const char* undone;
    };
    const Case cases[] = {
        {"folders that are no JSON", 'b', "1", "'[{\"path\": '", "NULL", "NULL"},
        {"folders that are no list", 'c', "1", "'{\"path\": \"/x\"}'", "NULL", "NULL"},
        {"a folder without a path", 'd', "1", "'[{\"device\": 1, \"inode\": 2}]'", "NULL", "NULL"},
        {"an identity half given", 'e', "1", "'[{\"path\": \"/x\", \"device\": 1}]'", "NULL", "NULL"},
        {"an identity that is no number", 'f', "1", "'[{\"path\": \"/x\", \"device\": \"1\", \"inode\": 2}]'", "NULL",
         "NULL"},
        {"a folder's birth that is no time", '1', "1", "'[{\"path\": \"/x\", \"device\": 1, \"inode\": 2, \"birth\": \"x\"}]'",
         "NULL", "NULL"},
        {"a negative index", '2', "-1", "'[]'", "NULL", "NULL"},
        {"folders far too long", '3', "1", "'[' || replace(hex(zeroblob(600000)), '00', '{}') || ']'", "NULL", "NULL"},
        {"a run folder's birth that is no time", '4', "1", "'[]'", "'1.x'", "NULL"},
        {"undone entries that are no hexadecimal digits", '5', "1", "'[]'", "NULL", "'0g'"},
        {"an index that is no number", '6', "'two'", "'[]'", "NULL", "NULL"},
    };
    std::vector<RunKey> keys{good.key()};
    for (const Case& c : cases) {
        sql(std::string("INSERT INTO known_runs (folder_device, folder_inode, digest, created_utc, run_index, "
                        "run_folder, folders, folder_birth, undone) VALUES (1, 100, '") +
            digest_of(c.digest) + "', '" + good.created_utc + "', " + c.index + ", '/m', " + c.folders + ", " + c.birth +
            ", " + c.undone + ");");
        keys.push_back(RunKey{good.created_utc, digest_of(c.digest)});
    }
    EXPECT_EQ(known_runs_in(db, folder, keys).value(), std::vector<KnownRun>{good});
    // An undo that notes entries of the row whose noted entries cannot be read leaves it unread:
    // written over, it would vouch again for every entry it no longer names.
    ASSERT_TRUE(spend(db, a_run(folder, digest_of('5')), {0}).has_value());
    EXPECT_EQ(known_runs_in(db, folder, keys).value(), std::vector<KnownRun>{good});
}

TEST_F(KnownRunRows, GenerationsOfTheRunFolderAndOfTheJobsFoldersComeBack) {
    // Where a folder has no birth time, the inode's generation is its identity's last part; one past
    // the largest int catches a generation kept or read as a signed 32-bit number.
    auto db = open();
    const FolderIdentity folder{1, 100, std::nullopt, 3000000000u};
    KnownRun run = a_run(folder, digest_of('a'));
    run.folders = {NamedFolder("/media/S", FolderIdentity{7, 11, std::nullopt, 0u}),
                   NamedFolder("/media/T", FolderIdentity{7, 12, std::nullopt, 4294967295u}),
                   NamedFolder("/media/U", FolderIdentity{7, 13, BirthTime{5, 6}, std::nullopt}),
                   NamedFolder("/media/unknown")};
    ASSERT_TRUE(remember_known_run(db, run).has_value());

    struct Case {
        const char* why;
        FolderIdentity folder;
        std::vector<KnownRun> found;
    };
    const Case cases[] = {
        {"the folder it was recorded for", folder, {run}},
        {"the same inode of another generation (a folder made anew)", {1, 100, std::nullopt, 3000000001u}, {}},
        {"the same inode without a generation", {1, 100, std::nullopt, std::nullopt}, {}},
        {"the same inode with a birth time", {1, 100, born, std::nullopt}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(known_runs_in(db, c.folder, {run.key()}).value(), c.found) << c.why;
}

TEST_F(KnownRunRows, ARowWhoseGenerationIsNoUnsigned32BitNumberIsPassedOver) {
    auto db = open();
    const FolderIdentity folder{1, 100, std::nullopt, 5u};
    const KnownRun good = a_run(folder, digest_of('a'));
    ASSERT_TRUE(remember_known_run(db, good).has_value());
    struct Case {
        const char* why;
        char digest;
        const char* folders;
        const char* generation;  // of the run folder
    };
    const Case cases[] = {
        {"a run folder's generation that is text", 'b', "'[]'", "'five'"},
        // Cut to 32 bits, these two would be the folder's own 5.
        {"a run folder's generation that is negative", 'c', "'[]'", "-4294967291"},
        {"a run folder's generation past 32 bits", 'd', "'[]'", "4294967301"},
        {"a run folder's generation that is a fraction", 'e', "'[]'", "5.5"},
        {"a folder's generation that is text", 'f',
         "'[{\"path\": \"/x\", \"device\": 1, \"inode\": 2, \"generation\": \"7\"}]'", "5"},
        {"a folder's generation that is negative", '1',
         "'[{\"path\": \"/x\", \"device\": 1, \"inode\": 2, \"generation\": -7}]'", "5"},
        {"a folder's generation past 32 bits", '2',
         "'[{\"path\": \"/x\", \"device\": 1, \"inode\": 2, \"generation\": 4294967296}]'", "5"},
        {"a folder's generation that is a fraction", '3',
         "'[{\"path\": \"/x\", \"device\": 1, \"inode\": 2, \"generation\": 7.0}]'", "5"},
        {"a folder's generation without its device and inode", '4', "'[{\"path\": \"/x\", \"generation\": 7}]'", "5"},
    };
    std::vector<RunKey> keys{good.key()};
    for (const Case& c : cases) {
        sql(std::string("INSERT INTO known_runs (folder_device, folder_inode, digest, created_utc, run_index, "
                        "run_folder, folders, folder_generation) VALUES (1, 100, '") +
            digest_of(c.digest) + "', '" + good.created_utc + "', 1, '/m', " + c.folders + ", " + c.generation + ");");
        keys.push_back(RunKey{good.created_utc, digest_of(c.digest)});
    }
    EXPECT_EQ(known_runs_in(db, folder, keys).value(), std::vector<KnownRun>{good});
}

TEST_F(KnownRunRows, ATableFromBeforeGenerationsGainsTheColumnAndKeepsItsRows) {
    // The table as the program made it before it kept generations, with a run it recorded in a folder
    // with a birth time and one in a folder without.
    sql("CREATE TABLE known_runs (folder_device INTEGER NOT NULL, folder_inode INTEGER NOT NULL, digest TEXT NOT "
        "NULL, created_utc TEXT NOT NULL, run_index INTEGER NOT NULL, run_folder TEXT NOT NULL, folders TEXT NOT "
        "NULL, folder_birth TEXT, undone TEXT, PRIMARY KEY (folder_device, folder_inode, digest, created_utc));"
        "INSERT INTO known_runs VALUES (1, 100, '" +
        digest_of('a') + "', '2024-05-01T10:00:00Z', 2, '/media/D', '[]', '1700000000.123', NULL);"
        "INSERT INTO known_runs VALUES (1, 200, '" +
        digest_of('b') + "', '2024-05-01T10:00:00Z', 2, '/media/E', '[]', NULL, NULL);");
    auto db = open();
    const auto columns = table_columns(db, "known_runs");
    ASSERT_TRUE(columns.has_value());
    EXPECT_EQ(columns->back(), "folder_generation");

    KnownRun with_birth = a_run({1, 100, born}, digest_of('a'));
    with_birth.folders.clear();
    EXPECT_EQ(known_runs_in(db, with_birth.run_folder, {with_birth.key()}).value(), std::vector<KnownRun>{with_birth});
    // Recorded without a birth time or a generation: it names no folder that has a generation, which
    // every folder on that file system has now.
    EXPECT_TRUE(known_runs_in(db, {1, 200, std::nullopt, 9u}, {RunKey{with_birth.created_utc, digest_of('b')}})
                    .value()
                    .empty());

    const KnownRun recorded_now = a_run({1, 200, std::nullopt, 9u}, digest_of('c'));
    ASSERT_TRUE(remember_known_run(db, recorded_now).has_value());
    EXPECT_EQ(known_runs_in(db, recorded_now.run_folder, {recorded_now.key()}).value(),
              std::vector<KnownRun>{recorded_now});

    // The table is keyed anew by the run's position too, its rows kept: the same pairs recorded again
    // within the second, at the next position, are a record of their own.
    KnownRun again = with_birth;
    again.index = 3;
    ASSERT_TRUE(remember_known_run(db, again).has_value());
    EXPECT_EQ(known_runs_in(db, with_birth.run_folder, {with_birth.key()}).value(),
              (std::vector<KnownRun>{with_birth, again}));
    EXPECT_FALSE(remember_known_run(db, again).has_value());
    // And by the folder's whole identity: the same run in a folder made anew on the same inode is a
    // record of its own.
    KnownRun made_anew = again;
    made_anew.run_folder.birth = BirthTime{born.seconds + 1, 0};
    ASSERT_TRUE(remember_known_run(db, made_anew).has_value());
    // Opened again, nothing is keyed anew twice.
    auto reopened = open();
    EXPECT_EQ(known_runs_in(reopened, with_birth.run_folder, {with_birth.key()}).value().size(), 2u);
    EXPECT_EQ(known_runs_in(reopened, made_anew.run_folder, {made_anew.key()}).value(), std::vector<KnownRun>{made_anew});
}

TEST_F(KnownRunRows, TwoRecordsOfOneRunKeyAreNotedEachAtItsOwnPosition) {
    // A run undone and made again within the second: the same folder, time and pairs at positions 0
    // and 1 of the history. Noting the first's entries leaves the second's vouching for all of its own.
    auto db = open();
    const FolderIdentity folder{1, 100, born};
    const KnownRun first = a_run(folder, digest_of('a'), "2024-05-01T10:00:00Z", 0);
    const KnownRun second = a_run(folder, digest_of('a'), "2024-05-01T10:00:00Z", 1);
    for (const KnownRun& run : {first, second}) ASSERT_TRUE(remember_known_run(db, run).has_value());
    ASSERT_TRUE(spend(db, first, {0, 1}).has_value());
    const auto found = known_runs_in(db, folder, {first.key()}).value();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].index, 0u);
    EXPECT_FALSE(found[0].vouches_for(0));
    EXPECT_EQ(found[1].index, 1u);
    EXPECT_TRUE(found[1].vouches_for(0) && found[1].vouches_for(1));
}

TEST_F(KnownRunRows, AFolderMadeAnewOnTheSameInodeHasRecordsOfItsOwnEvenWithinTheSecond) {
    // The same run (folder path, time, pairs, position) made in a folder, then in the folder made anew
    // on the inode just freed, within the second: each is recorded, found by its own identity alone,
    // and noted apart.
    struct Case {
        const char* why;
        FolderIdentity before, made_anew;
    };
    const Case cases[] = {
        {"another birth time", {1, 100, born}, {1, 100, BirthTime{born.seconds, born.nanoseconds + 1}}},
        {"another generation", {1, 100, std::nullopt, 7u}, {1, 100, std::nullopt, 8u}},
        {"a birth time where there was none", {1, 100}, {1, 100, born}},
        {"a generation where there was none", {1, 100}, {1, 100, std::nullopt, 0u}},
    };
    auto db = open();
    char digest = 'a';
    for (const Case& c : cases) {
        const KnownRun first = a_run(c.before, digest_of(digest));
        const KnownRun second = a_run(c.made_anew, digest_of(digest++));
        ASSERT_TRUE(remember_known_run(db, first).has_value()) << c.why;
        ASSERT_TRUE(remember_known_run(db, second).has_value()) << c.why;
        EXPECT_FALSE(remember_known_run(db, second).has_value()) << c.why << ": a record is never written twice";
        ASSERT_TRUE(spend(db, second, {0}).has_value()) << c.why;
        const auto found_first = known_runs_in(db, c.before, {first.key()}).value();
        const auto found_second = known_runs_in(db, c.made_anew, {second.key()}).value();
        ASSERT_EQ(found_first.size(), 1u) << c.why;
        ASSERT_EQ(found_second.size(), 1u) << c.why;
        EXPECT_TRUE(found_first[0].vouches_for(0)) << c.why << ": the other folder's note is not this one's";
        EXPECT_FALSE(found_second[0].vouches_for(0)) << c.why;
    }
}

TEST_F(KnownRunRows, TheEntriesAnUndoBroughtBackAreNotedAndVouchedForNoMore) {
    auto db = open();
    const FolderIdentity folder{1, 100, born};
    const KnownRun run = a_run(folder, digest_of('a'));
    ASSERT_TRUE(remember_known_run(db, run).has_value());
    ASSERT_TRUE(spend(db, run, {1, 6}).has_value());
    ASSERT_TRUE(spend(db, run, {0}).has_value());  // a later undo adds to what is noted
    // A record, once written, is never replaced: the same run recorded again would vouch again for
    // the entries noted.
    EXPECT_FALSE(remember_known_run(db, run).has_value());
    const auto found = known_runs_in(db, folder, {run.key()}).value();
    ASSERT_EQ(found.size(), 1u);
    for (std::size_t entry = 0; entry < 10; ++entry) {
        EXPECT_EQ(found[0].vouches_for(entry), entry != 0 && entry != 1 && entry != 6) << entry;
    }
    // A run without a record (the card's own, kept when the memory could not record it) adds none.
    ASSERT_TRUE(spend(db, a_run(folder, digest_of('b')), {0}).has_value());
    EXPECT_TRUE(known_runs_in(db, folder, {RunKey{run.created_utc, digest_of('b')}}).value().empty());
}

TEST_F(KnownRunRows, AnUndoNotesTheEntriesOfAllItsRunsInOneWriteOrNoneWhenTheMemoryIsLocked) {
    auto db = open();
    const FolderIdentity folder{1, 100, born};
    const KnownRun first = a_run(folder, digest_of('a'));
    const KnownRun second = a_run(folder, digest_of('b'));
    for (const KnownRun& run : {first, second}) ASSERT_TRUE(remember_known_run(db, run).has_value());

    // Another instance holds the memory's write lock: the note fails as a whole, and nothing of it
    // is written for either run.
    auto other = open();
    ASSERT_TRUE(other.execute_batch("PRAGMA busy_timeout = 0; BEGIN IMMEDIATE;").has_value());
    ASSERT_TRUE(db.execute_batch("PRAGMA busy_timeout = 0;").has_value());
    EXPECT_FALSE(spend_known_runs(db, {SpentEntries{&first, {0}}, SpentEntries{&second, {1}}}).has_value());
    ASSERT_TRUE(other.execute_batch("COMMIT;").has_value());
    for (const KnownRun& found : known_runs_in(db, folder, {first.key(), second.key()}).value()) {
        EXPECT_TRUE(found.vouches_for(0) && found.vouches_for(1)) << found.digest;
    }

    ASSERT_TRUE(spend_known_runs(db, {SpentEntries{&first, {0}}, SpentEntries{&second, {1}}}).has_value());
    const auto found = known_runs_in(db, folder, {first.key(), second.key()}).value();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_FALSE(found[0].vouches_for(0));
    EXPECT_TRUE(found[0].vouches_for(1));
    EXPECT_TRUE(found[1].vouches_for(0));
    EXPECT_FALSE(found[1].vouches_for(1));
}

}  // namespace
}  // namespace ovik::memory_test
