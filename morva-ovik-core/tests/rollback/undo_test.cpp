/*
 * Undoes recorded runs on real files in scratch folders and checks the outcomes returned, the
 * files left on disk and, in many tests, the statuses saved in the history. A history comes from a
 * real run, from record_run, from hand-built records or from raw JSON. It is then undone through
 * rollback_run (a folder and a position), rollback_file (a history file and perhaps one recorded
 * run) or undo_runs (runs in memory and a folder held open). An UndoScope widens what the undo may
 * change beyond the history's own folder. Outcomes come newest first, so expected lists read
 * backwards from the histories they belong to.
 */
#include "rollback/undo.hpp"

#include <sys/resource.h>

#include <csignal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "pipeline/apply_operation.hpp"
#include "pipeline/find_mxf_files.hpp"
#include "rollback/history_files.hpp"
#include "rollback/history_lock.hpp"
#include "rollback/history_json.hpp"
#include "support/process_run.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::exists_no_follow;
using testing::names_in;
using testing::own_run;
using testing::process_run;
using testing::vouched_for;
using testing::vouched_for_every_run;
using testing::read_file;
using testing::rename_op;
using testing::ScratchFolder;
using testing::write_file;
using testing::done;

// Counts the files this undo itself brought back. An entry found already back has no error either,
// so it is told apart by its `left` value; the closing outcome about an unsaved history carries an
// error and so is not counted.
std::size_t restored(const std::vector<RollbackOutcome>& outcomes) {
    return static_cast<std::size_t>(std::count_if(outcomes.begin(), outcomes.end(), [](auto& o) {
        return !o.error && o.left != LeftBecause::AlreadyBack;
    }));
}

// Keeps the order of the outcomes, which is the order of the undo: with ElementsAre, a test
// therefore also checks that later runs and later entries were tried first.
std::vector<std::string> errors(const std::vector<RollbackOutcome>& outcomes) {
    std::vector<std::string> texts;
    for (const RollbackOutcome& o : outcomes) {
        if (o.error) texts.push_back(*o.error);
    }
    return texts;
}

// Opens a folder for undo_runs, which takes a held folder where rollback_run takes a path.
OpenedFolder held(const fs::path& folder) {
    auto opened = hold_folder(folder);
    // ASSERT macros need a function that returns void, so a folder that cannot be opened ends the
    // test by an exception, which googletest reports as a failure.
    if (!opened) throw std::runtime_error(opened.error().text());
    return std::move(*opened);
}

// Returns void so that ASSERT_TRUE can be used in it. A failed save is reported, but leaves only
// this helper: the calling test still runs on.
void write_history(const fs::path& folder, const RollbackHistory& history) {
    ASSERT_TRUE(save_history(folder, history).has_value());
}

// The history lies in the folder whose files were renamed, so the undo needs no scope: both names
// of each entry are inside the folder it may change.
TEST(Undo, InPlaceRunAndItsUndo) {
    ScratchFolder dir;
    write_file(dir / "A001.mxf", "video");
    write_file(dir / "A002.mxf", "audio");
    write_file(dir / "Kept_V01.mxf", "kept");
    // The third operation gives Kept_V01.mxf its own name. It is recorded like the others and must
    // survive both the run and the undo.
    const auto result = process_run(dir.path(),
                                    {rename_op(dir / "A001.mxf", dir / "Show_V01.mxf"), rename_op(dir / "A002.mxf", dir / "Show_A01.mxf"),
                                     rename_op(dir / "Kept_V01.mxf", dir / "Kept_V01.mxf")},
                                    RunOperation::Move);
    EXPECT_THAT(result.failures, IsEmpty());
    EXPECT_THAT(result.problems, IsEmpty());
    EXPECT_EQ(read_file(dir / "Show_V01.mxf"), "video");
    EXPECT_FALSE(exists_no_follow(dir / "A001.mxf"));

    const auto outcomes = rollback_run(dir.path(), 0);
    ASSERT_TRUE(outcomes.has_value()) << outcomes.error().text();
    // The file that kept its name counts too: three entries give three outcomes, each a restored
    // one.
    EXPECT_EQ(outcomes->size(), 3u);
    EXPECT_EQ(restored(*outcomes), 3u);
    // Last entry first.
    EXPECT_EQ((*outcomes)[0].entry.original_path, dir / "Kept_V01.mxf");
    EXPECT_EQ(read_file(dir / "A001.mxf"), "video");
    EXPECT_EQ(read_file(dir / "A002.mxf"), "audio");
    EXPECT_EQ(read_file(dir / "Kept_V01.mxf"), "kept");
    EXPECT_FALSE(exists_no_follow(dir / "Show_V01.mxf"));
    const auto history = load_history(dir.path());
    ASSERT_TRUE(history.has_value());
    // The statuses are read back from the file, which shows that the undo saved them and did not
    // just report them.
    for (const RollbackEntry& e : history->runs[0].entries) EXPECT_EQ(e.status, RollbackStatus::RolledBack);
}

// A copy run reads from one folder and writes to another, and its history lies in the destination.
// Undoing it deletes the copies and must leave the card as it was.
TEST(Undo, CopyIntoADestinationAndItsUndoKeepsTheOriginals) {
    ScratchFolder card;
    ScratchFolder dest;
    write_file(card / "A001.mxf", "video");
    write_file(card / "A002.mxf", "audio");
    const auto result = process_run(
        dest.path(), {rename_op(card / "A001.mxf", dest / "Show_V01.mxf"), rename_op(card / "A002.mxf", dest / "Show_A01.mxf")}, RunOperation::Copy);
    EXPECT_THAT(result.problems, IsEmpty());
    EXPECT_EQ(result.rollback_file, dest / "rollback.ovik");
    EXPECT_EQ(read_file(dest / "Show_A01.mxf"), "audio");

    // The originals lie in `card`, outside the history's folder, and each copy is compared with
    // its original before it goes. The run's own record, passed as the scope, is what vouches for
    // that other folder.
    const auto outcomes = rollback_file(result.rollback_file, std::nullopt, own_run(result));
    ASSERT_TRUE(outcomes.has_value()) << outcomes.error().text();
    EXPECT_EQ(restored(*outcomes), 2u);
    EXPECT_FALSE(exists_no_follow(dest / "Show_V01.mxf"));
    EXPECT_FALSE(exists_no_follow(dest / "Show_A01.mxf"));
    EXPECT_EQ(read_file(card / "A001.mxf"), "video");
    EXPECT_EQ(read_file(card / "A002.mxf"), "audio");
    // Reads the raw text, so the spelling of the status in the saved file is checked as well.
    EXPECT_THAT(read_file(dest / "rollback.ovik"), HasSubstr("\"RolledBack\""));
}

// One file of three fails because its target name is taken. The run goes on past it, and the undo
// must touch neither the file that never moved nor the stranger at its target.
TEST(Undo, RunWithOneFailedFileUndoesOnlyWhatItDid) {
    ScratchFolder dir;
    write_file(dir / "a.mxf", "a");
    write_file(dir / "b.mxf", "b");
    write_file(dir / "c.mxf", "c");
    write_file(dir / "taken.mxf", "someone else's");
    const auto result = process_run(
        dir.path(), {rename_op(dir / "a.mxf", dir / "A.mxf"), rename_op(dir / "b.mxf", dir / "taken.mxf"), rename_op(dir / "c.mxf", dir / "C.mxf")},
        RunOperation::Move);
    // The one failure is the system's own text for an existing file: the move refuses to replace
    // taken.mxf.
    EXPECT_THAT(result.failures, ElementsAre(std::make_error_code(std::errc::file_exists).message()));
    EXPECT_EQ(result.run.entries[0].status, RollbackStatus::Done);
    EXPECT_EQ(result.run.entries[1].status, RollbackStatus::Failed);
    EXPECT_EQ(result.run.entries[2].status, RollbackStatus::Done);
    EXPECT_THAT(result.problems, IsEmpty());

    const auto outcomes = rollback_run(dir.path(), 0);
    ASSERT_TRUE(outcomes.has_value());
    // The Failed entry gives no outcome at all: three entries, one Failed, leave two to undo.
    EXPECT_EQ(outcomes->size(), 2u);
    EXPECT_EQ(restored(*outcomes), 2u);
    EXPECT_EQ(read_file(dir / "b.mxf"), "b");
    // Had the Failed entry been undone as a move, this file would have been renamed to b.mxf.
    EXPECT_EQ(read_file(dir / "taken.mxf"), "someone else's");
    EXPECT_EQ(read_file(dir / "a.mxf"), "a");
    EXPECT_EQ(read_file(dir / "c.mxf"), "c");
}

