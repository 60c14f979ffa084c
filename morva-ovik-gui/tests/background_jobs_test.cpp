#include <gtest/gtest.h>

#include <stdexcept>

#include "jobs/background_jobs.hpp"
#include "jobs/job_guard.hpp"
#include "rollback/history_files.hpp"
#include "state/grouped_scan.hpp"
#include "support/controller_harness.hpp"
#include "support/project_memory_test.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

using testing::EnvScope;
using testing::rename_op;
using testing::ScratchFolder;

struct Events {
    Events() {
        auto [s, r] = event_channel::channel<JobEvent>();
        sender.emplace(std::move(s));
        receiver.emplace(std::move(r));
    }
    std::vector<JobEvent> take() {
        std::vector<JobEvent> events;
        receiver->drain([&](JobEvent event) { events.push_back(std::move(event)); });
        return events;
    }
    std::optional<JobSender> sender;
    std::optional<JobReceiver> receiver;
};

template <class T>
const T& as(const JobEvent& event) {
    EXPECT_TRUE(std::holds_alternative<T>(event));
    return std::get<T>(event);
}

TEST(ScanJob, ListsEveryFolderThenReadsEachFileWithProgressAfterEach) {
    ScratchFolder temp;
    const auto first = temp / "first";
    const auto second = temp / "second";
    testing::copy_fixtures(testing::core_fixtures_folder(), first,
                           {"DNXHD_36_23976.V01.0A1B2C01.mxf", "PRORES_HQ_2997NDF.V01.0A1B2C04.mxf",
                            "PCM24_25.A01.0A1B2C0B.mxf"});
    testing::copy_fixtures(testing::core_fixtures_folder(), second, {"PCM16_23976.A02.0A1B2C0C.mxf"});
    testing::write_file(second / "BROKEN.V01.0A1B2C99.mxf", "not an MXF file");
    testing::write_file(second / "notes.txt", "ignored");

    Events events;
    run_scan_job(*events.sender, 3, {first, second});
    const auto got = events.take();
    ASSERT_EQ(got.size(), 6U);
    for (std::uint64_t i = 0; i < 5; ++i) EXPECT_EQ(as<job_event::ScanProgress>(got[i]), (job_event::ScanProgress{3, i + 1, 5}));
    const auto& finished = as<job_event::ScanFinished>(got[5]);
    EXPECT_EQ(finished.job_id, 3U);
    const auto& output = std::get<ScanOutput>(finished.result);
    ASSERT_EQ(output.files.size(), 4U);
    EXPECT_EQ(output.files[0].metadata.package_name, "DNXHD_36_23976");
    ASSERT_EQ(output.failures.size(), 1U);
    EXPECT_EQ(output.failures[0].path, second / "BROKEN.V01.0A1B2C99.mxf");
    EXPECT_FALSE(output.failures[0].message.empty());
    EXPECT_EQ(output.failures[0].message.rfind("Failed to scan", 0), std::string::npos);
    // The files come grouped, as the UI thread would group them.
    ASSERT_NE(finished.grouping.grouped, nullptr);
    EXPECT_EQ(*finished.grouping.grouped, group_scan(output));
}

TEST(ScanJob, NoFilesGiveOnlyAnEmptyFinish) {
    ScratchFolder temp;
    Events events;
    run_scan_job(*events.sender, 1, {});
    run_scan_job(*events.sender, 2, {temp.path(), temp / "missing"});
    const auto got = events.take();
    ASSERT_EQ(got.size(), 2U);
    EXPECT_EQ(as<job_event::ScanFinished>(got[0]), (job_event::ScanFinished{1, ScanOutput{}}));
    EXPECT_EQ(as<job_event::ScanFinished>(got[1]), (job_event::ScanFinished{2, ScanOutput{}}));
}

