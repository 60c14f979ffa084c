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