TEST(Undo, LaterRunsAreUndoneFirstBackToTheChosenRun) {
    // Positions count in the merged history: the older per-run file's empty run is position 0, then
    // run "t1" (a.mxf to b.mxf) and run "t2" (b.mxf to c.mxf).
    struct Case {
        // The position passed to rollback_run; this run and the ones after it are undone.
        std::size_t from;
        const char* media_at;
        std::size_t undone;
    };
    // From 1, t2 takes the file from c.mxf to b.mxf and then t1 takes it to a.mxf, two outcomes;
    // from 0 adds only the empty run, so still two. From 2 stops at b.mxf. Position 3 is one past
    // the last of the three runs: it succeeds and undoes nothing.
    for (const Case c : {Case{0, "a.mxf", 2}, Case{1, "a.mxf", 2}, Case{2, "b.mxf", 1}, Case{3, "c.mxf", 0}}) {
        ScratchFolder dir;
        // Only the end of the chain is on disk, as if both recorded moves had been made.
        write_file(dir / "c.mxf", "media");
        write_history(dir.path(), RollbackHistory{{RollbackRecord{"t1", RunOperation::Move, {done(dir / "a.mxf", dir / "b.mxf")}},
                                                   RollbackRecord{"t2", RunOperation::Move, {done(dir / "b.mxf", dir / "c.mxf")}}}});
        // Written beside the saved history, not into it, so the undo has to merge the two before
        // the positions hold.
        write_file(dir / "rollback-old.ovik", R"({"created_utc": "t0", "entries": []})");
        const auto outcomes = rollback_run(dir.path(), c.from);
        ASSERT_TRUE(outcomes.has_value()) << outcomes.error().text();
        EXPECT_EQ(read_file(dir / c.media_at), "media") << c.from;
        EXPECT_EQ(outcomes->size(), c.undone) << c.from;
        EXPECT_EQ(restored(*outcomes), c.undone) << c.from;
        if (c.undone == 2) {
            EXPECT_EQ((*outcomes)[0].entry.new_path, dir / "c.mxf");  // the newer run first
            EXPECT_EQ((*outcomes)[1].entry.new_path, dir / "b.mxf");
        }
        // The history is rewritten in every case, the per-run file merged and gone.
        EXPECT_FALSE(exists_no_follow(dir / "rollback-old.ovik"));
        const auto history = load_history(dir.path());
        ASSERT_TRUE(history.has_value());
        // Two saved runs and the one from the older file. The undo marks entries, it does not drop
        // their runs.
        ASSERT_EQ(history->runs.size(), 3u);
        EXPECT_EQ(history->runs[0].created_utc, "t0");
        // runs[1] is t1, which is rolled back when the undo starts at 0 or 1; starting at 2 or 3
        // leaves it Done.
        EXPECT_EQ(history->runs[1].entries[0].status, c.undone == 2 ? RollbackStatus::RolledBack : RollbackStatus::Done);
    }
}

// Having nothing to undo is a success, not an error, and the history is still written.
TEST(Undo, FolderWithoutHistoryGivesNothingAndAnEmptyHistoryFile) {
    ScratchFolder dir;
    const auto outcomes = rollback_run(dir.path(), 0);
    ASSERT_TRUE(outcomes.has_value());
    EXPECT_THAT(*outcomes, IsEmpty());
    // Compares the whole text, so a change in the layout of the saved file shows here.
    EXPECT_EQ(read_file(dir / "rollback.ovik"), "{\n  \"runs\": []\n}");
}

// One entry's failure must stop neither the rest of its run nor the older runs, and the failed
// entry has to stay open to another try.
TEST(Undo, EntryFailuresLeaveTheEntryDoneAndTheOthersGoOn) {
    ScratchFolder dir;
    // o1.mxf and its copy n1.mxf are both gone.
    write_file(dir / "o2.mxf", "o2");
    // Same bytes as o2.mxf: a copy is deleted only while it matches its original.
    write_file(dir / "n2.mxf", "o2");
    write_file(dir / "m.mxf", "moved");
    write_file(dir / "orig.mxf", "a newcomer took the old name");
    // Its first entry must fail, with the copy missing, and its second succeed. The undo reaches
    // the second first, so the failure comes last of all.
    RollbackRecord copy{"t", RunOperation::Copy, {done(dir / "o1.mxf", dir / "n1.mxf"), done(dir / "o2.mxf", dir / "n2.mxf")}};
    RollbackRecord move{"t", RunOperation::Move, {done(dir / "orig.mxf", dir / "m.mxf")}};
    // Three entries whose files exist under neither name, with statuses other than Done. They must
    // add no error and no restored file to the result.
    RollbackRecord idle{"t",
                        RunOperation::Move,
                        {RollbackEntry{dir / "x.mxf", dir / "y.mxf", RollbackStatus::Planned, {}},
                         RollbackEntry{dir / "x.mxf", dir / "y.mxf", RollbackStatus::Failed, "x"},
                         RollbackEntry{dir / "x.mxf", dir / "y.mxf", RollbackStatus::RolledBack, {}}}};
    write_history(dir.path(), RollbackHistory{{copy, move, idle}});
    // Takes only the folder, so it has to come after the history is written. The same scope then
    // serves both undos below, although the first one changes statuses and errors in the history.
    const UndoScope ours = vouched_for_every_run(dir.path());

    const auto outcomes = rollback_run(dir.path(), 0, ours);
    ASSERT_TRUE(outcomes.has_value());
    // The move run is newer than the copy run, so its refusal comes first. Between the two errors
    // lies n2.mxf, which was deleted without one.
    EXPECT_THAT(errors(*outcomes),
                ElementsAre("original " + (dir / "orig.mxf").string() + " already exists, refusing to overwrite",
                            (dir / "n1.mxf").string() + " does not exist"));
    EXPECT_EQ(restored(*outcomes), 1u);
    EXPECT_FALSE(exists_no_follow(dir / "n2.mxf"));
    EXPECT_EQ(read_file(dir / "m.mxf"), "moved");
    EXPECT_EQ(read_file(dir / "orig.mxf"), "a newcomer took the old name");

    const auto history = load_history(dir.path());
    ASSERT_TRUE(history.has_value());
    EXPECT_EQ(history->runs[0].entries[0].status, RollbackStatus::Done);
    // The reason is saved with the entry while its status stays Done, which is how the next undo
    // knows to try it again.
    EXPECT_EQ(history->runs[0].entries[0].error, (dir / "n1.mxf").string() + " does not exist");
    EXPECT_EQ(history->runs[0].entries[1].status, RollbackStatus::RolledBack);

    // A second undo passes the restored entry over and tries the failed ones again.
    fs::remove(dir / "orig.mxf");
    const auto again = rollback_run(dir.path(), 0, ours);
    ASSERT_TRUE(again.has_value());
    // The move, whose old name is now free, and the missing n1.mxf. The rolled-back n2.mxf gives
    // no outcome, and neither do the three idle entries.
    EXPECT_EQ(again->size(), 2u);
    EXPECT_EQ(restored(*again), 1u);
    EXPECT_EQ(read_file(dir / "orig.mxf"), "moved");
}

// While it lives, no file this process writes may grow past `bytes`: a write past it fails (EFBIG),
// as on a full disk, while renames and deletes go on.
class FileSizeLimit {
public:
    // Saves the old limit and signal handler before changing them. Both belong to the whole
    // process, so an object of this class should live only around the call under test.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        ignored_ = std::signal(SIGXFSZ, SIG_IGN);  // else the write past the limit ends the process
        rlimit limited = before_;
        // Lowers the soft limit alone. The hard one stays, since an ordinary process that lowers
        // it cannot raise it again, and the destructor could then not restore what was there.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Lifts the limit first and puts the handler back after it, so that at no moment is the low
    // limit in force while the signal could end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, ignored_);
    }
    // A copy would restore the limit and the handler a second time, perhaps in the middle of
    // another object's life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // The limits found at construction; the destructor puts them back.
    rlimit before_{};
    // The earlier SIGXFSZ handler, in the form std::signal returns it and takes it back.
    void (*ignored_)(int) = SIG_DFL;
};