// Reading on several threads changes nothing a scan reports: the same ScanProgress events in the
// same order, the same records and the same failures as one thread, over real media of both kinds
// (the shared editing-system samples with their large headers, the ffmpeg fixtures) and a broken file.
TEST(ScanJob, SeveralReadingThreadsReportExactlyWhatOneThreadDoes) {
    ScratchFolder temp;
    const auto avid = temp / "avid";
    const auto fixtures = temp / "fixtures";
    std::filesystem::create_directories(avid);
    for (const auto& entry : std::filesystem::directory_iterator(testing::shared_samples_folder() / "avid-style")) {
        if (entry.path().extension() == ".mxf") std::filesystem::copy_file(entry.path(), avid / entry.path().filename());
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(testing::core_fixtures_folder())) {
        if (entry.path().extension() == ".mxf") names.push_back(entry.path().filename().string());
    }
    testing::copy_fixtures(testing::core_fixtures_folder(), fixtures, names);
    testing::write_file(fixtures / "BROKEN.V01.0A1B2C99.mxf", "not an MXF file");
    testing::write_file(fixtures / "clip.mxf", "no track in the name");
    const Folders folders{avid, fixtures, temp / "missing"};

    Events one;
    run_scan_job(*one.sender, 7, folders, 1);
    const auto expected = one.take();
    ASSERT_EQ(expected.size(), 5 + names.size() + 2 + 1);
    const auto& output = std::get<ScanOutput>(as<job_event::ScanFinished>(expected.back()).result);
    EXPECT_EQ(output.files.size() + output.failures.size(), 5 + names.size() + 2);
    EXPECT_GT(output.files.size(), 5U);
    EXPECT_EQ(output.failures.back().path, fixtures / "clip.mxf");

    for (std::size_t threads : {2U, 3U, 8U}) {
        SCOPED_TRACE(threads);
        Events several;
        run_scan_job(*several.sender, 7, folders, threads);
        EXPECT_EQ(several.take(), expected);
    }
}

TEST(ProcessJob, AnUnknownOperationFailsBeforeAnythingIsWritten) {
    ScratchFolder temp;
    testing::write_file(temp / "a.mxf", "a");
    Events events;
    const std::vector<RenameOp> plan{rename_op(temp / "a.mxf", temp / "b.mxf")};
    run_process_job(*events.sender, 1, plan, run_operation_from_text("Copy"), testing::run_folders(temp.path(), plan),
                    testing::memory_in(temp.path()));
    const auto got = events.take();
    ASSERT_EQ(got.size(), 1U);
    const auto& error = std::get<std::string>(as<job_event::ProcessFinished>(got[0]).result);
    EXPECT_EQ(error, "Invalid naming pattern: Invalid operation: Copy (expected copy or move)");
    EXPECT_FALSE(std::filesystem::exists(temp / "rollback.ovik"));
    EXPECT_FALSE(std::filesystem::exists(temp / "b.mxf"));
}

TEST(ProcessJob, AFailedFileDoesNotStopTheRunAndIsRecordedAsFailed) {
    ScratchFolder temp;
    const auto dest = temp / "dest";
    std::filesystem::create_directories(dest);
    for (auto name : {"a.mxf", "b.mxf", "c.mxf"}) testing::write_file(temp / name, name);
    testing::write_file(dest / "B.mxf", "already there");
    Events events;
    const std::vector<RenameOp> plan{rename_op(temp / "a.mxf", dest / "A.mxf"), rename_op(temp / "b.mxf", dest / "B.mxf"),
                                     rename_op(temp / "c.mxf", dest / "C.mxf")};
    run_process_job(*events.sender, 2, plan, RunOperation::Copy, testing::run_folders(dest, plan),
                    testing::memory_in(temp.path()));
    const auto got = events.take();
    ASSERT_EQ(got.size(), 4U);
    for (std::uint64_t i = 0; i < 3; ++i) EXPECT_EQ(as<job_event::ProcessProgress>(got[i]), (job_event::ProcessProgress{2, i + 1, 3}));
    const auto& report = std::get<RunReport>(as<job_event::ProcessFinished>(got[3]).result);
    EXPECT_EQ(report.rollback_file, dest / "rollback.ovik");
    EXPECT_EQ(report.operation, RunOperation::Copy);
    EXPECT_EQ(report.succeeded, (std::vector<PathPair>{{temp / "a.mxf", dest / "A.mxf"}, {temp / "c.mxf", dest / "C.mxf"}}));
    ASSERT_EQ(report.failed.size(), 1U);
    EXPECT_EQ(report.failed[0].first, temp / "b.mxf");
    EXPECT_EQ(testing::read_file(dest / "B.mxf"), "already there");

    auto history = load_history(dest);
    ASSERT_TRUE(history.has_value());
    ASSERT_EQ(history->runs.size(), 1U);
    const auto& entries = history->runs[0].entries;
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[0].status, RollbackStatus::Done);
    EXPECT_EQ(entries[1].status, RollbackStatus::Failed);
    EXPECT_EQ(entries[1].error, report.failed[0].second);
    EXPECT_EQ(entries[2].status, RollbackStatus::Done);
}

