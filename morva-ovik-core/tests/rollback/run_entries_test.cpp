/*
 * Checks how the outcome of each file is written into a rollback record, and how a finished record
 * is compared with the disk. Marking works in memory: a pair of paths selects an entry, an error
 * text makes it Failed and no error makes it Done. Verifying reads the statuses left by marking
 * and tests real files in a scratch folder. What counts as a contradiction there depends on the
 * operation, since a copy keeps its original and a move does not.
 */
#include "rollback/run_entries.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_support/files.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ScratchFolder;
using testing::write_file;

RollbackEntry planned(std::filesystem::path from, std::filesystem::path to) {
    return RollbackEntry{std::move(from), std::move(to), RollbackStatus::Planned, std::nullopt};
}

TEST(MarkEntry, MarksTheFirstMatchingPairOnly) {
    RollbackRecord run{"t", RunOperation::Move, {planned("/a.mxf", "/b.mxf"), planned("/a.mxf", "/b.mxf"), planned("/c.mxf", "/d.mxf")}};
    // An error text sets Failed. The second entry has the same two paths and must stay Planned, so
    // one outcome is never counted for two entries.
    mark_entry(run, "/a.mxf", "/b.mxf", "No space left on device");
    EXPECT_EQ(run.entries[0].status, RollbackStatus::Failed);
    EXPECT_EQ(run.entries[0].error, "No space left on device");
    EXPECT_EQ(run.entries[1].status, RollbackStatus::Planned);
    // Paths compare as paths: the separators do not matter, letter case does.
    mark_entry(run, "\\c.mxf", "//d.mxf", std::nullopt);
    EXPECT_EQ(run.entries[2].status, RollbackStatus::Done);
    // Comparing the whole record with this copy shows that no field of any entry changed in the
    // two calls below.
    const RollbackRecord before = run;
    mark_entry(run, "/C.mxf", "/d.mxf", "x");
    // Both paths exist in the run but in different entries. A match needs both halves in the same
    // entry.
    mark_entry(run, "/a.mxf", "/d.mxf", "x");
    EXPECT_EQ(run, before);
    EXPECT_EQ(count_entries(run, RollbackStatus::Planned), 1u);
    EXPECT_EQ(count_entries(run, RollbackStatus::Failed), 1u);
    EXPECT_EQ(count_entries(run, RollbackStatus::Done), 1u);
    EXPECT_EQ(count_entries(run, RollbackStatus::RolledBack), 0u);
}

TEST(MarkEntry, SuccessClearsAnEarlierError) {
    RollbackRecord run{"t", RunOperation::Copy, {planned("/a.mxf", "/b.mxf")}};
    mark_entry(run, "/a.mxf", "/b.mxf", "first try failed");
    // The entry is already Failed here and is still found, so the search goes by paths and not by
    // status.
    mark_entry(run, "/a.mxf", "/b.mxf", std::nullopt);
    EXPECT_EQ(run.entries[0], (RollbackEntry{"/a.mxf", "/b.mxf", RollbackStatus::Done, std::nullopt}));
}