// Files are moved and deleted before the history is saved, so a failed save cannot take the undo
// back. The test checks that this state is reported and that the next undo can recover from it.
TEST(Undo, AnUndoWhoseHistoryCannotBeSavedSaysWhatItDidAndTheNextFindsTheFilesBack) {
    // A move and a copy in place, undone while no file can grow (a full disk): the files come back,
    // the outcomes say so with the save's failure beside them, and the history, still marked Done,
    // is found back by the next undo, which neither fails nor undoes anything again.
    for (const bool by_file : {true, false}) {
        ScratchFolder dir;
        write_file(dir / "B.mxf", "moved");
        write_file(dir / "c.mxf", "copied");
        write_file(dir / "C.mxf", "copied");
        const RollbackHistory history{{RollbackRecord{"t1", RunOperation::Move, {done(dir / "b.mxf", dir / "B.mxf")}},
                                       RollbackRecord{"t2", RunOperation::Copy, {done(dir / "c.mxf", dir / "C.mxf")}}}};
        write_history(dir.path(), history);
        // The bytes before the undo, to show later that the failed save did not cut or replace the
        // file.
        const std::string written = read_file(dir / "rollback.ovik");
        const UndoScope ours = vouched_for_every_run(dir.path());
        // One undo by either way in, so the first try and the second are made by the same call.
        const auto undo = [&] { return by_file ? rollback_file(dir / "rollback.ovik", std::nullopt, ours) : rollback_run(dir.path(), 0, ours); };

        // Declared outside the block so that the outcomes outlive the limit: the checks below run
        // once files may grow again.
        CoreResult<std::vector<RollbackOutcome>> outcomes;
        {
            // Far shorter than the text of these two runs, so the save must fail. The undo itself
            // only renames b.mxf back and deletes C.mxf, neither of which makes a file grow.
            const FileSizeLimit full(16);
            outcomes = undo();
        }
        ASSERT_TRUE(outcomes.has_value()) << by_file << ": " << outcomes.error().text();
        EXPECT_EQ(restored(*outcomes), 2u) << by_file;
        // Two files and one closing outcome for the save: its error stands beside the files'
        // outcomes and does not turn the whole call into a failure.
        ASSERT_EQ(outcomes->size(), 3u) << by_file;
        EXPECT_EQ(outcomes->back().left, LeftBecause::HistoryNotSaved) << by_file;
        EXPECT_THAT(outcomes->back().error.value_or(""), HasSubstr("rollback.ovik")) << by_file;
        EXPECT_THAT(outcomes->back().error.value_or(""), HasSubstr("the files brought back are back all the same"))
            << by_file;
        // The exact list shows that both files are back under their old names and that the failed
        // save left no partly written file behind.
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{".rollback.ovik.lock", "b.mxf", "c.mxf", "rollback.ovik"}))
            << by_file;
        // The old history is whole, and so still says Done for files that are already back. That
        // is the state the second undo starts from.
        EXPECT_EQ(read_file(dir / "rollback.ovik"), written) << by_file;

        // The limit is gone by now, so this undo can save. It finds each original in place and
        // nothing at the new name.
        const auto again = undo();
        ASSERT_TRUE(again.has_value()) << by_file;
        // Still one outcome for each entry, but none for the save, which went through this time.
        ASSERT_EQ(again->size(), 2u) << by_file;
        for (const RollbackOutcome& outcome : *again) {
            EXPECT_EQ(outcome.left, LeftBecause::AlreadyBack) << by_file;
            EXPECT_EQ(outcome.error, std::nullopt) << by_file;
        }
        EXPECT_EQ(read_file(dir / "b.mxf"), "moved") << by_file;
        EXPECT_EQ(read_file(dir / "c.mxf"), "copied") << by_file;
        for (const RollbackRecord& run : load_history(dir.path()).value().runs) {
            EXPECT_EQ(run.entries.at(0).status, RollbackStatus::RolledBack) << by_file;
        }
    }
}

// What a folder holds, links not followed: each path below it with its content, link target or "dir".
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> seen;
    // By default the iterator does not go down into linked folders, so a folder reached by a link
    // is not read as a part of this one.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        // Has to be asked first: is_directory follows links, so a link to a folder would otherwise
        // be noted as "dir" and its target lost.
        if (it->is_symlink()) {
            seen[name] = "link to " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            seen[name] = "dir";
        } else {
            // Whole contents, not sizes: two equal snapshots mean that no file's bytes changed.
            seen[name] = read_file(it->path());
        }
    }
    return seen;
}

