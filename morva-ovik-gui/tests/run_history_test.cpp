/*
 * Writes rollback histories into scratch folders and checks what is read back from them, as a flat
 * list of runs and as the points an undo can start from. Most tests save made-up entries whose
 * media files never exist, since the statuses, paths and digests decide the result; one records a
 * run, moves real files and undoes it. The later tests follow which folders outside its own a
 * run's undo would change, and how a matching record of the run takes them off that list.
 */
#include <gtest/gtest.h>

#include "history/run_history.hpp"
#include "rollback/history_files.hpp"
#include "rollback/rollback_points.hpp"
#include "rollback/undo.hpp"
#include "support/controller_harness.hpp"

namespace ovik {
namespace {

using testing::ScratchFolder;

// The files are numbered from 1, so {Done, Failed} gives orig1 to new1 as Done and orig2 to new2
// as Failed. The points test below counts on /m not existing on the machine.
RollbackRecord run_at(std::string created, std::vector<RollbackStatus> statuses, RunOperation operation = RunOperation::Move) {
    RollbackRecord run;
    run.created_utc = std::move(created);
    run.operation = operation;
    int n = 0;
    for (auto status : statuses) {
        ++n;
        run.entries.push_back(RollbackEntry{"/m/orig" + std::to_string(n) + ".mxf", "/m/new" + std::to_string(n) + ".mxf",
                                            status, std::nullopt});
    }
    return run;
}

// The folder has to exist before the history is saved into it. A failed save is reported with
// EXPECT, because ASSERT cannot be used in a function that returns a value; the test then goes on.
std::filesystem::path folder_with(const ScratchFolder& temp, const std::string& name, std::vector<RollbackRecord> runs) {
    const auto folder = temp / name;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(save_history(folder, RollbackHistory{std::move(runs)}).has_value());
    return folder;
}

TEST(RunHistory, ListsEveryFoldersRunsNewestFirstAndKeepsTiesInFolderOrder) {
    ScratchFolder temp;
    using S = RollbackStatus;
    // Within a history the runs stand oldest first, the reverse of the list expected below. The
    // last run of a has no entries and must still be listed.
    const auto a = folder_with(temp, "a", {run_at("2024-03-01T10:00:00Z", {S::Done}),
                                           run_at("2024-03-02T09:00:00Z", {S::Done}), run_at("2024-03-05T00:00:00Z", {})});
    const auto b = folder_with(temp, "b", {run_at("2024-03-01T12:00:00Z", {S::Done}, RunOperation::Copy),
                                           run_at("2024-03-05T00:00:00Z", {S::Failed})});
    // A history that cannot be parsed adds no runs and must not stop the folders after it from
    // being read.
    const auto broken = temp / "broken";
    std::filesystem::create_directories(broken);
    testing::write_file(broken / "rollback.ovik", "{ not json");

    // The order of this argument settles ties: a comes before b, so its run of
    // 2024-03-05T00:00:00Z is listed first.
    const auto entries = collect_run_history({broken, a, b, temp / "missing"});
    std::vector<std::pair<std::filesystem::path, std::string>> order;
    for (const auto& entry : entries) order.emplace_back(entry.folder, entry.created_utc);
    EXPECT_EQ(order, (std::vector<std::pair<std::filesystem::path, std::string>>{
                         {a, "2024-03-05T00:00:00Z"},
                         {b, "2024-03-05T00:00:00Z"},
                         {a, "2024-03-02T09:00:00Z"},
                         {b, "2024-03-01T12:00:00Z"},
                         {a, "2024-03-01T10:00:00Z"},
                     }));
    // Index 3 is the run of b at 12:00 on March 1, the only copy among the five.
    EXPECT_EQ(entries[3].operation, RunOperation::Copy);
    EXPECT_TRUE(collect_run_history({}).empty());
}

TEST(RunHistory, OutcomeAndCountsFollowTheEntriesStatuses) {
    using S = RollbackStatus;
    struct Case {
        std::vector<S> statuses;
        std::string outcome;
        std::uint64_t done, failed;
    };
    // One Failed entry makes the run "Failed", even beside a RolledBack one. Without a failure, an
    // entry still Done, or a run left wholly Planned, reads "Done"; a run with nothing but
    // RolledBack entries, or with none, reads "RolledBack". Planned entries are in neither count,
    // so three of them give "Done" with 0 and 0.
    const Case cases[] = {
        {{S::Done, S::Done}, "Done", 2, 0},
        {{S::Done, S::Failed}, "Failed", 1, 1},
        {{S::Failed, S::RolledBack}, "Failed", 0, 1},
        {{S::Done, S::RolledBack}, "Done", 1, 0},
        {{S::RolledBack, S::RolledBack}, "RolledBack", 0, 0},
        {{S::Planned, S::Planned, S::Planned}, "Done", 0, 0},
        {{}, "RolledBack", 0, 0},
    };
    for (const auto& c : cases) {
        ScratchFolder temp;
        const auto folder = folder_with(temp, "f", {run_at("2024-01-01T00:00:00Z", c.statuses)});
        const auto entries = collect_run_history({folder});
        // Stops here if the run is not listed, since the lines below index the first entry.
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_EQ(entries[0].outcome, c.outcome) << c.statuses.size();
        EXPECT_EQ(entries[0].entry_count, c.statuses.size());
        EXPECT_EQ(entries[0].done_count, c.done);
        EXPECT_EQ(entries[0].failed_count, c.failed);
    }
}

TEST(RunHistory, ARunCutOffPartWayReadsRolledBackOnceUndone) {
    // The run moved two of its three files before it was cut off: its entries all stayed Planned.
    ScratchFolder temp;
    const auto folder = temp / "card";
    std::filesystem::create_directories(folder);
    std::vector<PathPair> pairs;
    for (const char* name : {"a", "b", "c"}) {
        testing::write_file(folder / (std::string(name) + ".mxf"), name);
        pairs.emplace_back(folder / (std::string(name) + ".mxf"), folder / (std::string(name) + "_V01.mxf"));
    }
    // The run is recorded while the files still have their old names, and nothing marks the
    // entries afterwards; this is what leaves them Planned.
    ASSERT_TRUE(record_run(folder, pairs, RunOperation::Move).has_value());
    // Only a and b are renamed; c.mxf keeps its old name, as if the run had stopped before it.
    for (std::size_t i = 0; i < 2; ++i) std::filesystem::rename(pairs[i].first, pairs[i].second);
    EXPECT_EQ(collect_run_history({folder}).at(0).outcome, "Done");

    const auto undone = rollback_run(folder, 0);
    ASSERT_TRUE(undone.has_value());
    // One outcome for each file that had moved; c.mxf, still at its old name, gives none.
    EXPECT_EQ(undone->size(), 2U);
    const auto entries = collect_run_history({folder});
    ASSERT_EQ(entries.size(), 1U);
    // The run as a whole reads as undone, although only two of its three entries had an outcome.
    EXPECT_EQ(entries[0].outcome, "RolledBack");
    EXPECT_EQ(entries[0].done_count, 0U);
}

TEST(RollbackPoints, OnePointPerRunWithItsExamplesAndUndoableCount) {
    ScratchFolder temp;
    using S = RollbackStatus;
    const auto folder = folder_with(temp, "f", {run_at("2024-01-01T00:00:00Z", {S::Done, S::Failed, S::Done}),
                                                run_at("2024-01-02T00:00:00Z", {}, RunOperation::Copy),
                                                run_at("2024-01-03T00:00:00Z", {S::RolledBack})});
    // The points keep the order of the history, oldest first, so a point's index is also its run's
    // index; the run list above is sorted the other way.
    const auto points = rollback_points_of_folder(folder);
    ASSERT_TRUE(points.has_value());
    EXPECT_EQ(points->chosen, 0U);
    EXPECT_EQ(points->folder, folder);
    ASSERT_EQ(points->points.size(), 3U);
    // The runs' files lie in /m, outside the folder: the two entries an undo would act on name it, as
    // a folder that cannot be allowed, for it does not exist.
    const auto history = load_history(folder).value();
    // The examples are the bare file names of the first entry. Of the three entries the Failed one
    // cannot be undone, which leaves 2 undoable and 2 files counted for /m.
    EXPECT_EQ(points->points[0], (RollbackPoint{"2024-01-01T00:00:00Z", RunOperation::Move, "orig1.mxf", "new1.mxf", 3, 2,
                                                {OutsideFolder{"/m", std::nullopt, 2, NotAllowable::Missing}},
                                                run_digest(history.runs[0])}));
    // A run without entries still gets a point, with empty examples, so the indexes of the runs
    // after it do not shift.
    EXPECT_EQ(points->points[1], (RollbackPoint{"2024-01-02T00:00:00Z", RunOperation::Copy, "", "", 0, 0, {},
                                                run_digest(history.runs[1])}));
    EXPECT_EQ(points->points[2].undoable, 0U);
    EXPECT_TRUE(points->points[2].outside.empty());  // nothing left to undo
}

TEST(RollbackPoints, RunsTheProgramDidNotRecordNameTheOutsideFoldersTheirUndoWouldChange) {
    // Run 0 moved two files of S into the folder; run 1 renamed one in place; run 2 copied one in.
    ScratchFolder temp;
    const auto source = temp / "S";
    const auto other = temp / "T";
    std::filesystem::create_directories(source);
    std::filesystem::create_directories(other);
    const auto folder = temp / "D";
    const auto done = [](std::filesystem::path from, std::filesystem::path to) {
        return RollbackEntry{std::move(from), std::move(to), RollbackStatus::Done, std::nullopt};
    };
    // The third entry lies wholly in T, with neither path in the folder that holds the history.
    const RollbackRecord moved{"t0", RunOperation::Move,
                               {done(source / "a.mxf", folder / "A.mxf"), done(source / "b.mxf", folder / "B.mxf"),
                                done(other / "c.mxf", other / "C.mxf")}};
    const RollbackRecord renamed{"t1", RunOperation::Move, {done(folder / "A.mxf", folder / "A2.mxf")}};
    const RollbackRecord copied{"t2", RunOperation::Copy, {done(source / "a.mxf", folder / "A3.mxf")}};
    folder_with(temp, "D", {moved, renamed, copied});

    const auto points = rollback_points_of_folder(folder);
    ASSERT_TRUE(points.has_value());
    // Files are counted, not paths: c.mxf has both its paths in T and counts once. S comes first,
    // as the run names it first.
    EXPECT_EQ(points->points[0].outside, (std::vector<OutsideFolder>{{source, identity_of(source), 2},
                                                                     {other, identity_of(other), 1}}));
    EXPECT_TRUE(points->points[1].outside.empty());
    EXPECT_TRUE(points->points[2].outside.empty());  // copies are deleted only in the folder itself

    // What the choice offers: every run from the chosen one on; nothing once a later run is chosen.
    RollbackFolder choice = *points;
    EXPECT_EQ(outside_folders_of(choice).size(), 2U);
    // Run 0 is the only one that names outside folders, so starting from run 1 leaves nothing to
    // ask for.
    choice.chosen = 1;
    EXPECT_TRUE(outside_folders_of(choice).empty());
    choice.chosen = 0;
    choice.allowed = {source, temp / "never offered"};
    // Only a folder that is both offered and allowed comes through, together with its identity: T
    // was offered but not allowed, and the other path was allowed but not offered.
    EXPECT_EQ(allowed_folders_of(choice), (std::vector<NamedFolder>{NamedFolder(source, identity_of(source))}));

    // A run the program recorded in this folder is trusted with its own folders: it names none.
    KnownRun known;
    known.run_folder = *identity_of(folder);
    known.created_utc = "t0";
    known.digest = run_digest(moved);
    // The reader holds known by reference, so the changes made to it further down reach the later
    // calls.
    const auto reader = [&](const FolderIdentity& f, const std::vector<RunKey>&) {
        return f == known.run_folder ? std::vector<KnownRun>{known} : std::vector<KnownRun>{};
    };
    const auto trusted = rollback_points_of_folder(folder, reader);
    ASSERT_TRUE(trusted.has_value());
    EXPECT_TRUE(trusted->points[0].outside.empty());
    // Trust is spent once: the entries an undo of the program brought back are vouched for no more,
    // and a history that sets them back to Done asks for their folders again.
    known.undone = {false, true};
    const auto spent = rollback_points_of_folder(folder, reader);
    // The marks go by entry: a.mxf is false and stays vouched for, b.mxf is true and asks for S
    // again, with 1 file. The entry in T lies past the end of the marks and counts as not undone,
    // so T is not named.
    EXPECT_EQ(spent->points[0].outside, (std::vector<OutsideFolder>{{source, identity_of(source), 1}}));
    // Cleared so that the next check turns on the digest alone.
    known.undone.clear();
    // The same time and folder with other pairs is no record of this run.
    known.digest = run_digest(renamed);
    // This reader returns the record whatever folder it is asked about, so only the comparison of
    // digests can turn it down; S and T are then both named again.
    const auto forged = rollback_points_of_folder(
        folder, [&](const FolderIdentity&, const std::vector<RunKey>&) { return std::vector<KnownRun>{known}; });
    EXPECT_EQ(forged->points[0].outside.size(), 2U);
}

TEST(RollbackPoints, PathsLongerThanTheSystemAllowsAreCountedAsFilesNoOneMayAllow) {
    // A crafted history whose paths run to 100,000 components: shown at once, never taken apart.
    ScratchFolder temp;
    std::string deep = "/elsewhere";
    // Gives a path of some 200,000 characters, far beyond what common systems accept.
    for (int i = 0; i < 100000; ++i) deep += "/d";
    RollbackRecord run{"t", RunOperation::Move, {}};
    for (int i = 0; i < 30; ++i) {
        const std::string n = std::to_string(i);
        // All 30 old files share the one deep folder and the new ones lie in D, so a single
        // outside folder is expected, with 30 files.
        run.entries.push_back(RollbackEntry{deep + "/old" + n + ".mxf", (temp / "D" / ("new" + n + ".mxf")).string(),
                                            RollbackStatus::Done, std::nullopt});
    }
    const auto folder = folder_with(temp, "D", {run});
    const auto points = rollback_points_of_folder(folder);
    ASSERT_TRUE(points.has_value());
    ASSERT_EQ(points->points.at(0).outside.size(), 1u);
    EXPECT_EQ(points->points[0].outside[0].files, 30u);
    EXPECT_EQ(points->points[0].outside[0].refused, NotAllowable::TooLong);
}

TEST(RollbackPoints, FoldersWithoutRunsAreLeftOutAndARefusedHistoryIsNamedWithItsReason) {
    ScratchFolder temp;
    const auto with_runs = folder_with(temp, "runs", {run_at("2024-01-01T00:00:00Z", {RollbackStatus::Done})});
    const auto empty_history = folder_with(temp, "empty", {});
    const auto broken = temp / "broken";
    std::filesystem::create_directories(broken);
    // Valid JSON of the wrong kind, so the refusal comes from the check of the history's shape and
    // not from the parser.
    testing::write_file(broken / "rollback.ovik", "[]");
    EXPECT_FALSE(rollback_points_of_folder(empty_history).has_value());
    EXPECT_FALSE(rollback_points_of_folder(temp / "missing").has_value());
    // A refused history has no points, but keeps its folder's identity and carries the reason as
    // text.
    const RollbackFolder refused{std::nullopt, broken, {},
                                 "JSON parsing error: " + (broken / "rollback.ovik").string() +
                                     " is not a rollback history the program can read (the history must be an object, "
                                     "found an array): no run or rollback can use its folder's history until it is "
                                     "moved out of the folder",
                                 identity_of(broken)};
    EXPECT_EQ(rollback_points_of_folder(broken), refused);
    const auto folders = collect_rollback_folders({broken, empty_history, with_runs, temp / "missing"});
    // The empty history and the missing folder drop out; the refused one stays, in the order
    // given, where the run list would pass over it without a word.
    ASSERT_EQ(folders.size(), 2U);
    EXPECT_EQ(folders[0], refused);
    EXPECT_EQ(folders[1].folder, with_runs);
}

}  // namespace
}  // namespace ovik