TEST(MarkEntry, LargeRunsMarkTheRightEntryEveryTime) {
    RollbackRecord run{"t", RunOperation::Move, {}};
    for (int i = 0; i < 500; ++i) {
        run.entries.push_back(planned("/s/" + std::to_string(i) + ".mxf", "/t/" + std::to_string(i) + ".mxf"));
    }
    // Entry 500 repeats the pair of entry 7. The run then has 501 entries for 500 different pairs,
    // and the loop below marks each pair once, which leaves this last one Planned.
    run.entries.push_back(planned("/s/7.mxf", "/t/7.mxf"));  // listed twice
    // Going backwards keeps a search that only moves forward from the last hit from passing.
    for (int i = 499; i >= 0; --i) {
        mark_entry(run, "/s/" + std::to_string(i) + ".mxf", "/t/" + std::to_string(i) + ".mxf", std::nullopt);
    }
    EXPECT_EQ(count_entries(run, RollbackStatus::Done), 500u);
    EXPECT_EQ(run.entries.back().status, RollbackStatus::Planned);
    // Entries changed between two marks are still found; a pair not in the run changes nothing.
    run.entries[3].new_path = "/elsewhere/3.mxf";
    mark_entry(run, "/s/3.mxf", "\\elsewhere\\3.mxf", "moved away");
    EXPECT_EQ(run.entries[3].status, RollbackStatus::Failed);
    const RollbackRecord before = run;
    // Entry 3 no longer has this new path. A position remembered from before the change would
    // wrongly mark it.
    mark_entry(run, "/s/3.mxf", "/t/3.mxf", "x");
    EXPECT_EQ(run, before);
    // Another record of the same size is not mistaken for the first.
    RollbackRecord other = before;
    // The copy has the same size and the same paths as the run marked just before, so neither can
    // tell the two apart. Exactly one Done at index 9 shows the mark went to the record passed in.
    for (RollbackEntry& e : other.entries) e.status = RollbackStatus::Planned;
    mark_entry(other, "/s/9.mxf", "/t/9.mxf", std::nullopt);
    EXPECT_EQ(count_entries(other, RollbackStatus::Done), 1u);
    EXPECT_EQ(other.entries[9].status, RollbackStatus::Done);
}

TEST(VerifyRun, FindsWhatTheDiskContradicts) {
    ScratchFolder dir;
    write_file(dir / "old.mxf", "x");
    write_file(dir / "kept.mxf", "x");
    write_file(dir / "new.mxf", "x");
    const std::string old_p = (dir / "old.mxf").string(), new_p = (dir / "new.mxf").string(),
                      gone = (dir / "gone.mxf").string(), kept = (dir / "kept.mxf").string();
    auto done = [](std::string a, std::string b) { return RollbackEntry{a, b, RollbackStatus::Done, std::nullopt}; };

    // The original still exists in both entries, which is right for a copy, so only the missing
    // target is reported.
    const RollbackRecord copy{"t", RunOperation::Copy, {done(old_p, gone), done(old_p, new_p)}};
    EXPECT_THAT(verify_run(copy), ElementsAre(old_p + " marked Done but " + gone + " does not exist"));

    // Only a copy skips the test of the original: "rename" (a run stored without an operation) and
    // text of another case are undone, and so checked, as moves.
    for (const TextChoice<RunOperation>& operation :
         {TextChoice<RunOperation>(RunOperation::Move), run_operation_from_text("rename"), run_operation_from_text("Copy")}) {
        // The second entry breaks both rules of a move, target missing and original present, and
        // gives two lines in that order. With the first entry's one line that makes three.
        const RollbackRecord move{"t", operation, {done(old_p, new_p), done(old_p, gone)}};
        EXPECT_THAT(verify_run(move), ElementsAre(new_p + " marked Done but original " + old_p + " still exists",
                                                  old_p + " marked Done but " + gone + " does not exist",
                                                  gone + " marked Done but original " + old_p + " still exists"))
            << choice_text(operation);
    }

    // Failed and RolledBack entries add no line; only the Planned one does.
    const RollbackRecord rest{"t",
                              RunOperation::Move,
                              {planned(old_p, new_p), RollbackEntry{old_p, gone, RollbackStatus::Failed, "x"},
                               RollbackEntry{gone, old_p, RollbackStatus::RolledBack, std::nullopt}}};
    EXPECT_THAT(verify_run(rest), ElementsAre(old_p + " was never processed (still Planned)"));
}

TEST(VerifyRun, FileThatKeptItsNameIsNoProblem) {
    ScratchFolder dir;
    write_file(dir / "kept.mxf", "x");
    const std::string kept = (dir / "kept.mxf").string();
    // With both paths equal the original must still exist after a move, so the usual test of the
    // original would report a file that is where it belongs.
    for (const RunOperation operation : {RunOperation::Copy, RunOperation::Move}) {
        const RollbackRecord run{"t", operation, {RollbackEntry{kept, kept, RollbackStatus::Done, std::nullopt}}};
        EXPECT_THAT(verify_run(run), IsEmpty()) << choice_text(operation);
    }
}

}  // namespace
}  // namespace ovik