// Each case would delete or move something if a single check were left out. The scope vouches for
// the runs, so these refusals have to hold even for a history that counts as the program's own.
TEST(Undo, CraftedHistoriesDeleteNothingOutsideTheFolderAndNoClipThatIsNoTrueCopy) {
    // The history lies in `dir`; `elsewhere` is another folder of the same machine. Each case is one
    // crafted entry of a history found in `dir`; none of them may change anything.
    struct Case {
        const char* name;
        // Takes an operation, or what run_operation_from_text makes of a stored word, which the
        // last two cases use.
        TextChoice<RunOperation> operation;
        fs::path original;  // relative to the case's `dir` unless absolute
        fs::path current;
        // A part of the error that only the check meant by the case gives. An entry refused for
        // some other reason fails the test, even though nothing was changed.
        const char* message;
    };
    const fs::path out = "/ELSEWHERE";  // stands for the `elsewhere` folder in the table
    const Case cases[] = {
        // A true copy of orig.mxf, but outside the history's folder.
        {"copy outside the folder", RunOperation::Copy, "orig.mxf", out / "twin.mxf", "not in the history's folder or below it"},
        {"copy reached by ..", RunOperation::Copy, "orig.mxf", "sub/../../ELSEWHERE/twin.mxf",
         "reached through a link or \"..\""},
        {"copy through a linked folder", RunOperation::Copy, "orig.mxf", "linked/twin.mxf", "reached through a link"},
        {"copy that is a link", RunOperation::Copy, out / "twin.mxf", "link.mxf", "not a regular file"},
        {"copy that is a folder", RunOperation::Copy, "orig.mxf", "folder.mxf", "not a regular file"},
        {"copy that is another clip", RunOperation::Copy, "clip_a.mxf", "clip_b.mxf", "their contents differ"},
        {"copy of the same size with other bytes", RunOperation::Copy, "orig.mxf", "same_size.mxf", "their contents differ"},
        {"copy that is a hard link of its original", RunOperation::Copy, "orig.mxf", "hard.mxf", "the same file as"},
        {"copy that has another name", RunOperation::Copy, "orig.mxf", "twin_link.mxf", "it has other names"},
        {"copy whose original is elsewhere and another clip", RunOperation::Copy, out / "victim.mxf", "clip_a.mxf",
         "its original cannot be compared with it"},
        {"copy whose original is a link to a file of its bytes", RunOperation::Copy, "link.mxf", "twin.mxf",
         "is a link, which a rollback never follows"},
        {"move from outside", RunOperation::Move, "back.mxf", out / "victim.mxf", "it is not in the history's folder"},
        {"move from outside, beside its original", RunOperation::Move, out / "back.mxf", out / "victim.mxf",
         "it is not in the history's folder"},
        {"move reached by ..", RunOperation::Move, "back.mxf", "sub/../../ELSEWHERE/victim.mxf",
         "reached through a link or \"..\""},
        {"move through a linked folder", RunOperation::Move, "back.mxf", "linked/victim.mxf", "reached through a link"},
        {"move back through a linked folder", RunOperation::Move, "linked/back.mxf", "clip_b.mxf",
         "reached through a link"},
        // A clip of the folder would be put under a hidden name of the program's, which the next undo
        // or run would take for a copy it set aside.
        {"move back to a set-aside name", RunOperation::Move, ".ovik-undo-AbC123-clip_b.mxf", "clip_b.mxf",
         "one Ovik keeps for its own hidden files"},
        {"move that is a folder", RunOperation::Move, "back.mxf", "folder.mxf", "not a regular file"},
        {"move onto a clip", RunOperation::Move, "clip_a.mxf", "clip_b.mxf", "refusing to overwrite"},
        // A clip of the folder would be moved out to wherever the history says.
        {"move back to elsewhere", run_operation_from_text("rename"), out / "back.mxf", "clip_b.mxf",
         "its original place"},
        {"move onto a clip elsewhere", run_operation_from_text("rename"), out / "victim.mxf", "clip_b.mxf",
         "its original place"},
    };
    // New folders for each case, so nothing one case does can hide or cause a change in the next.
    for (const Case& c : cases) {
        ScratchFolder dir;
        ScratchFolder elsewhere;
        write_file(elsewhere / "victim.mxf", "not ours");
        // The same bytes as orig.mxf: a case that points here cannot be refused for its contents,
        // only for where the file lies or how it is reached.
        write_file(elsewhere / "twin.mxf", "original");
        write_file(dir / "orig.mxf", "original");
        // Eight bytes like "original", so comparing sizes cannot tell them apart; the bytes must
        // be read.
        write_file(dir / "same_size.mxf", "ORIGINAL");
        write_file(dir / "clip_a.mxf", "clip a");
        write_file(dir / "clip_b.mxf", "clip b");
        // One file under two names. It matches its original byte for byte, yet it is no second
        // copy of the bytes.
        fs::create_hard_link(dir / "orig.mxf", dir / "hard.mxf");
        write_file(dir / "twin.mxf", "original");
        // Gives twin.mxf a second name, so the file has the right bytes but deleting the one name
        // would not remove it.
        fs::create_hard_link(dir / "twin.mxf", dir / "twin_link.mxf");
        fs::create_directory_symlink(elsewhere.path(), dir / "linked");
        fs::create_symlink(elsewhere / "twin.mxf", dir / "link.mxf");
        fs::create_directories(dir / "folder.mxf");
        fs::create_directories(dir / "sub");
        // Turns a path of the table into one for this round's scratch folders, whose names are not
        // known when the table is built.
        const auto place = [&](const fs::path& p) {
            const std::string text = p.string();
            // "/ELSEWHERE/twin.mxf" loses its first 11 characters, the 10 of the prefix and the
            // slash, leaving "twin.mxf". With the slash kept, the rest would be an absolute path,
            // and joining it would throw the folder before it away.
            if (text.starts_with(out.string())) return elsewhere.path() / text.substr(out.string().size() + 1);
            if (text.starts_with("sub/../../ELSEWHERE/")) {
                return dir / ("sub/../../" + elsewhere.path().filename().string() + "/" + p.filename().string());
            }
            return dir / text;
        };
        // A single Done entry, so the one outcome belongs to the crafted pair.
        write_history(dir.path(), RollbackHistory{{RollbackRecord{"t", c.operation, {done(place(c.original),
                                                                                      place(c.current))}}}});
        // Taken after the history and all the links are in place, so any later difference is the
        // undo's doing.
        const auto inside = snapshot(dir.path());
        const auto outside = snapshot(elsewhere.path());
        // As if the program had made these runs itself: what its own records' word allows.
        const auto outcomes = rollback_file(dir / "rollback.ovik", std::nullopt, vouched_for_every_run(dir.path()));
        // A refused entry is an outcome of its own; the call as a whole still succeeds.
        ASSERT_TRUE(outcomes.has_value()) << c.name << ": " << outcomes.error().text();
        ASSERT_EQ(outcomes->size(), 1u) << c.name;
        // The word "restored" stands in when there is no error, so an entry that was carried out
        // fails here with a readable text.
        EXPECT_THAT(outcomes->front().error.value_or("restored"), HasSubstr(c.message)) << c.name;
        EXPECT_EQ(outcomes->front().entry.status, RollbackStatus::Done) << c.name;
        EXPECT_EQ(snapshot(elsewhere.path()), outside) << c.name;
        auto after = snapshot(dir.path());
        // The undo writes the refusal into the history, so that file may differ and is left out on
        // both sides.
        after.erase("rollback.ovik");
        auto before = inside;
        before.erase("rollback.ovik");
        EXPECT_EQ(after, before) << c.name;
    }
}

// Each rename alone looks like a plain move back within one folder. What stops them is that the
// folder is not the history's and no scope allows it.
TEST(Undo, CraftedMovesCannotSwapClipsInAnotherFolder) {
    // Undone last entry first, these entries rename C002 to hold, C001 to C002 and hold to C001: two
    // clips of a folder that the user never dropped would swap their names.
    ScratchFolder dir;
    ScratchFolder elsewhere;
    write_file(elsewhere / "C001.mxf", "clip one");
    write_file(elsewhere / "C002.mxf", "clip two");
    const RollbackHistory crafted{{RollbackRecord{"t",
                                                  RunOperation::Move,
                                                  {done(elsewhere / "C001.mxf", elsewhere / "hold.mxf"),
                                                   done(elsewhere / "C002.mxf", elsewhere / "C001.mxf"),
                                                   done(elsewhere / "hold.mxf", elsewhere / "C002.mxf")}}}};
    for (const bool by_file : {true, false}) {
        // Written anew for each way in, since the undo before it has stored its errors and
        // statuses in the file.
        write_history(dir.path(), crafted);
        const auto outcomes = by_file ? rollback_file(dir / "rollback.ovik") : rollback_run(dir.path(), 0);
        ASSERT_TRUE(outcomes.has_value());
        // Nothing was moved for the third entry either: being back already does not count as
        // restored.
        EXPECT_EQ(restored(*outcomes), 0u) << by_file;
        // The first entry's file is at its original name and nothing at its new one: back already.
        EXPECT_THAT(errors(*outcomes), ElementsAre(HasSubstr("it is not in the history's folder"),
                                                   HasSubstr("it is not in the history's folder")))
            << by_file;
        EXPECT_EQ(outcomes->back().left, LeftBecause::AlreadyBack) << by_file;
        EXPECT_EQ(read_file(elsewhere / "C001.mxf"), "clip one") << by_file;
        EXPECT_EQ(read_file(elsewhere / "C002.mxf"), "clip two") << by_file;
        EXPECT_FALSE(exists_no_follow(elsewhere / "hold.mxf")) << by_file;
    }
}

// Checks that each copy is compared with what is on disk at that moment, not with what was there
// when the undo began.
TEST(Undo, CopyChainsNeverDeleteTheLastHolderOfTheirBytes) {
    // A crafted copy run whose entries chain a.mxf -> b.mxf -> c.mxf -> a.mxf: undone last entry
    // first, each copy goes only while another file with its bytes stays, so one is always left.
    ScratchFolder dir;
    for (const char* name : {"a.mxf", "b.mxf", "c.mxf"}) write_file(dir / name, "same bytes");
    write_file(dir / "d.mxf", "a clip of its own");
    // Undone from the end: d.mxf differs from a.mxf and stays; a.mxf goes while c.mxf holds its
    // bytes; c.mxf goes while b.mxf does; b.mxf stays, as its original a.mxf is gone by then.
    write_history(dir.path(),
                  RollbackHistory{{RollbackRecord{"t", RunOperation::Copy,
                                                  {done(dir / "a.mxf", dir / "b.mxf"), done(dir / "b.mxf", dir / "c.mxf"),
                                                   done(dir / "c.mxf", dir / "a.mxf"), done(dir / "a.mxf", dir / "d.mxf")}}}});
    const auto outcomes = rollback_run(dir.path(), 0, vouched_for_every_run(dir.path()));
    ASSERT_TRUE(outcomes.has_value());
    EXPECT_EQ(read_file(dir / "d.mxf"), "a clip of its own");
    int left = 0;
    for (const char* name : {"a.mxf", "b.mxf", "c.mxf"}) left += exists_no_follow(dir / name) ? 1 : 0;
    // That one is b.mxf. The count, not the name, is the rule: at least one holder of the bytes
    // must be left.
    EXPECT_EQ(left, 1);
    EXPECT_EQ(restored(*outcomes), 2u);
}