TEST(ProcessJob, TheMemorysRecordVouchesForNoFileTheRunDidNotMove) {
    ScratchFolder temp;
    const auto dest = temp / "dest";
    std::filesystem::create_directories(dest);
    testing::write_file(temp / "a.mxf", "a");
    testing::write_file(temp / "b.mxf", "b");
    testing::write_file(dest / "B.mxf", "took the name meanwhile");
    Events events;
    const auto memory = testing::memory_in(temp.path());
    const std::vector<RenameOp> plan{rename_op(temp / "a.mxf", dest / "A.mxf"), rename_op(temp / "b.mxf", dest / "B.mxf")};
    run_process_job(*events.sender, 3, plan, RunOperation::Move,
                    testing::run_folders(NamedFolder(dest, identity_of(dest)), plan), memory);
    auto connection = memory.open_memory();
    ASSERT_TRUE(connection.has_value());
    const auto found = known_runs_in(*connection, *identity_of(dest), {run_key(load_history(dest).value().runs.at(0))}).value();
    ASSERT_EQ(found.size(), 1U);
    EXPECT_TRUE(found[0].vouches_for(0));
    EXPECT_FALSE(found[0].vouches_for(1));
}

TEST(ProcessJob, TheRunIsRecordedInTheProjectMemoryBeforeItsFirstFileMovesOrKeptInTheReport) {
    // What the program keeps of its run: in the memory, where an undo notes it as spent; in the report
    // for the card's Rollback whatever the memory did, saying whether the memory kept it too.
    for (const bool memory_keeps_it : {true, false}) {
        ScratchFolder temp;
        const auto dest = temp / "dest";
        std::filesystem::create_directories(dest);
        testing::write_file(temp / "a.mxf", "a");
        Events events;
        const auto memory = memory_keeps_it ? testing::memory_in(temp.path()) : testing::unopenable_memory(temp.path());
        const std::vector<RenameOp> plan{rename_op(temp / "a.mxf", dest / "A.mxf")};
        run_process_job(*events.sender, 3, plan, RunOperation::Move,
                        testing::run_folders(NamedFolder(dest, identity_of(dest)), plan), memory);
        const auto got = events.take();
        const auto& report = std::get<RunReport>(as<job_event::ProcessFinished>(got.back()).result);
        const auto history = load_history(dest);
        ASSERT_TRUE(history.has_value());
        const RunKey key = run_key(history->runs.at(0));
        const std::vector<NamedFolder> held{NamedFolder(temp.path(), identity_of(temp.path()))};
        ASSERT_TRUE(report.known_run.has_value());
        EXPECT_EQ(report.known_run->folders, held);
        EXPECT_EQ(report.known_run->key(), key);
        EXPECT_EQ(report.known_run_recorded, memory_keeps_it);
        if (!memory_keeps_it) continue;
        auto connection = memory.open_memory();
        ASSERT_TRUE(connection.has_value());
        const auto found = known_runs_in(*connection, *identity_of(dest), {key}).value();
        ASSERT_EQ(found.size(), 1U);
        EXPECT_EQ(found[0].folders, held);
    }
}

TEST(ProcessJob, AHistoryThatCannotBeSavedStillReportsWhichFileWentWhere) {
    ScratchFolder temp;
    const auto run_folder = temp / "run";
    std::filesystem::create_directories(run_folder);
    testing::write_file(run_folder / "a.mxf", "a");
    std::filesystem::create_directories(temp / "blocker" / "inside");
    Events events;
    // The later moves take the history file away and put a folder in its place, so the history can
    // no longer be saved.
    const std::vector<RenameOp> plan{rename_op(run_folder / "a.mxf", run_folder / "A.mxf"),
                                     rename_op(run_folder / "rollback.ovik", temp / "moved.ovik"),
                                     rename_op(temp / "blocker", run_folder / "rollback.ovik")};
    run_process_job(*events.sender, 5, plan, RunOperation::Move, testing::run_folders(run_folder, plan),
                    testing::memory_in(temp.path()));
    const auto got = events.take();
    ASSERT_EQ(got.size(), 4U);
    const auto& report = std::get<RunReport>(as<job_event::ProcessFinished>(got[3]).result);
    EXPECT_EQ(report.succeeded.size(), 3U);
    ASSERT_FALSE(report.problems.empty());
    EXPECT_EQ(report.problems[0].rfind("IO error: ", 0), 0U) << report.problems[0];
    EXPECT_TRUE(std::filesystem::exists(run_folder / "A.mxf"));
}

