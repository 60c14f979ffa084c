#include "rollback/history_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string_view>
#include <thread>

#include "rollback/history_io.hpp"
#include "rollback/history_json.hpp"
#include "rollback/history_lock.hpp"
#include "rollback/run_entries.hpp"
#include "rollback/undo.hpp"
#include "test_support/files.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::exists_no_follow;
using testing::names_in;
using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

// Gives the bare object of one run with a single Done entry, as a per-run file holds it; for
// rollback.ovik the caller wraps it in a "runs" array. The arguments are pasted in unescaped, so
// they must hold no quotes or backslashes.
std::string one_run(const std::string& created, const std::string& from, const std::string& to) {
    return R"({"created_utc": ")" + created + R"(", "operation": "move", "entries": [{"original_path": ")" + from +
           R"(", "new_path": ")" + to + R"(", "status": "Done"}]})";
}

// The media files are never made here: recording a run notes the pairs and does not need the
// sources to exist.
TEST(HistoryFiles, FirstRecordedRunCreatesTheHistoryWithEveryEntryPlanned) {
    ScratchFolder dir;
    // A folder without any history file loads as a history of no runs, not as an error. An empty
    // rollback.ovik is another matter and is refused as damaged JSON.
    const auto empty = load_history(dir.path());
    ASSERT_TRUE(empty.has_value());
    EXPECT_THAT(empty->runs, IsEmpty());

    const auto written = record_run(dir.path(), {{dir / "a.mxf", dir / "A.mxf"}, {dir / "b.mxf", dir / "B.mxf"}}, RunOperation::Move);
    ASSERT_TRUE(written.has_value()) << written.error().text();
    EXPECT_EQ(*written, dir / "rollback.ovik");
    const auto history = load_history(dir.path());
    ASSERT_TRUE(history.has_value());
    ASSERT_EQ(history->runs.size(), 1u);
    const RollbackRecord& run = history->runs[0];
    // The time comes from the clock, so only its shape can be checked: whole seconds in UTC with a
    // closing Z, such as 2024-01-02T00:00:00Z.
    EXPECT_TRUE(std::regex_match(run.created_utc, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << run.created_utc;
    EXPECT_EQ(run.operation, RunOperation::Move);
    // Entries stay Planned until mark_entry gives each its outcome, so a history read after an
    // interrupted run still names every pair that run meant to handle.
    EXPECT_THAT(run.entries, ElementsAre(RollbackEntry{dir / "a.mxf", dir / "A.mxf", RollbackStatus::Planned, {}},
                                         RollbackEntry{dir / "b.mxf", dir / "B.mxf", RollbackStatus::Planned, {}}));
}

// Covers the way from a recorded run to a marked one: record, load, mark each pair, save. The
// middle pair fails, so a misplaced error or a changed order would show in the text.
TEST(HistoryFiles, MarkedRunIsSavedInPairOrderWithAnErrorOnlyWhereItFailed) {
    ScratchFolder dir;
    ASSERT_TRUE(record_run(dir.path(), {{"/s/1.mxf", "/t/1.mxf"}, {"/s/2.mxf", "/t/2.mxf"}, {"/s/3.mxf", "/t/3.mxf"}},
                           RunOperation::Copy));
    auto history = load_history(dir.path());
    ASSERT_TRUE(history.has_value());
    // This must be a reference into the loaded history: marks made on a copy would not reach
    // save_history below.
    RollbackRecord& run = history->runs.back();
    // An entry is picked by its two paths, and the last argument decides the outcome: no text
    // means it went well, a text means Failed with that text kept.
    mark_entry(run, "/s/1.mxf", "/t/1.mxf", std::nullopt);
    mark_entry(run, "/s/2.mxf", "/t/2.mxf", "File exists");
    mark_entry(run, "/s/3.mxf", "/t/3.mxf", std::nullopt);
    ASSERT_TRUE(save_history(dir.path(), *history));
    const std::string text = read_file(dir / "rollback.ovik");
    // The offsets of the three source paths in the saved text stand for the order of the entries.
    const auto first = text.find("/s/1.mxf"), second = text.find("/s/2.mxf"), third = text.find("/s/3.mxf");
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // The first and the last "error" key are the same one, so the entries that went well carry no
    // such key at all, not even an empty one. The next check proves that the key is there.
    EXPECT_EQ(text.find("\"error\""), text.rfind("\"error\""));
    EXPECT_THAT(text, HasSubstr("\"status\": \"Failed\",\n          \"error\": \"File exists\""));
    EXPECT_EQ(text.back(), '}');
}

// The three runs form a chain, /a.mxf to /b.mxf to /c.mxf to /d.mxf, so a wrong merge order would
// misstate which run came last.
TEST(HistoryFiles, OlderPerRunFilesAreMergedFirstAndRemovedBySaving) {
    ScratchFolder dir;
    // The later run is written first, so the order in which the files were made cannot pass for
    // the order the load has to establish.
    write_file(dir / "rollback-20240102.ovik", one_run("2024-01-02T00:00:00Z", "/b.mxf", "/c.mxf"));
    write_file(dir / "rollback-20240101.ovik", one_run("2024-01-01T00:00:00Z", "/a.mxf", "/b.mxf"));
    write_file(dir / "rollback.ovik", "{\"runs\": [" + one_run("2024-03-01T00:00:00Z", "/c.mxf", "/d.mxf") + "]}");
    const auto history = load_history(dir.path());
    ASSERT_TRUE(history.has_value()) << history.error().text();
    ASSERT_EQ(history->runs.size(), 3u);
    EXPECT_EQ(history->runs[0].created_utc, "2024-01-01T00:00:00Z");
    EXPECT_EQ(history->runs[1].created_utc, "2024-01-02T00:00:00Z");
    EXPECT_EQ(history->runs[2].created_utc, "2024-03-01T00:00:00Z");

    // Saving puts all three runs into rollback.ovik and must then remove the per-run files. If
    // they stayed, the next load would merge them again and return five runs instead of three.
    ASSERT_TRUE(save_history(dir.path(), *history));
    const auto files = list_rollback_files(dir.path());
    ASSERT_TRUE(files.has_value());
    EXPECT_THAT(*files, ElementsAre(dir / "rollback.ovik"));
    // No temporary file may be left beside the history once the save is done.
    for (const std::string& name : names_in(dir.path())) EXPECT_THAT(name, ::testing::Not(HasSubstr("tmp"))) << name;
    const auto reloaded = load_history(dir.path());
    ASSERT_TRUE(reloaded.has_value());
    EXPECT_EQ(*reloaded, *history);
}

// Apart from rollback.ovik itself, a name counts when it starts with "rollback-" and ends with
// ".ovik", in exactly that case. The middle may be empty, as in "rollback-.ovik", while a further
// ending such as ".bak" rules a name out.
TEST(HistoryFiles, OnlyExactNamesAreRollbackFiles) {
    ScratchFolder dir;
    for (const char* name : {"Rollback.ovik", "rollback.OVIK", "rollback-.ovik", "rollback-x.ovik", "rollback-x.ovik.bak",
                             "rollback.ovik.tmp", "xrollback-1.ovik", "rollback-ovik"}) {
        write_file(dir / name, "{}");
    }
    // Listing goes by name alone, so a folder with a fitting name is listed too. Loading then
    // refuses it openly instead of passing over it.
    fs::create_directory(dir / "rollback-folder.ovik");
    const auto files = list_rollback_files(dir.path());
    ASSERT_TRUE(files.has_value());
    // The list comes back sorted by name: after "rollback-", the full stop sorts before "f", and
    // "f" before "x".
    EXPECT_THAT(*files, ElementsAre(dir / "rollback-.ovik", dir / "rollback-folder.ovik", dir / "rollback-x.ovik"));
}

// Text that does not parse is a Json error, while bytes that are not UTF-8 are an Io error, since
// they are not text to begin with. Either way the folder stays blocked until the file is moved
// out.
TEST(HistoryFiles, DamagedHistoryFailsEveryLoadAndEveryNewRunWithoutTouchingMedia) {
    struct Case {
        const char* name;
        std::string content;
        CoreError::Kind kind;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", CoreError::Kind::Json, "JSON parsing error: "},
        {"cut short", "{\"runs\": [{\"created_utc\": \"2024-01-01T00:00:00Z\", \"entr", CoreError::Kind::Json, "line 1"},
        {"not JSON", "hello", CoreError::Kind::Json, "syntax error"},
        {"byte-order mark", "\xEF\xBB\xBF{\"runs\": []}", CoreError::Kind::Json, "byte-order mark"},
        {"duplicate key", "{\"runs\": [], \"runs\": []}", CoreError::Kind::Json, "duplicate key \"runs\""},
        {"not UTF-8", "{\"runs\": [], \"x\": \"\xC0\xAF\"}", CoreError::Kind::Io,
         "rollback.ovik cannot be read as a rollback history (it is not UTF-8 text): no run or rollback can use its "
         "folder's history until it is moved out of the folder"},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        write_file(dir / "a.mxf", "media");
        write_file(dir / "rollback.ovik", c.content);
        const auto loaded = load_history(dir.path());
        ASSERT_FALSE(loaded.has_value()) << c.name;
        EXPECT_EQ(loaded.error().kind(), c.kind) << c.name;
        EXPECT_THAT(loaded.error().text(), HasSubstr(c.message)) << c.name;
        // The new run has to be refused as well: starting a fresh history over a damaged one would
        // lose the runs it may still hold.
        const auto recorded = record_run(dir.path(), {{dir / "a.mxf", dir / "b.mxf"}}, RunOperation::Move);
        ASSERT_FALSE(recorded.has_value()) << c.name;
        // The very same error comes back from both calls, so a user reads one explanation whether
        // looking at the history or starting a run.
        EXPECT_EQ(recorded.error(), loaded.error()) << c.name;
        EXPECT_EQ(read_file(dir / "rollback.ovik"), c.content) << c.name;
        EXPECT_EQ(read_file(dir / "a.mxf"), "media") << c.name;
    }
}

TEST(HistoryFiles, AHistoryThatCannotBeReadIsRefusedNamingTheFileAndWhatToDo) {
    // Each blocks every run and rollback of its folder, so the refusal says which file and what to do.
    struct Case {
        const char* name;
        const char* file;
        // Puts the unreadable thing at the path it is given, which is the scratch folder joined
        // with the file name of the case.
        std::function<void(const fs::path&)> arrange;
        std::string cause;
    };
    // The cases cover both rollback.ovik and per-run names, because one unreadable file of either
    // sort fails the whole load. A dangling link is refused with the system's own text and not
    // taken for a missing history.
    const Case cases[] = {
        {"a folder", "rollback.ovik", [](const fs::path& p) { fs::create_directory(p); }, "it is a folder"},
        {"a FIFO", "rollback.ovik", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "it is not a regular file"},
        {"a link to a device", "rollback-1.ovik", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
         "it is not a regular file"},
        {"a dangling link", "rollback-2.ovik", [](const fs::path& p) { fs::create_symlink("/nonexistent/x", p); },
         "No such file or directory"},
        {"bytes that are no UTF-8", "rollback.ovik", [](const fs::path& p) { write_file(p, "{\"runs\": [\"\xFF\"]}"); },
         "it is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        write_file(dir / "a.mxf", "media");
        c.arrange(dir / c.file);
        // The whole text is compared, not a part of it, so the path, the cause and the advice are
        // all fixed by this test.
        const std::string expected = "IO error: " + (dir / c.file).string() + " cannot be read as a rollback history (" +
                                     c.cause +
                                     "): no run or rollback can use its folder's history until it is moved out of the "
                                     "folder";
        const auto loaded = load_history(dir.path());
        ASSERT_FALSE(loaded.has_value()) << c.name;
        EXPECT_EQ(loaded.error().text(), expected) << c.name;
        const auto recorded = record_run(dir.path(), {{dir / "a.mxf", dir / "b.mxf"}}, RunOperation::Move);
        ASSERT_FALSE(recorded.has_value()) << c.name;
        EXPECT_EQ(recorded.error().text(), expected) << c.name;
        EXPECT_EQ(read_file(dir / "a.mxf"), "media") << c.name;
    }
}

TEST(HistoryFiles, FolderNamedLikeTheHistoryFailsWithIoAndStays) {
    ScratchFolder dir;
    fs::create_directory(dir / "rollback.ovik");
    const auto loaded = load_history(dir.path());
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().kind(), CoreError::Kind::Io);
    // A folder cannot be replaced by a file, so the save fails, and it has to clean up after
    // itself: the loop below finds no temporary name.
    const auto saved = save_history(dir.path(), RollbackHistory{});
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind(), CoreError::Kind::Io);
    EXPECT_TRUE(fs::is_directory(dir / "rollback.ovik"));
    for (const std::string& name : names_in(dir.path())) EXPECT_THAT(name, ::testing::Not(HasSubstr("tmp"))) << name;

    // A folder carrying a per-run file's name is never removed by a save.
    ScratchFolder other;
    fs::create_directory(other / "rollback-old.ovik");
    write_file(other / "rollback-old.ovik" / "keep.mxf", "media");
    EXPECT_FALSE(load_history(other.path()).has_value());
    // The save goes through although the load just failed, because only rollback.ovik has to be
    // written. The folder with the per-run name is left in place with its contents.
    ASSERT_TRUE(save_history(other.path(), RollbackHistory{}));
    EXPECT_EQ(read_file(other / "rollback-old.ovik" / "keep.mxf"), "media");
}

TEST(HistoryFiles, HistoryThatIsAPipeOrLinkToADeviceIsRefusedNotRead) {
    ScratchFolder dir;
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang here.
    // That the load returns at all is part of what is checked.
    ASSERT_EQ(::mkfifo((dir / "rollback.ovik").c_str(), 0644), 0);
    const auto fifo = load_history(dir.path());
    ASSERT_FALSE(fifo.has_value());
    EXPECT_EQ(fifo.error().kind(), CoreError::Kind::Io);
    fs::remove(dir / "rollback.ovik");
    // /dev/zero never reaches an end, so the link's target has to be recognised as a device before
    // anything tries to read it whole.
    fs::create_symlink("/dev/zero", dir / "rollback-zero.ovik");
    const auto device = load_history(dir.path());
    ASSERT_FALSE(device.has_value());
    EXPECT_EQ(device.error().kind(), CoreError::Kind::Io);
}

TEST(HistoryFiles, HostileHistoriesAreRefusedBeforeTheyCostTimeOrMemory) {
    // A history of a dropped folder is read on the user interface's thread: one too large, too many
    // rollback files or files too large together fail at once with a clear Io error, not after
    // reading and parsing them.
    const std::string run = R"({"created_utc": "t", "entries": []})";
    {
        ScratchFolder dir;
        write_file(dir / "rollback.ovik", "");
        fs::resize_file(dir / "rollback.ovik", max_history_bytes + 1);  // sparse: nothing written
        const auto history = load_history(dir.path());
        ASSERT_FALSE(history.has_value());
        EXPECT_EQ(history.error().text(),
                  "IO error: " + (dir / "rollback.ovik").string() +
                      " holds more than 128 MiB of rollback history: move it out of the folder (the runs it holds can "
                      "then no longer be undone)");
        EXPECT_FALSE(record_run(dir.path(), {}, RunOperation::Move).has_value());
    }
    {
        // Each file alone is within the bound; the second one read ("rollback.ovik" is read first) is
        // refused by its size, unread.
        ScratchFolder dir;
        const std::string runs = R"({"runs": []})";
        write_file(dir / "rollback.ovik", runs);
        write_file(dir / "rollback-a.ovik", "");
        // The runs text is 12 bytes long, so this file gets the bound minus 11 bytes. Alone it
        // would fit, but the two add up to the bound plus one, the smallest total that must be
        // refused.
        fs::resize_file(dir / "rollback-a.ovik", max_history_bytes - runs.size() + 1);
        const auto history = load_history(dir.path());
        ASSERT_FALSE(history.has_value());
        EXPECT_EQ(history.error().text(),
                  "IO error: the rollback files of " + dir.path().string() +
                      " hold more than 128 MiB together: move the rollback-*.ovik files out of the folder (the runs "
                      "they hold can then no longer be undone)");
    }
    {
        // What the records take is counted across the folder's files: each of these two alone would
        // be read, both together are refused. Entries without paths take memory far beyond their
        // text, so the budget runs out well within the bound on text.
        const std::string entry = R"({"original_path":"","new_path":"","status":"Done"})";
        std::string heavy = R"({"created_utc": "t", "entries": [)" + entry;
        // Counts each entry as twice the size of a RollbackEntry. Half the budget divided by that
        // cost, plus 1000 entries, makes one file take slightly more than half the budget, so one
        // fits and two do not.
        const std::size_t entries = max_history_record_bytes / 2 / (2 * sizeof(RollbackEntry)) + 1000;
        heavy.reserve(entries * (entry.size() + 1) + 64);
        // Starts at 1 because the first entry is already in the text, which also keeps the commas
        // strictly between entries.
        for (std::size_t i = 1; i < entries; ++i) heavy += "," + entry;
        heavy += "]}";
        ScratchFolder dir;
        write_file(dir / "rollback-a.ovik", heavy);
        // Shows that one such file is readable by itself, so the refusal further down can only
        // come from the sum of both.
        ASSERT_TRUE(load_history(dir.path()).has_value());
        write_file(dir / "rollback-b.ovik", heavy);
        const auto history = load_history(dir.path());
        ASSERT_FALSE(history.has_value());
        EXPECT_EQ(history.error().text(),
                  "JSON parsing error: " + (dir / "rollback-b.ovik").string() +
                      " is not a rollback history the program can read (the rollback history would take more than "
                      "128 MiB of memory): no run or rollback can use its folder's history until it is moved out of "
                      "the folder");
    }
    {
        ScratchFolder dir;
        // The condition is <= so that one file too many is made: numbers 0 to 1000 are 1001 files,
        // each a valid run by itself.
        for (std::size_t i = 0; i <= max_history_files; ++i) write_file(dir / ("rollback-" + std::to_string(i) + ".ovik"), run);
        const auto history = load_history(dir.path());
        ASSERT_FALSE(history.has_value());
        EXPECT_THAT(history.error().text(), HasSubstr("holds 1001 rollback files, more than the 1000"));
        // Back at exactly 1000 files the load succeeds, so the limit itself is still allowed. With
        // one run in each file, the number of runs equals the number of files.
        fs::remove(dir / "rollback-0.ovik");
        const auto allowed = load_history(dir.path());
        ASSERT_TRUE(allowed.has_value()) << allowed.error().text();
        EXPECT_EQ(allowed->runs.size(), max_history_files);
    }
}

// A missing folder is an Io error, unlike a folder that is there but has no history yet, where
// recording makes the file.
TEST(HistoryFiles, RecordingIntoAMissingFolderFailsWithIo) {
    ScratchFolder dir;
    const auto recorded = record_run(dir / "missing", {{dir / "a.mxf", dir / "b.mxf"}}, RunOperation::Copy);
    ASSERT_FALSE(recorded.has_value());
    EXPECT_EQ(recorded.error().kind(), CoreError::Kind::Io);
}

TEST(HistoryFiles, WriteThatRunsOutOfSpaceLeavesTheOldHistoryWhole) {
    ScratchFolder dir;
    ASSERT_TRUE(record_run(dir.path(), {{dir / "a.mxf", dir / "b.mxf"}}, RunOperation::Move));
    const std::string before = read_file(dir / "rollback.ovik");
    // With 2000 entries the text is far above the 16 KiB allowed below: the three keys of each
    // entry alone take more than 27 bytes, so over 54000 in all. The write therefore breaks off
    // partway.
    RollbackHistory big;
    RollbackRecord run{"2024-01-01T00:00:00Z", RunOperation::Move, {}};
    for (int i = 0; i < 2000; ++i) {
        run.entries.push_back({dir / ("f" + std::to_string(i) + ".mxf"), dir / "t.mxf", RollbackStatus::Done, {}});
    }
    big.runs.push_back(run);
    // A file-size limit stands in for a full disk.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that save_history can report.
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be put
    // back afterwards.
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the signal handler are restored right after this call and before any check,
    // because a failed ASSERT leaves the test at once and would leave later tests with the small
    // limit.
    const auto result = save_history(dir.path(), big);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, old_handler);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), CoreError::Kind::Io);
    // The old file is unchanged to the byte, so the new text must not be written over it before it
    // is complete.
    EXPECT_EQ(read_file(dir / "rollback.ovik"), before);
    for (const std::string& name : names_in(dir.path())) EXPECT_THAT(name, ::testing::Not(HasSubstr("tmp"))) << name;
}