// The history's folder covers what lies below it, so a copy in a subfolder may be deleted without
// being allowed on its own.
TEST(Undo, TrueCopyBelowTheHistorysFolderIsDeleted) {
    ScratchFolder card;
    ScratchFolder dest;
    write_file(card / "A001.mxf", "video");
    fs::create_directories(dest / "day1");
    write_file(dest / "day1" / "Show_V01.mxf", "video");
    // The "." in the path changes nothing about where it leads, and must not be refused as ".."
    // is.
    std::vector<RollbackRecord> runs{
        RollbackRecord{"t", RunOperation::Copy, {done(card / "A001.mxf", dest.path() / "day1" / "." / "Show_V01.mxf")}}};
    const OpenedFolder history = held(dest.path());
    // `card` is named because the original lies there, outside the held folder, and has to be read
    // for the comparison.
    const auto outcomes = undo_runs(runs, 0, history, vouched_for(history, runs, {card.path()}));
    ASSERT_EQ(outcomes.size(), 1u);
    // The message reads the error only when the expectation fails, which is just when there is
    // one.
    EXPECT_FALSE(outcomes[0].error.has_value()) << *outcomes[0].error;
    EXPECT_FALSE(exists_no_follow(dest / "day1" / "Show_V01.mxf"));
    EXPECT_EQ(read_file(card / "A001.mxf"), "video");
}

// The checks here look at the path text itself, before it can reach the system and name a file
// other than the one it seems to.
TEST(Undo, PathsThatNameSomethingElseForTheSystemAreRefused) {
    ScratchFolder dir;
    ScratchFolder elsewhere;
    write_file(dir / "orig.mxf", "original");
    write_file(dir / "notes.txt", "not media");
    write_file(elsewhere / "important.doc", "not media either");
    write_file(elsewhere / "other.doc", "nor this");
    // Paths that end in ".mxf" as text but name the .doc files for the system, which stops at the NUL.
    const fs::path nul_original = elsewhere / std::string("other.doc\0.mxf", 14);
    // The length is given because the constructor would otherwise stop at the NUL: 13 characters
    // of "important.doc", the NUL and 4 of ".mxf" make 18.
    const fs::path nul_current = elsewhere / std::string("important.doc\0.mxf", 18);

    struct Case {
        const char* name;
        fs::path original;
        fs::path current;
        const char* message;
    };
    const Case cases[] = {
        {"new path not MXF", dir / "orig.mxf", dir / "notes.txt", "not an MXF file name"},
        {"original not MXF", dir / "orig.txt", dir / "orig.mxf", "not an MXF file name"},
        {"NUL in the paths", nul_original, nul_current, "the path holds a NUL character"},
        {"relative paths", fs::path("orig.mxf"), fs::path("renamed.mxf"), "the path is not absolute"},
    };
    // Both operations, since a copy's undo deletes and a move's undo renames: a bad path must stop
    // either of them.
    for (const RunOperation operation : {RunOperation::Copy, RunOperation::Move}) {
        for (const Case& c : cases) {
            std::vector<RollbackRecord> runs{RollbackRecord{"t", operation, {done(c.original, c.current)}}};
            // No scope is passed, and the held folder is a temporary that lasts until the call has
            // returned.
            const auto outcomes = undo_runs(runs, 0, held(dir.path()));
            ASSERT_EQ(outcomes.size(), 1u) << c.name;
            ASSERT_TRUE(outcomes[0].error.has_value()) << c.name;
            EXPECT_THAT(*outcomes[0].error, HasSubstr(c.message)) << choice_text(operation) << ": " << c.name;
            // undo_runs marks the records it is given, so the status is read from `runs` itself: a
            // refused entry stays Done.
            EXPECT_EQ(runs[0].entries[0].status, RollbackStatus::Done);
        }
    }
    EXPECT_EQ(read_file(dir / "notes.txt"), "not media");
    // As a move, the second case would have renamed this clip to orig.txt.
    EXPECT_EQ(read_file(dir / "orig.mxf"), "original");
    // The file that the NUL path names once it is cut at the NUL.
    EXPECT_EQ(read_file(elsewhere / "important.doc"), "not media either");
    EXPECT_EQ(read_file(elsewhere / "other.doc"), "nor this");
}

// The history lies in the first folder, so its own file always comes back. Each case varies only
// what the scope says about the second folder.
TEST(Undo, ARunOfTheProgramIsUndoneInTheFoldersItRecordedAndAnyOtherOnlyWhereAllowed) {
    // A job of two folders renamed in place records both folders' renames in the first one's history.
    // The second folder may be changed by an undo of that history only when the run is the
    // program's own (its record matches the history's run: same folder, time and pairs) or when the
    // user allowed the folder; else its file is left, and the outcome names the folder.
    struct Case {
        const char* why;
        // A function, because the run's record and the second folder exist only once the case has
        // made its folders and its run.
        std::function<UndoScope(const KnownRun& recorded, const fs::path& second)> scope;
        bool second_undone;
        bool replaced = false;  // the folder left is one that was recorded or allowed, and no longer is
    };
    // Takes the record by value, so a case can spoil one field of it and leave the true record as
    // it was.
    const auto forged = [](KnownRun run, auto change) {
        change(run);
        return run;
    };
    const Case cases[] = {
        {"the run's own record, as the card keeps it", [](const KnownRun& k, const fs::path&) { return UndoScope{.known = {k}}; },
         true},
        {"the record read back from the program's memory",
         [](const KnownRun& k, const fs::path&) {
             UndoScope scope;
             // Holds its own copy of the record, so the scope does not depend on the reference the
             // case was given.
             scope.recorded_in = [k](const FolderIdentity& folder, const std::vector<RunKey>&) {
                 // Answers only for the folder the run was recorded in; for any other folder there
                 // is no record.
                 return folder == k.run_folder ? std::vector<KnownRun>{k} : std::vector<KnownRun>{};
             };
             // Success means that the use of the record could be noted, which is needed before its
             // word counts; the next case shows the other side.
             scope.spend = [](const std::vector<SpentEntries>&) -> CoreResult<void> { return {}; };
             return scope;
         },
         true},
        {"the record read back from a memory that cannot note it as spent",
         [](const KnownRun& k, const fs::path&) {
             UndoScope scope;
             // Offers the same record as the case before. The two differ in whether spending it
             // works, so the refusal comes from that.
             scope.recorded_in = [k](const FolderIdentity&, const std::vector<RunKey>&) { return std::vector<KnownRun>{k}; };
             scope.spend = [](const std::vector<SpentEntries>&) -> CoreResult<void> {
                 // A record whose use cannot be noted could vouch again and again, so it is not
                 // used at all and the second folder's file stays.
                 return std::unexpected(CoreError(DatabaseError{"attempt to write a readonly database"}));
             };
             return scope;
         },
         false},
        {"the second folder allowed by the user",
         [](const KnownRun&, const fs::path& second) { return UndoScope{.allowed = {NamedFolder(second, identity_of(second))}}; },
         true},
        {"no record and nothing allowed", [](const KnownRun&, const fs::path&) { return UndoScope{}; }, false},
        {"a record of the same time whose pairs differ",
         [&](const KnownRun& k, const fs::path&) {
             // The digest of an empty record in place of the run's own: folder and time still
             // match, the pairs do not.
             return UndoScope{.known = {forged(k, [](KnownRun& r) { r.digest = run_digest(RollbackRecord{}); })}};
         },
         false},
        {"a record of the same pairs in another folder",
         [&](const KnownRun& k, const fs::path&) {
             // Another inode makes it another folder, so the record says nothing about a history
             // found here.
             return UndoScope{.known = {forged(k, [](KnownRun& r) { r.run_folder.inode += 1; })}};
         },
         false},
        {"a record whose folder is no longer the folder it recorded",
         [&](const KnownRun& k, const fs::path&) {
             // The record itself matches the run, but the folder it lists no longer has the
             // identity noted for it. That is reported as a replaced folder, not as one outside.
             return UndoScope{.known = {forged(k, [](KnownRun& r) { r.folders.at(0).identity->inode += 1; })}};
         },
         false, true},
        {"an allowed folder that is no longer the folder that was allowed",
         [](const KnownRun&, const fs::path& second) {
             // The path is the right one with an identity that is not the folder's: allowing a
             // folder means that very folder, not whatever lies at its path.
             return UndoScope{.allowed = {NamedFolder(second, FolderIdentity{0, 1})}};
         },
         false, true},
    };
    for (const Case& c : cases) {
        ScratchFolder first;
        ScratchFolder second;
        write_file(first / "A001.mxf", "one");
        write_file(second / "B001.mxf", "two");
        const auto result = process_run(first.path(),
                                        {rename_op(first / "A001.mxf", first / "Show_V01.mxf"),
                                         rename_op(second / "B001.mxf", second / "Show_V02.mxf")},
                                        RunOperation::Move);
        ASSERT_THAT(result.problems, IsEmpty());
        // The run keeps one history, in its own folder, which is why the second folder depends on
        // a scope.
        EXPECT_FALSE(exists_no_follow(second / "rollback.ovik"));
        // The record lists the folders changed besides the history's own, each with its identity
        // at the time of the run.
        ASSERT_EQ(result.known.folders, std::vector<NamedFolder>{NamedFolder(second.path(), identity_of(second.path()))});
        const UndoScope scope = c.scope(result.known, second.path());
        // When the second folder is refused, both ways in are tried in turn on the same folders,
        // the second on what the first has left.
        for (const bool by_file : {true, false}) {
            const auto outcomes = by_file ? rollback_file(result.rollback_file, std::nullopt, scope)
                                          : rollback_run(first.path(), 0, scope);
            ASSERT_TRUE(outcomes.has_value()) << c.why;
            // Holds in all cases and after both undos: a refusal for one folder does not hold back
            // the other.
            EXPECT_EQ(read_file(first / "A001.mxf"), "one") << c.why;
            if (!c.second_undone) {
                // A memory that cannot note the record's word says so once, besides the file's outcome.
                const std::size_t notes = std::ranges::count(*outcomes, LeftBecause::RecordsUnused, &RollbackOutcome::left);
                // By file there are two outcomes, the refused file and the restored A001.mxf. By
                // folder comes second, when A001.mxf is already rolled back, so only the refused
                // one is left.
                ASSERT_EQ(outcomes->size() - notes, by_file ? 2u : 1u) << c.why;
                // B001's entry is the last of the run and so the first to be tried.
                const RollbackOutcome& left = outcomes->front();
                EXPECT_EQ(left.error, "refusing to undo " + (second / "Show_V02.mxf").string() +
                                          (c.replaced ? ": " + second.path().string() +
                                                            " is no longer the folder Ovik recorded or showed (it was "
                                                            "moved, made anew or swapped since)"
                                                      : std::string(": it is not in the history's folder or a folder "
                                                                    "this rollback may change")))
                    << c.why;
                EXPECT_EQ(left.left, c.replaced ? LeftBecause::FolderReplaced : LeftBecause::OutsideFolder) << c.why;
                // The folder is named apart from the message, so a caller can ask about it without
                // taking the text to pieces.
                EXPECT_EQ(left.outside, second.path()) << c.why;
                EXPECT_EQ(read_file(second / "Show_V02.mxf"), "two") << c.why;
                continue;
            }
            EXPECT_THAT(errors(*outcomes), IsEmpty()) << c.why;
            EXPECT_EQ(read_file(second / "B001.mxf"), "two") << c.why;
            EXPECT_FALSE(exists_no_follow(second / "Show_V02.mxf")) << c.why;
            break;  // undone: the second way has nothing left to do
        }
    }
}

