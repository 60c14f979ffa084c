// Which run of a history each record of the program's own runs vouches for: one record for one run,
// one run for one record, whatever copies of a run a history holds.

#include "rollback/known_runs.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ovik {
namespace {

// The folder that records_of_runs is asked about, and the default for record(). The row for
// another folder keeps 1 and 100 and moves only the birth time one second, so that difference
// alone must withhold the record.
const FolderIdentity folder{1, 100, BirthTime{1700000000, 0}};

// Time, path and the empty lists are constant, so two records differ only in digest, index and
// folder. The index is the run's position when it was recorded.
KnownRun record(char digest, std::size_t index, FolderIdentity at = folder) {
    return KnownRun{at, "/media/D", index, "2026-12-18T10:00:00Z", std::string(64, digest), {}, {}};
}
// Must repeat the time and the 64-fold digest of record(), or no key would match any record.
RunKey key(char digest) { return RunKey{"2026-12-18T10:00:00Z", std::string(64, digest)}; }

TEST(RecordsOfRuns, EachRecordGoesToTheRunNearestWhereItWasRecordedAndNoFurther) {
    struct Case {
        const char* why;
        std::vector<char> runs;  // each run's pairs, by the digest they give
        std::vector<KnownRun> records;
        std::vector<std::optional<std::size_t>> given;  // per run: the record it gets
    };
    // Numbers in the last column index the records, not the runs. In the tie row, runs a, b, a and
    // a record made at 1 leave both a runs one step away, and the first gets it.
    const Case cases[] = {
        {"each run its own record", {'a', 'b'}, {record('a', 0), record('b', 1)}, {0, 1}},
        {"a copy of the first run appended: the record stays with the first", {'a', 'b', 'a'}, {record('a', 0), record('b', 1)},
         {0, 1, std::nullopt}},
        {"a copy put before it: the record goes to the run at its position", {'a', 'a'}, {record('a', 1)}, {std::nullopt, 0}},
        {"as near on both sides: the first", {'a', 'b', 'a'}, {record('a', 1)}, {0, std::nullopt, std::nullopt}},
        {"a run undone and made again within the second: a record each", {'a', 'a'}, {record('a', 1), record('a', 0)},
         {1, 0}},
        {"the same record read back twice counts once", {'a', 'a'}, {record('a', 0), record('a', 0)}, {0, std::nullopt}},
        {"a record of another folder", {'a'}, {record('a', 0, FolderIdentity{1, 100, BirthTime{1700000001, 0}})},
         {std::nullopt}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> positions;
        std::vector<RunKey> keys;
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            positions.push_back(i);
            keys.push_back(key(c.runs[i]));
        }
        const auto found = records_of_runs(folder, positions, keys, c.records);
        ASSERT_EQ(found.size(), c.given.size()) << c.why;
        for (std::size_t i = 0; i < found.size(); ++i) {
            // The result points into c.records, so subtracting data() gives the record's index.
            // This holds only while the function returns pointers into the vector it was given and
            // not into a copy.
            const std::optional<std::size_t> got =
                found[i] == nullptr ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(found[i] - c.records.data()));
            EXPECT_EQ(got, c.given[i]) << c.why << ", run " << i;
        }
    }
}

TEST(ProvesItsFolders, OnlyBirthTimesTellAFolderMadeAnewApartAndProveAnything) {
    const FolderIdentity born{1, 100, BirthTime{1700000000, 0}};
    const FolderIdentity generation{1, 100, std::nullopt, 7u};
    const FolderIdentity neither{1, 100};
    struct Case {
        const char* why;
        FolderIdentity run_folder;
        std::vector<NamedFolder> folders;
        bool proves;
    };
    // One identity without a birth time, in the run folder or any held folder, makes the answer
    // false. An empty list leaves only the run folder to judge.
    const Case cases[] = {
        {"birth times", born, {NamedFolder("/S", born)}, true},
        {"generations (ext2/3, small-inode ext4), which the folder's owner may set", generation,
         {NamedFolder("/S", generation)}, false},
        {"a held folder with a generation only", born, {NamedFolder("/S", generation)}, false},
        {"no folder held besides the run folder", born, {}, true},
        {"a run folder with neither", neither, {NamedFolder("/S", born)}, false},
        {"a held folder with neither", born, {NamedFolder("/S", born), NamedFolder("/T", neither)}, false},
        {"a held folder of no known identity", born, {NamedFolder("/S")}, false},
    };
    for (const Case& c : cases) {
        // The run folder goes in through record(), which leaves the held folders empty for the
        // next line to fill.
        KnownRun run = record('a', 0, c.run_folder);
        run.folders = c.folders;
        EXPECT_EQ(proves_its_folders(run), c.proves) << c.why;
    }
}

}  // namespace
}  // namespace ovik
