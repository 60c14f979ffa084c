// The reducer on a state alone: what each event changes, and what it asks the runner to do.

#include <gtest/gtest.h>

#include "events/reducer.hpp"
#include "events/scan_summary.hpp"
#include "state/grouped_scan.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

// Gives a path such as "/media/1/CLIP.V1.mxf" for track 1; the number is not padded. The track
// number is also set as its own field, and media signatures take their letters from it.
MxfFile video_file(const std::string& package, unsigned track) {
    return testing::make_file(
        {.path = "/media/1/" + package + ".V" + std::to_string(track) + ".mxf", .package = package, .number = track});
}

// The track name is fixed, so two audio files differ only by package.
MxfFile audio_file(const std::string& package) {
    return testing::make_file(
        {.path = "/media/1/" + package + ".A01.mxf", .package = package, .kind = TrackKind::Audio});
}

// The one job has id 4 at index 0, so a reducer that confused ids with positions would fail. Its
// folder is the one the file helpers use, and the next id follows the used one.
AppState state_with_job(JobStatus status) {
    AppState state;
    SourceJob job;
    job.id = 4;
    job.folders = {"/media/1"};
    job.status = std::move(status);
    state.jobs.push_back(job);
    state.next_job_id = 5;
    return state;
}

// Progress for the unknown id 9 must leave the whole state equal to its copy. For job 4 it
// replaces whatever status was there, so a job that had failed goes straight to Analyzing, and
// from there to Processing.
TEST(Reducer, ProgressMovesTheNamedJobOnlyAndRevivesAFailedOne) {
    AppState state = state_with_job(job_status::Failed{"earlier"});
    const AppState before = state;
    reduce_job_event(state, job_event::ScanProgress{9, 1, 2});
    EXPECT_EQ(state, before);
    reduce_job_event(state, job_event::ScanProgress{4, 1, 2});
    EXPECT_EQ(state.jobs[0].status, JobStatus(job_status::Analyzing{1, 2}));
    reduce_job_event(state, job_event::ProcessProgress{4, 2, 3});
    EXPECT_EQ(state.jobs[0].status, JobStatus(job_status::Processing{2, 3}));
}

TEST(Reducer, AFinishedScanIsStoredWithItsIncompletePackagesAndMakesTheJobReady) {
    AppState state = state_with_job(job_status::Analyzing{2, 2});
    ScanOutput scan;
    scan.files = {video_file("CLIP", 1)};
    // The file refers to two packages but carries the essence of "urn:a" alone, so "urn:b" is
    // missing. That gives the gap row below: 1 missing of 2.
    scan.files[0].metadata.referenced_package_ids = {"urn:a", "urn:b"};
    scan.files[0].metadata.essence_package_id = "urn:a";
    scan.failures = {ScanFailure{"/media/1/bad.mxf", "IO error: short"}};
    reduce_job_event(state, job_event::ScanFinished{4, scan});
    const auto& job = state.jobs[0];
    EXPECT_EQ(job.status, JobStatus(job_status::Ready{}));
    EXPECT_EQ(job.scan, scan);
    ASSERT_EQ(job.gap_rows.size(), 1U);
    EXPECT_EQ(job.gap_rows[0].name, "CLIP");
    EXPECT_EQ(job.gap_rows[0].missing_count, 1U);
    EXPECT_EQ(job.gap_rows[0].total, 2U);

    // A scan that fails arrives as the same event with a text in place of the output, and the text
    // becomes the reason of the failed status.
    reduce_job_event(state, job_event::ScanFinished{4, std::string("gone")});
    EXPECT_EQ(state.jobs[0].status, JobStatus(job_status::Failed{"gone"}));
}