// The same link is treated in two ways: a copy run's undo refuses it as an original, while a
// move's undo renames it.
TEST(Undo, ALinkedMediaFileRenamedByARunIsRenamedBack) {
    // The scan lists a link to a media file as that file; a move renames the link itself, and its
    // undo renames the link back without touching what it points at. A copy run copies the bytes.
    ScratchFolder media;
    ScratchFolder card;
    ScratchFolder dest;
    write_file(media / "stored.mxf", "video");
    fs::create_symlink(media / "stored.mxf", card / "A001.mxf");
    // The scan gives the path of the link in the card, not that of the stored file, and this is
    // the path the runs below record.
    const auto listed = find_mxf_files(card.path());
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(*listed, std::vector<fs::path>{card / "A001.mxf"});

    // A copy's original is never reached through a link, not even its own name's: its undo cannot
    // tell the copy from a neighbour's look-alike, and keeps it, saying so.
    const auto copied = process_run(dest.path(), {rename_op(card / "A001.mxf", dest / "Show_V01.mxf")}, RunOperation::Copy);
    ASSERT_THAT(copied.failures, IsEmpty());
    // The scope vouches for the run, so the refusal is due to the link and not to the folder it
    // lies in.
    const auto uncopied = rollback_run(dest.path(), 0, own_run(copied));
    ASSERT_TRUE(uncopied.has_value());
    EXPECT_THAT(errors(*uncopied), ElementsAre("keeping " + (dest / "Show_V01.mxf").string() +
                                               ": its original cannot be compared with it: " +
                                               (card / "A001.mxf").string() + " is a link, which a rollback never follows"));
    EXPECT_EQ(read_file(dest / "Show_V01.mxf"), "video");

    // The copy run and its refused undo left the link in place, so the move starts from the same
    // card.
    const auto moved = process_run(card.path(), {rename_op(card / "A001.mxf", card / "Show_V01.mxf")}, RunOperation::Move);
    ASSERT_THAT(moved.failures, IsEmpty());
    EXPECT_TRUE(fs::is_symlink(card / "Show_V01.mxf"));
    const auto outcomes = rollback_run(card.path(), 0);
    ASSERT_TRUE(outcomes.has_value());
    EXPECT_THAT(errors(*outcomes), IsEmpty());
    ASSERT_TRUE(fs::is_symlink(card / "A001.mxf"));
    // Shows that the link came back itself, still pointing at the stored file, and was not
    // replaced by a copy of it.
    EXPECT_EQ(fs::read_symlink(card / "A001.mxf"), media / "stored.mxf");
    EXPECT_FALSE(exists_no_follow(card / "Show_V01.mxf"));
    EXPECT_EQ(read_file(media / "stored.mxf"), "video");
}

// A Planned entry does not say whether its move was made, so the undo has to tell that from which
// of the two names exists.
TEST(Undo, PlannedEntriesLeftByAStoppedRunAreReconciled) {
    // A run that stopped after two of its three moves: its history shows every entry Planned.
    ScratchFolder dir;
    // Each file holds its own old name, so a later read shows both that a file is there and that
    // it is the right one.
    for (const char* name : {"a.mxf", "b.mxf", "c.mxf"}) write_file(dir / name, name);
    // Stays held to the end of the test, so the undo below runs while this process already has the
    // lock.
    auto lock = lock_history(dir.path());
    ASSERT_TRUE(lock.has_value());
    // Writes the entries as Planned before any file is touched. The two operations after it move
    // files without updating the history, which is just how a stopped run leaves things.
    ASSERT_TRUE(record_run(dir.path(),
                           {{dir / "a.mxf", dir / "A.mxf"}, {dir / "b.mxf", dir / "B.mxf"}, {dir / "c.mxf", dir / "C.mxf"}},
                           RunOperation::Move)
                    .has_value());
    ASSERT_TRUE(apply_operation(dir / "a.mxf", dir / "A.mxf", RunOperation::Move).has_value());
    ASSERT_TRUE(apply_operation(dir / "b.mxf", dir / "B.mxf", RunOperation::Move).has_value());

    const auto outcomes = rollback_run(dir.path(), 0);
    ASSERT_TRUE(outcomes.has_value());
    EXPECT_EQ(outcomes->size(), 2u);  // c.mxf was never moved: nothing to undo
    EXPECT_THAT(errors(*outcomes), IsEmpty());
    for (const char* name : {"a.mxf", "b.mxf", "c.mxf"}) EXPECT_EQ(read_file(dir / name), name);
    // Every file is at its original place again, c.mxf never having left it: the run reads as
    // rolled back.
    const auto history = load_history(dir.path());
    ASSERT_TRUE(history.has_value());
    for (const RollbackEntry& entry : history->runs[0].entries) {
        // A is renamed back and so is B; c.mxf needs no change, but its entry is settled in the
        // same way so that no later undo asks about it.
        EXPECT_EQ(entry.status, RollbackStatus::RolledBack) << entry.original_path.native();
        EXPECT_FALSE(entry.error.has_value());
    }
}