// Recording reads the history, adds a run and writes everything back. Without a lock around all of
// that, two threads could start from the same history and the later save would drop the other's
// run. Four threads with 15 runs each must leave 60.
TEST(HistoryFiles, ConcurrentRunsOnOneFolderLoseNoRecord) {
    ScratchFolder dir;
    constexpr int threads = 4, runs_each = 15;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop changes it while the workers
        // run. The scratch folder is captured by reference and outlives them, as all are joined
        // before the test ends.
        workers.emplace_back([&, t] {
            for (int r = 0; r < runs_each; ++r) {
                const std::string name = std::to_string(t) + "-" + std::to_string(r) + ".mxf";
                EXPECT_TRUE(record_run(dir.path(), {{dir / name, dir / ("n" + name)}}, RunOperation::Move));
            }
        });
    }
    for (std::thread& w : workers) w.join();
    const auto history = load_history(dir.path());
    ASSERT_TRUE(history.has_value());
    EXPECT_EQ(history->runs.size(), static_cast<std::size_t>(threads * runs_each));
}

TEST(HistoryLock, IsReentrantOnOneThreadAndHeldAgainstOtherInstances) {
    ScratchFolder dir;
    auto outer = lock_history(dir.path());
    ASSERT_TRUE(outer.has_value());
    // Same thread: the operations that lock for themselves go through.
    ASSERT_TRUE(record_run(dir.path(), {{dir / "a.mxf", dir / "b.mxf"}}, RunOperation::Move));
    // Another instance of the program takes the advisory lock on the same file: refused while held.
    const int other = ::open((dir / ".rollback.ovik.lock").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    // An flock belongs to the open file description, so a second open conflicts with the first
    // even within one process and can play another instance. The refusal also shows that the
    // nested record_run above did not let go of the outer lock when it finished.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    // Another thread waits until the holder lets go.
    std::atomic<bool> recorded = false;
    std::thread writer([&] {
        EXPECT_TRUE(record_run(dir.path(), {{dir / "c.mxf", dir / "d.mxf"}}, RunOperation::Move));
        recorded = true;
    });
    // Gives the writer time to reach the lock. A slow start cannot make the next check fail: the
    // flag is only set once the run has been recorded.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(recorded.load());
    *outer = std::move(*outer);  // self-move keeps the lock
    // Assigning an error destroys the lock held in the expected, which releases it. This has to
    // come before the join, since the writer waits for the lock and the join would wait for the
    // writer.
    outer = std::unexpected(CoreError::io("released"));
    writer.join();
    EXPECT_TRUE(recorded.load());
    // With the outer lock gone and the writer finished, no holder is left and the other descriptor
    // gets the lock at once.
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

// Stands for a lock file that another user made (mode 0644): this user may open it for reading only.
// The tests run as root, which no permission bit refuses, so the open itself refuses write access.
int open_without_write_access(int folder, const char* name, int flags, mode_t mode) {
    // O_RDONLY is zero and cannot be tested as a bit, so the access mode is masked out first.
    // O_RDWR with O_CREAT gives O_RDWR and is refused; O_RDONLY with O_CREAT goes through.
    if ((flags & O_ACCMODE) != O_RDONLY) {
        errno = EACCES;
        return -1;
    }
    return ::openat(folder, name, flags, mode);
}

// Passes straight on to openat, in the form open_lock_file takes, for a user whom nothing refuses.
int open_as_owner(int folder, const char* name, int flags, mode_t mode) { return ::openat(folder, name, flags, mode); }

// Turns a failure into an exception because ASSERT macros only work in functions that return void,
// and this one has to hand back the folder it holds.
OpenedFolder opened_folder(const fs::path& folder) {
    auto opened = hold_folder(folder);
    if (!opened) throw std::runtime_error(opened.error().text());
    return std::move(*opened);
}

// Uses a real second process for the other user, so that the lock has to work between processes
// and ends when its holder dies.
TEST(HistoryLock, ALockFileThatThisUserCanOnlyReadStillKeepsTheInstancesApart) {
    ScratchFolder dir;
    write_file(dir / ".rollback.ovik.lock", "");  // made by the other user's instance
    // The child reports through this pipe once it has tried for the lock, so the parent does not
    // test the lock before it can be held.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // This user's instance takes the lock through the only descriptor it can get, and keeps it.
        const int fd = open_lock_file(opened_folder(dir.path()), open_without_write_access).value_or(-1);
        // Compares inode numbers to make sure the descriptor is the lock file itself. A lock on
        // some other file would succeed too, but would keep nobody apart.
        struct stat opened {}, lock_file {};
        const bool on_the_lock_file = fd >= 0 && ::fstat(fd, &opened) == 0 &&
                                      ::stat((dir / ".rollback.ovik.lock").c_str(), &lock_file) == 0 &&
                                      opened.st_ino == lock_file.st_ino;
        const char held = on_the_lock_file && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        // After reporting, the child sleeps with the descriptor open, which keeps the lock until
        // it is killed. It leaves through _exit, so it does not run the parent's cleanup, such as
        // removing the scratch folder.
        if (::write(ready[1], &held, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    // The parent has closed its own write end, so a child that dies before reporting makes this
    // read return 0 instead of waiting forever.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(held, 'y') << "the lock was not taken on the lock file";

    // The owner's instance is refused while the other holds it, and a run of its waits.
    const int fd = open_lock_file(opened_folder(dir.path()), open_as_owner).value_or(-1);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
    std::atomic<bool> recorded = false;
    std::thread writer([&] {
        EXPECT_TRUE(record_run(dir.path(), {{dir / "a.mxf", dir / "b.mxf"}}, RunOperation::Move));
        recorded = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(recorded.load());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Killing the child closes its descriptor, and the kernel drops the lock with it. Only then
    // can the waiting run go on and the join return.
    writer.join();
    EXPECT_TRUE(recorded.load());
}

TEST(HistoryLock, TheLockFileIsMadeSoThatEveryoneWhoMayWriteTheFolderCanOpenItWhateverTheUmask) {
    // Under a strict umask the first user's lock file would be 0600, and the second user, unable to
    // open it, would lock something else while both ran at once.
    struct Case {
        const char* name;
        mode_t folder;
        mode_t lock_file;
    };
    // Whoever may write the folder gets write access to the lock file: 0755 leads to 0644, 0775 to
    // 0664 and 0777 to 0666. Everyone may read it in each case, which is enough to lock it.
    const Case cases[] = {
        {"a folder only its owner writes", 0755, 0644},
        {"a folder its group writes", 0775, 0664},
        {"a folder everyone writes", 0777, 0666},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), c.folder), 0);
        const mode_t before = ::umask(077);
        // The result is kept and checked only after the umask is put back, because the umask holds
        // for the whole process and a failed ASSERT would leave it strict for later tests.
        const bool recorded = record_run(dir.path(), {{dir / "a.mxf", dir / "b.mxf"}}, RunOperation::Move).has_value();
        ::umask(before);
        ASSERT_TRUE(recorded) << c.name;
        struct stat info {};
        ASSERT_EQ(::stat((dir / ".rollback.ovik.lock").c_str(), &info), 0) << c.name;
        EXPECT_EQ(info.st_mode & 07777, c.lock_file) << c.name;
    }
    // One that is there already is locked as it is: its mode is never changed, not even by its owner
    // (a file found under that name may be any file of the user's).
    ScratchFolder dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    write_file(dir / ".rollback.ovik.lock", "");
    ASSERT_EQ(::chmod((dir / ".rollback.ovik.lock").c_str(), 0600), 0);
    ASSERT_TRUE(record_run(dir.path(), {{dir / "a.mxf", dir / "b.mxf"}}, RunOperation::Move).has_value());
    struct stat info {};
    ASSERT_EQ(::stat((dir / ".rollback.ovik.lock").c_str(), &info), 0);
    // A lock file newly made in this 0777 folder would be 0666, as in the last case above, so a
    // mode still at 0600 shows that the existing file was left as it was.
    EXPECT_EQ(info.st_mode & 07777, 0600);
}

// Stands for a lock file that another user made with a mode that lets no one else in (0600): this
// user cannot open it at all, which permission bits cannot show a test running as root.
int open_refused(int folder, const char* name, int flags, mode_t mode) {
    // Only opening the existing lock file is refused. Other names, and opens that may create the
    // file, go through, so the failure arises at that one step.
    if (std::string_view(name) == ".rollback.ovik.lock" && (flags & O_CREAT) == 0) {
        errno = EACCES;
        return -1;
    }
    return ::openat(folder, name, flags, mode);
}

// Stands for a folder in which this user may make no file.
int open_without_making(int folder, const char* name, int flags, mode_t mode) {
    // Refuses both ways of making a file, by name with O_CREAT and without a name with O_TMPFILE,
    // so no detour is left for making the lock file.
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        errno = EACCES;
        return -1;
    }
    return ::openat(folder, name, flags, mode);
}

TEST(HistoryLock, ALockFileThatCannotBeOpenedRefusesTheRunInsteadOfLockingSomethingElse) {
    // Ends the messages about a lock file that is there but cannot be used. One that cannot be
    // made gets other advice, since there is no file whose owner could remove it.
    const std::string what_to_do = "; no run or rollback can start in its folder until every user of the folder can "
                                   "open it (its owner may remove it)";
    {
        ScratchFolder dir;
        write_file(dir / ".rollback.ovik.lock", "");
        const auto opened = open_lock_file(opened_folder(dir.path()), open_refused);
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error().text(), "IO error: the lock file " + (dir / ".rollback.ovik.lock").string() +
                                             " cannot be opened: Permission denied" + what_to_do);
    }
    {
        ScratchFolder dir;
        const auto opened = open_lock_file(opened_folder(dir.path()), open_without_making);
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error().text(), "IO error: the lock file " + (dir / ".rollback.ovik.lock").string() +
                                             " cannot be made: Permission denied; make sure you may write its "
                                             "folder, or process into another folder");
        EXPECT_FALSE(exists_no_follow(dir / ".rollback.ovik.lock"));
    }
    // What a neighbour who may write the folder can plant in the lock file's place, or what the
    // system itself refuses. The run is refused before anything is written or moved, and the user's
    // own file that a link or a hard link leads to keeps its mode and its bytes.
    struct Case {
        const char* name;
        // Puts the obstacle at the lock path. The second path is the user's own file, which only
        // the cases that link to it need.
        std::function<void(const fs::path& lock, const fs::path& private_file)> arrange;
        std::string message;
    };
    // Both links give the same text, although following the dangling one would say that no such
    // file exists: the link itself is refused, wherever it leads. The hard link is a regular file
    // under another name, so it has to be told by its link count.
    const Case cases[] = {
        {"a dangling link", [](const fs::path& lock, const fs::path&) { fs::create_symlink("/nonexistent/lock", lock); },
         " cannot be opened: Too many levels of symbolic links"},
        {"a link to the user's file",
         [](const fs::path& lock, const fs::path& private_file) { fs::create_symlink(private_file, lock); },
         " cannot be opened: Too many levels of symbolic links"},
        {"a hard link to the user's file",
         [](const fs::path& lock, const fs::path& private_file) { fs::create_hard_link(private_file, lock); },
         " has other names (hard links)"},
        {"a FIFO", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); },
         " is not a regular file"},
        {"a folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }, " is not a regular file"},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        // The private file lies in a second scratch folder. The hard link case needs both folders
        // on one file system, as a hard link cannot cross to another.
        ScratchFolder home;
        write_file(home / "secrets", "private");
        ASSERT_EQ(::chmod((home / "secrets").c_str(), 0600), 0);
        write_file(dir / "A001.mxf", "media");
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);  // a shared folder: widening would be 0666
        c.arrange(dir / ".rollback.ovik.lock", home / "secrets");
        const auto recorded = record_run(dir.path(), {{dir / "A001.mxf", dir / "Show.mxf"}}, RunOperation::Move);
        ASSERT_FALSE(recorded.has_value()) << c.name;
        EXPECT_EQ(recorded.error().text(),
                  "IO error: the lock file " + (dir / ".rollback.ovik.lock").string() + c.message + what_to_do)
            << c.name;
        // No history file appears, so the lock is sought before the history is written, and a
        // refused lock leaves nothing to undo.
        EXPECT_FALSE(exists_no_follow(dir / "rollback.ovik")) << c.name;
        EXPECT_FALSE(rollback_run(dir.path(), 0).has_value()) << c.name;
        EXPECT_EQ(read_file(dir / "A001.mxf"), "media") << c.name;
        struct stat info {};
        ASSERT_EQ(::stat((home / "secrets").c_str(), &info), 0) << c.name;
        // Had the lock file been widened to suit the shared folder, the change would have gone
        // through the link and opened this private file to everyone.
        EXPECT_EQ(info.st_mode & 07777, 0600) << c.name;
        EXPECT_EQ(read_file(home / "secrets"), "private") << c.name;
    }
}

TEST(HistoryLock, AnotherUsersLockFileIsLockedAsItIsAndNeverChanged) {
    // The other user's instance made it; this one only needs to read it to lock it.
    ScratchFolder dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const fs::path lock = dir / ".rollback.ovik.lock";
    write_file(lock, "");
    // Giving the file to another user needs root, which these tests run as.
    ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
    write_file(dir / "A001.mxf", "media");
    ASSERT_TRUE(record_run(dir.path(), {{dir / "A001.mxf", dir / "Show.mxf"}}, RunOperation::Move).has_value());
    struct stat info {};
    ASSERT_EQ(::stat(lock.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644);
    // The owner would differ if the lock file had been removed and made again, even with the same
    // mode, so this shows that the very same file was locked.
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_nlink, 1u);
}

}  // namespace
}  // namespace ovik