TEST(Reducer, AFinishedScanKeepsTheGroupingItCameWithOrGroupsTheFilesItself) {
    ScanOutput scan;
    scan.files = {video_file("CLIP", 1), audio_file("CLIP")};
    {
        // The scan job's grouping is taken as it is, its gaps included.
        AppState state = state_with_job(job_status::Analyzing{2, 2});
        auto given = std::make_shared<GroupedScan>(group_scan(scan));
        // Added by hand, because these files yield no gap of their own. The row of 1 missing out
        // of 3 can then only come from the grouping that was handed in.
        given->gaps.push_back(EssenceGap{"CLIP", {"urn:x"}, 3, 2, Resolution::UnknownRes});
        reduce_job_event(state, job_event::ScanFinished{4, scan, ScanGrouping{given}});
        // Compares pointers: the job shares the very grouping it was given, not an equal copy.
        EXPECT_EQ(state.jobs[0].grouping.grouped, given);
        EXPECT_EQ(state.jobs[0].gap_rows, (std::vector<EssenceGapRow>{{"CLIP", "UnknownRes", 1, 3}}));
    }
    {
        AppState state = state_with_job(job_status::Analyzing{2, 2});
        // No grouping comes with this event, so the reducer has to build one. It is compared by
        // value with a fresh grouping of the same files.
        reduce_job_event(state, job_event::ScanFinished{4, scan});
        ASSERT_NE(state.jobs[0].grouping.grouped, nullptr);
        EXPECT_EQ(*state.jobs[0].grouping.grouped, group_scan(scan));
        EXPECT_TRUE(state.jobs[0].gap_rows.empty());
    }
}

TEST(Reducer, AFinishedRunRemembersItsFolderAndMediaForTheCurrentProject) {
    AppState state = state_with_job(job_status::Processing{1, 1});
    state.current_project = "Show A";
    state.history = ProjectHistory{"Show A", {}};
    // The files are in unsorted order on purpose; the signature expected below lists A12 before
    // B7. Both are on track 1, so the letter A appears once.
    state.jobs[0].scan = ScanOutput{{video_file("B7", 1), video_file("A12", 1)}, {}};
    // The claim a running job holds on its folder; the finished run has to release it.
    state.run_folders_in_flight = {{4, RunFolderClaim::Kind::Process, "/media/1"}};
    RunReport report;
    report.rollback_file = "/media/1/rollback.ovik";
    report.operation = RunOperation::Move;
    // The folder to remember is the parent of the rollback file, "/media/1". The loaded history is
    // dropped because it lacks the run that has just ended.
    const auto effects = reduce_job_event(state, job_event::ProcessFinished{4, report});

    EXPECT_EQ(state.jobs[0].status, JobStatus(job_status::Done{}));
    EXPECT_EQ(state.jobs[0].report, report);
    EXPECT_FALSE(state.history.has_value());
    EXPECT_TRUE(state.run_folders_in_flight.empty());
    // The folder first: the history that the dropped one makes the window load lists its runs.
    EXPECT_EQ(effects, (std::vector<Effect>{effect::RememberRunFolder{"Show A", "/media/1"},
                                            effect::SaveMediaSignature{"Show A", "A12,B7|A"}}));
}