// A Planned copy may have been cut short, so its being there proves nothing: only one whose bytes
// match its original is deleted.
TEST(Undo, PlannedCopiesOfARunThatStoppedAreDeletedByTheRuleOfDoneCopies) {
    // A copy run whose history kept every entry Planned (its last save failed, or it was killed):
    // a.mxf and b.mxf were copied, c.mxf too but its copy changed since, d.mxf never.
    ScratchFolder card;
    ScratchFolder dest;
    for (const char* name : {"a.mxf", "b.mxf", "c.mxf", "d.mxf"}) write_file(card / name, name);
    auto lock = lock_history(dest.path());
    ASSERT_TRUE(lock.has_value());
    std::vector<PathPair> pairs;
    for (const char* name : {"a.mxf", "b.mxf", "c.mxf", "d.mxf"}) pairs.emplace_back(card / name, dest / ("Show_" + std::string(name)));
    ASSERT_TRUE(record_run(dest.path(), pairs, RunOperation::Copy).has_value());
    // Stops before the fourth pair, so d.mxf has an entry but no copy.
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(apply_operation(pairs[i].first, pairs[i].second, RunOperation::Copy));
    // Replaces the copy's five bytes "c.mxf" with other text, as if it had been edited after the
    // run.
    write_file(dest / "Show_c.mxf", "changed");

    const auto outcomes = rollback_run(dest.path(), 0, vouched_for_every_run(dest.path(), {card.path()}));
    ASSERT_TRUE(outcomes.has_value());
    EXPECT_EQ(restored(*outcomes), 2u);
    EXPECT_THAT(errors(*outcomes), ElementsAre(HasSubstr("(their contents differ)")));
    // Show_a.mxf and Show_b.mxf are deleted, the changed copy stays, and Show_d.mxf was never
    // there.
    EXPECT_EQ(names_in(dest.path()), (std::vector<std::string>{".rollback.ovik.lock", "Show_c.mxf", "rollback.ovik"}));
    for (const char* name : {"a.mxf", "b.mxf", "c.mxf", "d.mxf"}) EXPECT_EQ(read_file(card / name), name);
    const auto history = load_history(dest.path());
    ASSERT_TRUE(history.has_value());
    const auto& entries = history->runs[0].entries;
    EXPECT_EQ(entries[0].status, RollbackStatus::RolledBack);
    EXPECT_EQ(entries[1].status, RollbackStatus::RolledBack);
    // The refused entry keeps the status it had, with the reason beside it; it becomes neither
    // Failed nor Done.
    EXPECT_EQ(entries[2].status, RollbackStatus::Planned);
    EXPECT_TRUE(entries[2].error.has_value());
    // No copy and the original in place is the state an undo aims for, so the entry is closed
    // without an error.
    EXPECT_EQ(entries[3].status, RollbackStatus::RolledBack);
}

// Collects the states in which the files do not show what the run did. In doubt the undo leaves
// them alone and says why.
TEST(Undo, PlannedEntriesThatCannotBeToldDoneAreLeftAloneAndReported) {
    ScratchFolder dir;
    ScratchFolder elsewhere;
    write_file(dir / "copied.mxf", "maybe cut short");
    write_file(dir / "source.mxf", "source");
    write_file(dir / "both_old.mxf", "old");
    write_file(dir / "both_new.mxf", "new");
    write_file(elsewhere / "victim.mxf", "not ours");
    // Like `done`, but with the status a run records before it starts.
    auto planned = [](const fs::path& from, const fs::path& to) {
        return RollbackEntry{from, to, RollbackStatus::Planned, std::nullopt};
    };
    write_history(dir.path(),
                  RollbackHistory{{RollbackRecord{"t1", RunOperation::Copy,
                                                  {planned(dir / "source.mxf", dir / "copied.mxf"),
                                                   planned(dir / "source.mxf", dir / "never.mxf")}},
                                   RollbackRecord{"t2", RunOperation::Move,
                                                  {planned(dir / "both_old.mxf", dir / "both_new.mxf"),
                                                   planned(dir / "gone.mxf", elsewhere / "victim.mxf")}}}});
    const auto outcomes = rollback_run(dir.path(), 0, vouched_for_every_run(dir.path()));
    ASSERT_TRUE(outcomes.has_value());
    // From the end of t2: the file in the other folder is refused; the pair with both names
    // present cannot be told, since a finished move leaves only one of them. In t1, never.mxf
    // gives no error and the differing copy is refused last.
    EXPECT_THAT(errors(*outcomes),
                ElementsAre(HasSubstr("it is not in the history's folder"), HasSubstr("both exist"),
                            "refusing to undo " + (dir / "copied.mxf").string() + ": it is not a copy of " +
                                (dir / "source.mxf").string() + " (their contents differ)"));
    EXPECT_EQ(read_file(dir / "copied.mxf"), "maybe cut short");
    EXPECT_EQ(read_file(dir / "both_old.mxf"), "old");
    EXPECT_EQ(read_file(dir / "both_new.mxf"), "new");
    EXPECT_EQ(read_file(elsewhere / "victim.mxf"), "not ours");
    // With gone.mxf missing and victim.mxf present, the pair looks just like a finished move. Only
    // the folder rule keeps the other folder's clip from being brought in under this name.
    EXPECT_FALSE(exists_no_follow(dir / "gone.mxf"));
    const auto history = load_history(dir.path());
    ASSERT_TRUE(history.has_value());
    EXPECT_EQ(history->runs[0].entries[0].status, RollbackStatus::Planned);
    EXPECT_TRUE(history->runs[0].entries[0].error.has_value());
    // never.mxf was never made, and its source is in place.
    EXPECT_EQ(history->runs[0].entries[1].status, RollbackStatus::RolledBack);
    EXPECT_FALSE(history->runs[0].entries[1].error.has_value());
}

// With the original gone there is nothing to compare with, and deleting the copy could destroy the
// last of the bytes.
TEST(Undo, CopyWhoseOriginalIsGoneIsKept) {
    ScratchFolder card;
    ScratchFolder dest;
    write_file(dest / "Show_V01.mxf", "the only copy");
    std::vector<RollbackRecord> runs{RollbackRecord{"t", RunOperation::Copy, {done(card / "A001.mxf", dest / "Show_V01.mxf")}}};
    const OpenedFolder history = held(dest.path());
    // The original's folder is vouched for, so the copy is kept because the file is missing, not
    // because its folder is refused.
    const auto outcomes = undo_runs(runs, 0, history, vouched_for(history, runs, {card.path()}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].error, "original " + (card / "A001.mxf").string() + " no longer exists; keeping " +
                                     (dest / "Show_V01.mxf").string() + ", the only copy left");
    EXPECT_EQ(read_file(dest / "Show_V01.mxf"), "the only copy");
}

// An entry with the same path twice has to be recognised before anything else: as a copy, its undo
// would delete the only file; as a move, it would find its old name taken.
TEST(Undo, FileThatKeptItsNameIsRestoredWithoutBeingTouched) {
    ScratchFolder dir;
    write_file(dir / "same.mxf", "precious");
    for (const RunOperation operation : {RunOperation::Copy, RunOperation::Move}) {
        std::vector<RollbackRecord> runs{RollbackRecord{"t", operation, {done(dir / "same.mxf", dir / "same.mxf")}}};
        const auto outcomes = undo_runs(runs, 0, held(dir.path()));
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_FALSE(outcomes[0].error.has_value()) << choice_text(operation);
        // Closed as rolled back although nothing was done, so the run can read as fully undone.
        EXPECT_EQ(runs[0].entries[0].status, RollbackStatus::RolledBack);
        EXPECT_EQ(read_file(dir / "same.mxf"), "precious") << choice_text(operation);
    }
}