TEST(ProcessJob, EventsToAGoneReceiverAreDroppedAndTheFilesAreStillDone) {
    ScratchFolder temp;
    testing::write_file(temp / "a.mxf", "a");
    Events events;
    events.receiver.reset();
    const std::vector<RenameOp> plan{rename_op(temp / "a.mxf", temp / "A.mxf")};
    run_process_job(*events.sender, 1, plan, RunOperation::Move, testing::run_folders(temp.path(), plan),
                    testing::memory_in(temp.path()));
    EXPECT_TRUE(std::filesystem::exists(temp / "A.mxf"));
    EXPECT_EQ(load_history(temp.path()).value().runs.at(0).entries.at(0).status, RollbackStatus::Done);
}

TEST(RollbackJob, CountsRestoredAndFailedFilesOrReportsAnUnreadableFile) {
    ScratchFolder temp;
    for (auto name : {"a.mxf", "b.mxf"}) testing::write_file(temp / name, name);
    Events events;
    const std::vector<RenameOp> plan{rename_op(temp / "a.mxf", temp / "A.mxf"), rename_op(temp / "b.mxf", temp / "B.mxf")};
    run_process_job(*events.sender, 1, plan, RunOperation::Move, testing::run_folders(temp.path(), plan),
                    testing::memory_in(temp.path()));
    events.take();
    std::filesystem::remove(temp / "B.mxf");  // one renamed file vanished

    run_rollback_job(*events.sender, 1, temp / "rollback.ovik", std::nullopt, std::nullopt, false,
                     testing::memory_in(temp.path()));
    run_rollback_job(*events.sender, 1, temp / "nowhere" / "rollback.ovik", std::nullopt, std::nullopt, false,
                     testing::memory_in(temp.path()));
    const auto got = events.take();
    ASSERT_EQ(got.size(), 2U);
    EXPECT_EQ(as<job_event::RollbackFinished>(got[0]),
              (job_event::RollbackFinished{1, "Rollback complete: 1 restored, 1 failed", {}}));
    EXPECT_TRUE(std::filesystem::exists(temp / "a.mxf"));
    const auto& failed = as<job_event::RollbackFinished>(got[1]);
    ASSERT_FALSE(failed.result.has_value());
    EXPECT_EQ(failed.result.error().rfind("IO error: ", 0), 0U) << failed.result.error();
}

TEST(HistoryJob, AMemoryThatCannotBeOpenedGivesAnEmptyHistoryAndIsLogged) {
    ScratchFolder temp;
    testing::write_file(temp / "file", "a file, not a folder");
    Events events;
    ::testing::internal::CaptureStderr();
    {
        EnvScope env;
        env.set("OVIK_MEMORY_DB", (temp / "file" / "ovik.db").string());
        run_load_project_history_job(*events.sender, "Show A", EffectContext{});
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    const auto got = events.take();
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(as<job_event::HistoryLoaded>(got[0]), (job_event::HistoryLoaded{"Show A", {}}));
    EXPECT_NE(log.find("ovik: could not list the folders of the project Show A: "), std::string::npos) << log;
}

TEST(JobGuard, AThrowingBodyStillSendsItsFinalEvent) {
    std::vector<std::string> finals;
    run_guarded([] { throw std::runtime_error("out of handles"); }, [&](const std::string& text) { finals.push_back(text); });
    run_guarded([] { throw 42; }, [&](const std::string& text) { finals.push_back(text); });
    run_guarded([] {}, [&](const std::string& text) { finals.push_back(text); });
    EXPECT_EQ(finals, (std::vector<std::string>{"Background job stopped: out of handles",
                                                "Background job stopped: unknown error"}));
}

}  // namespace
}  // namespace ovik
