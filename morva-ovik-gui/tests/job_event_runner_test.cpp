// The job-event runner on a real project memory: a finished run's effects are stored before the
// listeners hear of the new state, and a failed effect or read is logged, never lost.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "events/reducer.hpp"
#include "support/project_memory_test.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

using ::testing::HasSubstr;

// Applies job events to a store and then checks both sides: the state in the store and the rows in
// a real project memory. A finished run passes through apply_job_event, which changes the job,
// stores the run's effects and only then tells the subscribers. Tests swap the opener in
// EffectContext to make the memory fail or to count how often it is opened. Each check opens its
// own connection, so it sees what was really stored.
class JobEventRunner : public testing::ProjectMemoryTest {
protected:
    static MxfFile video_file(const std::string& package) {
        return testing::make_file({.path = "/media/1/" + package + ".V01.mxf", .package = package});
    }
    static AppState processing_job() {
        AppState state;
        SourceJob job;
        job.id = 4;
        job.status = job_status::Processing{1, 1};
        // B7 is listed before A12 on purpose: the stored signature is expected to name A12 first,
        // so it cannot simply follow the scan order.
        job.scan = ScanOutput{{video_file("B7"), video_file("A12")}, {}};
        state.jobs.push_back(std::move(job));
        state.current_project = "Show A";
        // The history starts out filled, because otherwise the test could not tell that a finished
        // run drops it.
        state.history = ProjectHistory{"Show A", {}};
        return state;
    }
    static job_event::ProcessFinished finished_run() {
        RunReport report;
        // The rollback file and the scanned files share the folder /media/1, which is the run
        // folder the tests look for.
        report.rollback_file = "/media/1/rollback.ovik";
        return job_event::ProcessFinished{4, report};
    }
};

TEST_F(JobEventRunner, AFinishedRunIsRememberedBeforeTheListenersAreTold) {
    AppStore store(processing_job());
    // A listener is where the window starts loading the dropped history again: the run's folder
    // must be stored by then, or the reloaded history would miss the run.
    std::optional<std::vector<std::filesystem::path>> folders_when_told;
    // The listener reads the memory during the notification itself. If it is never called, the
    // optional stays empty and the comparison below fails too, so a lost notification cannot pass
    // unnoticed.
    store.subscribe([&] {
        auto connection = memory();
        folders_when_told = list_project_folders(connection, "Show A").value();
    });
    apply_job_event(store, finished_run());

    EXPECT_EQ(store.read().jobs[0].status, JobStatus(job_status::Done{}));
    EXPECT_FALSE(store.read().history.has_value());
    EXPECT_EQ(folders_when_told, std::vector<std::filesystem::path>{"/media/1"});
    auto connection = memory();
    EXPECT_EQ(get_media_signature(connection, "Show A").value(), "A12,B7|A");
}

TEST_F(JobEventRunner, AFailedEffectIsLoggedAndTheNextOneStillRuns) {
    {
        // The inner block closes this connection before the run starts. The refusal covers one
        // table and still holds for connections opened later, so only the first of the two effects
        // fails.
        auto connection = memory();
        testing::refuse_writes_to(connection, "project_folders");
    }
    AppStore store(processing_job());
    ::testing::internal::CaptureStderr();
    apply_job_event(store, finished_run());
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_THAT(log, HasSubstr("ovik: could not remember the run folder /media/1 for the project Show A: "));
    EXPECT_THAT(log, HasSubstr("writes refused"));
    // The failed write does not hold back the state: the job is done whether or not its folder
    // could be remembered.
    EXPECT_EQ(store.read().jobs[0].status, JobStatus(job_status::Done{}));
    auto connection = memory();
    EXPECT_TRUE(list_project_folders(connection, "Show A").value().empty());
    EXPECT_EQ(get_media_signature(connection, "Show A").value(), "A12,B7|A");
}

TEST_F(JobEventRunner, AProjectMemoryThatCannotBeOpenedIsLoggedForEveryEffectAndRead) {
    // The opener returns an error instead of a connection, so every attempt to open the memory
    // ends in the same logged reason.
    const EffectContext unopenable{.open_memory = [] { return CoreResult<MemoryConnection>(std::unexpected(CoreError::io("no disk"))); }};

    ::testing::internal::CaptureStderr();
    carry_out_effects({effect::RememberRunFolder{"Show A", "/media/1"}, effect::SaveMediaSignature{"Show A", "A|"}},
                      unopenable);
    const NewMediaLookup lookup = read_new_media_lookup(unopenable);
    const std::string log = ::testing::internal::GetCapturedStderr();

    // A failed read gives the same lookup as a default one, so the caller needs no error path.
    EXPECT_EQ(lookup, NewMediaLookup{});
    // Two effects and two reads give four lines; one failed opening does not silence the next.
    for (const char* line : {"ovik: could not remember the run folder /media/1 for the project Show A: IO error: no disk\n",
                             "ovik: could not store the media signature for the project Show A: IO error: no disk\n",
                             "ovik: could not read the project names: IO error: no disk\n",
                             "ovik: could not read the default project's media signature: IO error: no disk\n"}) {
        EXPECT_THAT(log, HasSubstr(line));
    }
}

TEST_F(JobEventRunner, TheNewMediaLookupIsReadOnlyForAFinishedScanThatMayOfferTheProjectDialog) {
    // An opener that counts: the lookup costs a database open, so only when the check is pending.
    int opens = 0;
    const EffectContext counting{.open_memory = [&] {
        ++opens;
        return open_memory();
    }};
    AppState initial;
    initial.jobs.push_back(SourceJob{.id = 1});
    AppStore store(std::move(initial));
    apply_job_event(store, job_event::ScanFinished{1, ScanOutput{{video_file("A12")}, {}}}, counting);
    // The check for new media is not pending yet, so a successful scan must not open the memory.
    EXPECT_EQ(opens, 0);

    store.write()->check_new_media = true;
    // The event carries a text instead of a scan output, which marks the scan as failed. Even with
    // the check pending there is nothing to look up.
    apply_job_event(store, job_event::ScanFinished{1, std::string("gone")}, counting);
    EXPECT_EQ(opens, 0);
    apply_job_event(store, job_event::ScanFinished{1, ScanOutput{{video_file("A12")}, {}}}, counting);
    // The number of openings is left free; it only matters that the lookup took place.
    EXPECT_GT(opens, 0);
    EXPECT_TRUE(store.read().project_dialog.has_value());
}

}  // namespace
}  // namespace ovik