// The older JSON may lack the operation. Taking it for a move is the choice that deletes nothing.
TEST(Undo, RunWithoutOperationIsUndoneAsAMove) {
    ScratchFolder dir;
    write_file(dir / "new.mxf", "media");
    // Written by hand, without an "operation" key. The scratch paths go in as they are, so they
    // must hold no character that JSON would need escaped.
    write_file(dir / "rollback.ovik", R"({"runs": [{"created_utc": "t", "entries": [{"original_path": ")" +
                                          (dir / "old.mxf").string() + R"(", "new_path": ")" +
                                          (dir / "new.mxf").string() + R"(", "status": "Done"}]}]})");
    const auto outcomes = rollback_file(dir / "rollback.ovik");
    ASSERT_TRUE(outcomes.has_value()) << outcomes.error().text();
    EXPECT_EQ(restored(*outcomes), 1u);
    EXPECT_EQ(read_file(dir / "old.mxf"), "media");
    // The operation that was taken for granted on reading is written out on saving, so the next
    // reader finds it stated.
    EXPECT_THAT(read_file(dir / "rollback.ovik"), HasSubstr("\"operation\": \"rename\""));
}

// A file given by name is undone and saved in its own form, without the merge that an undo by
// folder makes.
TEST(Undo, PerRunFileIsWrittenBackAsASingleRunAndOthersAreLeftAlone) {
    ScratchFolder dir;
    write_file(dir / "new.mxf", "media");
    const RollbackRecord run{"2024-01-01T00:00:00Z", RunOperation::Move, {done(dir / "old.mxf", dir / "new.mxf")}};
    // One run object with no "runs" list around it, which marks the older form.
    write_file(dir / "rollback-1.ovik", *record_to_json(run));
    // Not JSON at all: an undo that read or merged this neighbour could not go through.
    write_file(dir / "rollback-2.ovik", "untouched");
    const auto outcomes = rollback_file(dir / "rollback-1.ovik");
    ASSERT_TRUE(outcomes.has_value()) << outcomes.error().text();
    EXPECT_EQ(restored(*outcomes), 1u);
    // Parsed as a single run, so this fails if the file came back wrapped in a list of runs.
    const auto back = record_from_json(read_file(dir / "rollback-1.ovik"));
    ASSERT_TRUE(back.has_value()) << back.error().text();
    EXPECT_EQ(back->entries[0].status, RollbackStatus::RolledBack);
    EXPECT_EQ(read_file(dir / "rollback-2.ovik"), "untouched");
    EXPECT_FALSE(exists_no_follow(dir / "rollback.ovik"));
}

// A recorded run is found by what it is, not by its place alone; it and the runs after it are
// undone. When it cannot be found, nothing is undone at all.
TEST(Undo, RollbackFileFromOneRunLeavesTheEarlierRunsAlone) {
    struct Case {
        const char* name;
        // The hint handed to rollback_file: a place in the history, then details that the run
        // there must match.
        RecordedRun from;
        bool found;
    };
    const Case cases[] = {
        {"at its place", RecordedRun{1, "t2", RunOperation::Move, 1}, true},
        // Older per-run files merged in later put runs before it: the place is only a hint.
        {"moved back by a merge", RecordedRun{0, "t2", RunOperation::Move, 1}, true},
        {"no longer there", RecordedRun{1, "t9", RunOperation::Move, 1}, false},
        {"another operation", RecordedRun{1, "t2", RunOperation::Copy, 1}, false},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        write_file(dir / "b.mxf", "one");
        write_file(dir / "d.mxf", "two");
        write_file(dir / "f.mxf", "three");
        write_history(dir.path(), RollbackHistory{{RollbackRecord{"t1", RunOperation::Move, {done(dir / "a.mxf", dir / "b.mxf")}},
                                                   RollbackRecord{"t2", RunOperation::Move, {done(dir / "c.mxf", dir / "d.mxf")}},
                                                   RollbackRecord{"t3", RunOperation::Move, {done(dir / "e.mxf", dir / "f.mxf")}}}});
        // The exact bytes, to show that a run that is not found leaves even the history unwritten.
        const std::string stored = read_file(dir / "rollback.ovik");
        const auto outcomes = rollback_file(dir / "rollback.ovik", c.from);
        // t1 is older than the run asked for and stays in all cases. With the place 0 taken at its
        // word, the second case would have undone it too.
        EXPECT_EQ(read_file(dir / "b.mxf"), "one") << c.name;
        if (!c.found) {
            ASSERT_FALSE(outcomes.has_value()) << c.name;
            // A run that is gone fails the whole call, unlike a refused entry, which is only an
            // outcome.
            EXPECT_EQ(outcomes.error().kind(), CoreError::Kind::Io) << c.name;
            EXPECT_EQ(read_file(dir / "d.mxf"), "two") << c.name;
            EXPECT_EQ(read_file(dir / "rollback.ovik"), stored) << c.name;
            continue;
        }
        ASSERT_TRUE(outcomes.has_value()) << c.name;
        // t3 first and then t2: later runs go with the chosen one here as well.
        EXPECT_EQ(restored(*outcomes), 2u) << c.name;
        EXPECT_EQ(read_file(dir / "c.mxf"), "two") << c.name;
        EXPECT_EQ(read_file(dir / "e.mxf"), "three") << c.name;
    }
    // A per-run file of the older layout is one run: it is undone whatever the hint says.
    ScratchFolder dir;
    write_file(dir / "new.mxf", "media");
    write_file(dir / "rollback-1.ovik", *record_to_json(RollbackRecord{"t", RunOperation::Move, {done(dir / "old.mxf", dir / "new.mxf")}}));
    // Nothing in this hint fits the file, neither place, time nor operation, and the undo goes
    // ahead regardless.
    const auto outcomes = rollback_file(dir / "rollback-1.ovik", RecordedRun{4, "t9", RunOperation::Copy, 7});
    ASSERT_TRUE(outcomes.has_value());
    EXPECT_EQ(restored(*outcomes), 1u);
    EXPECT_EQ(read_file(dir / "old.mxf"), "media");
}

// The history is read in full before any file is touched, so damage anywhere in it stops the undo
// as a whole, by file and by folder alike.
TEST(Undo, DamagedFilesFailWholeAndTouchNoMedia) {
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    // Each text is damaged in its own way. In the first, "runs" is no list, so the text is read as
    // a single run and the message complains of that form's missing key.
    const Case cases[] = {
        {"neither a history nor a run", R"({"runs": 5})", "JSON parsing error: missing key \"created_utc\" in the run object"},
        {"cut short", "{\"runs\": [", "JSON parsing error: "},
        {"byte-order mark", "\xEF\xBB\xBF{\"runs\": []}", "byte-order mark"},
        {"duplicate key", R"({"created_utc": "t", "created_utc": "t", "entries": []})", "duplicate key"},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        write_file(dir / "A.mxf", "media");
        write_file(dir / "rollback.ovik", c.content);
        const auto by_file = rollback_file(dir / "rollback.ovik");
        ASSERT_FALSE(by_file.has_value()) << c.name;
        EXPECT_THAT(by_file.error().text(), HasSubstr(c.message)) << c.name;
        // The folder's history is the same damaged file, so this way in must fail too and not
        // start over with an empty history.
        const auto by_folder = rollback_run(dir.path(), 0);
        ASSERT_FALSE(by_folder.has_value()) << c.name;
        // A damaged history is kept byte for byte, so that what it still holds is not lost.
        EXPECT_EQ(read_file(dir / "rollback.ovik"), c.content) << c.name;
        EXPECT_EQ(read_file(dir / "A.mxf"), "media") << c.name;
    }
    ScratchFolder dir;
    // A folder under the history's name exists but cannot be read as a file, which is an error of
    // reading and not of parsing.
    fs::create_directory(dir / "rollback.ovik");
    const auto folder = rollback_file(dir / "rollback.ovik");
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error().kind(), CoreError::Kind::Io);
    EXPECT_EQ(rollback_run(dir.path(), 0).error().kind(), CoreError::Kind::Io);
}

}  // namespace
}  // namespace ovik