// The folder is remembered only if the rollback file has a parent path, and the signature only if
// the job was scanned. Of these cases, the history is dropped only where a folder is remembered
// for a chosen project. An event for a job that has been removed changes neither.
TEST(Reducer, WhatAFinishedRunRemembersDependsOnItsJobAndReport) {
    struct Case {
        const char* label;
        bool current_project;
        bool job_scanned;
        bool job_removed;
        std::filesystem::path rollback_file;
        std::vector<Effect> effects;
        bool history_kept;
    };
    const std::vector<Case> cases = {
        // No project current: the default project's name, and a history (none can be loaded for
        // it) is left alone.
        {"default project", false, true, false, "/media/1/rollback.ovik",
         {effect::RememberRunFolder{"_default", "/media/1"}, effect::SaveMediaSignature{"_default", "A12|A"}}, true},
        {"no history file: no folder, the history stays", true, true, false, "",
         {effect::SaveMediaSignature{"Show A", "A12|A"}}, true},
        {"a history file without a folder", true, true, false, "rollback.ovik",
         {effect::SaveMediaSignature{"Show A", "A12|A"}}, true},
        {"a job never scanned stores no signature", true, false, false, "/media/1/rollback.ovik",
         {effect::RememberRunFolder{"Show A", "/media/1"}}, false},
        {"a removed job remembers nothing", true, true, true, "/media/1/rollback.ovik", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AppState state = state_with_job(job_status::Processing{1, 1});
        if (c.current_project) state.current_project = "Show A";
        // Named after the project that is current in the case, so a kept history is never kept
        // merely because it belongs to another one.
        state.history = ProjectHistory{current_project_name(state), {}};
        if (c.job_scanned) state.jobs[0].scan = ScanOutput{{video_file("A12", 1)}, {}};
        // Comes after the scan was set through the job, which no longer exists from here on; the
        // event then names an unknown id.
        if (c.job_removed) state.jobs.clear();
        RunReport report;
        report.rollback_file = c.rollback_file;
        EXPECT_EQ(reduce_job_event(state, job_event::ProcessFinished{4, report}), c.effects);
        EXPECT_EQ(state.history.has_value(), c.history_kept);
    }
}

// A run that brought no file through failed, even though it was recorded: its card must not read
// Done. The first failure is the reason; the report, with every row, stays.
TEST(Reducer, ARunEndsFailedWhenNoFileCameThrough) {
    struct Case {
        const char* label;
        std::size_t succeeded;
        std::size_t failed;
        JobStatus status;
    };
    // Failed needs at least one failure and no success. With 0 and 2 the status reads the first
    // failure as path, colon and reason; with 1 and 1, or 0 and 0, it stays Done.
    const std::vector<Case> cases = {
        {"every file failed", 0, 2, job_status::Failed{"/media/1/a.mxf: File name too long"}},
        {"some failed: Done, the rows tell the rest", 1, 1, job_status::Done{}},
        {"nothing to do is no failure", 0, 0, job_status::Done{}},
        {"all came through", 2, 0, job_status::Done{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AppState state = state_with_job(job_status::Processing{1, 1});
        state.jobs[0].scan = ScanOutput{{video_file("A12", 1)}, {}};
        RunReport report;
        report.rollback_file = "/media/1/rollback.ovik";
        for (std::size_t i = 0; i < c.succeeded; ++i) report.succeeded.emplace_back("/media/1/ok.mxf", "/media/1/OK.mxf");
        // The two failures have different reasons, so a status built from the second one would be
        // noticed.
        for (std::size_t i = 0; i < c.failed; ++i) {
            report.failed.emplace_back(i == 0 ? "/media/1/a.mxf" : "/media/1/b.mxf",
                                       i == 0 ? "File name too long" : "Invalid cross-device link");
        }
        const auto effects = reduce_job_event(state, job_event::ProcessFinished{4, report});
        EXPECT_EQ(state.jobs[0].status, c.status);
        EXPECT_EQ(state.jobs[0].report, report);
        // The run was recorded all the same: its folder and media are remembered as for any run.
        EXPECT_EQ(effects.size(), 2U);
    }
}

TEST(Reducer, AFailedRunRemembersNothingAndEndsTheClaim) {
    AppState state = state_with_job(job_status::Processing{0, 0});
    // The job has a scan, so the missing signature below is due to the failed run and not to a job
    // that was never scanned.
    state.jobs[0].scan = ScanOutput{{video_file("A12", 1)}, {}};
    // Two claims of different jobs and kinds: only the one of job 4 may end with its run.
    state.run_folders_in_flight = {{4, RunFolderClaim::Kind::Process, "/media/1"},
                                   {7, RunFolderClaim::Kind::Rollback, "/media/2"}};
    const auto effects = reduce_job_event(state, job_event::ProcessFinished{4, std::string("IO error: no space")});
    EXPECT_EQ(state.jobs[0].status, JobStatus(job_status::Failed{"IO error: no space"}));
    ASSERT_EQ(state.run_folders_in_flight.size(), 1U);
    EXPECT_EQ(state.run_folders_in_flight[0].job_id, 7U);
    EXPECT_TRUE(effects.empty());
}

TEST(Reducer, NewMediaAreComparedWithTheDefaultProjectsSignatureItIsGiven) {
    // A scan whose signature is A12,B7|A,B: B7's video is on V02.
    const ScanOutput scan{{video_file("A12", 1), video_file("B7", 2)}, {}};
    struct Case {
        std::optional<std::string> stored;
        bool differs;
    };
    // The dialog opens in all three cases and only the flag in it changes. A stored "A12,B7|A"
    // lacks the letter B and differs, the full text is equal, and with nothing stored there is
    // nothing to differ from.
    for (const Case& c : {Case{"A12,B7|A", true}, Case{"A12,B7|A,B", false}, Case{std::nullopt, false}}) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        AppState state = state_with_job(job_status::Analyzing{0, 0});
        // A request for one check: the scan that answers it also clears it.
        state.check_new_media = true;
        // The names and the stored signature are handed in, so the reducer can fill the dialog
        // without reading the memory itself.
        const NewMediaLookup lookup{.project_names = {"_default", "Show A"}, .default_signature = c.stored};
        EXPECT_TRUE(reduce_job_event(state, job_event::ScanFinished{4, scan}, lookup).empty());
        ASSERT_TRUE(state.project_dialog.has_value());
        EXPECT_EQ(state.project_dialog->projects, lookup.project_names);
        EXPECT_EQ(state.project_dialog->media_differs, c.differs);
        EXPECT_FALSE(state.check_new_media);
    }
}

TEST(Reducer, RollbackResultsSetTheMessageAndDropTheCurrentProjectsHistory) {
    AppState state = state_with_job(job_status::Done{});
    state.history = ProjectHistory{"_default", {}};
    // A failed rollback leaves the status as it was and puts its text behind "Rollback failed: ".
    // The history is dropped here as well, because "_default" is the name in use while no project
    // is current.
    reduce_job_event(state, job_event::RollbackFinished{4, std::unexpected("disk full")});
    EXPECT_EQ(state.jobs[0].status, JobStatus(job_status::Done{}));
    EXPECT_EQ(state.jobs[0].message, "Rollback failed: disk full");
    EXPECT_FALSE(state.history.has_value());

    // This history belongs to a project that is not current, so the successful rollback leaves it
    // alone. The text of a success is shown as it came.
    state.history = ProjectHistory{"Other", {}};
    reduce_job_event(state, job_event::RollbackFinished{4, "Rollback complete: 2 restored, 0 failed"});
    EXPECT_EQ(state.jobs[0].status, JobStatus(job_status::RolledBack{}));
    EXPECT_EQ(state.jobs[0].message, "Rollback complete: 2 restored, 0 failed");
    EXPECT_TRUE(state.history.has_value());
}

TEST(Reducer, HistoryIsKeptOnlyForTheNamedCurrentProject) {
    AppState state;
    state.history_loading = true;
    state.current_project = "Show B";
    // A result that comes in after the user has moved on to "Show B" is thrown away, but it still
    // ends the loading state.
    reduce_job_event(state, job_event::HistoryLoaded{"Show A", {HistoryEntry{}}});
    EXPECT_FALSE(state.history.has_value());
    EXPECT_FALSE(state.history_loading);

    state.history_loading = true;
    reduce_job_event(state, job_event::HistoryLoaded{"Show B", {HistoryEntry{}}});
    ASSERT_TRUE(state.history.has_value());
    EXPECT_EQ(state.history->project, "Show B");
    EXPECT_EQ(state.history->entries.size(), 1U);

    // With no project current, even a result for "_default" is not kept.
    state.current_project.reset();
    state.history.reset();
    reduce_job_event(state, job_event::HistoryLoaded{"_default", {}});
    EXPECT_FALSE(state.history.has_value());
}

TEST(MediaSignature, SortsNamesAndVideoLetters) {
    // The names are sorted and the repeated B7 is listed once, as is the letter of track 1. A bar
    // divides names from letters.
    EXPECT_EQ(media_signature(ScanOutput{{video_file("B7", 1), video_file("A12", 1), video_file("B7", 1)}, {}}),
              "A12,B7|A");
    // Tracks 2 and 26 become B and Z. Track 0 has no letter, yet its package name is still listed.
    EXPECT_EQ(media_signature(ScanOutput{{video_file("X", 2), video_file("Y", 26), video_file("Z", 0)}, {}}),
              "X,Y,Z|B,Z");
    // Audio adds names but no letters, so the part after the bar stays empty.
    EXPECT_EQ(media_signature(ScanOutput{{audio_file("S1"), audio_file("S2")}, {}}), "S1,S2|");
    // Letters go on past Z by code point: 64 + 64 is 128, which takes two bytes in UTF-8. Stored
    // signatures are compared as text, so this encoding has to stay the same.
    EXPECT_EQ(media_signature(ScanOutput{{video_file("H", 64)}, {}}), "H|\xC2\x80");
    EXPECT_EQ(media_signature(ScanOutput{}), "|");
}

TEST(EssenceGapRows, KeepTheCountsAndTheResolutionText) {
    // Five packages, three present and two missing; the row keeps the number missing and the
    // total, 2 and 5.
    EssenceGap gap{"CLIP", {"urn:b", "urn:c"}, 5, 3, Resolution::LoRes};
    EXPECT_EQ(essence_gap_rows({gap}), (std::vector<EssenceGapRow>{{"CLIP", "LoRes", 2, 5}}));
}

}  // namespace
}  // namespace ovik
