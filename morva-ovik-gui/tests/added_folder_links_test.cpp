// Folders added through links, driven through the controller: on a shared disk a neighbour who may
// write the shared folder replaces the card folder with a link to the user's private folder, or
// offers a link as the destination. A job through another user's link fails at once with the
// refusal, scans nothing and reads no history, and a destination through one is not set; no clip
// moves either way. The user's own link is followed once: the job and the Dest button keep the
// real folder, and a link changed afterwards changes nothing.
//
//   shared/          0777: anyone may make links here
//   private/         the user's private clips, with a history of an earlier run in place
//   card/            the card's clips
//
// Links of another user's are made by root (lchown), so those tests skip elsewhere.

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "posix/folder_walk.hpp"
#include "projects/project_selection.hpp"
#include "state/provide_app_state.hpp"
#include "support/controller_harness.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ControllerHarness;
using testing::MemoryDbScope;
using testing::ScratchFolder;

constexpr uid_t nobody = 65534;

// In the order file_names lists them.
const std::vector<std::string> card_files = {"DNXHD_36_23976.V01.0A1B2C01.mxf", "PCM24_25.A01.0A1B2C0B.mxf",
                                             "PRORES_HQ_2997NDF.V01.0A1B2C04.mxf"};

bool can_make_others_links() { return ::geteuid() == 0; }

void make_link(const fs::path& at, const fs::path& target, uid_t owner = ::geteuid()) {
    fs::create_directory_symlink(target, at);
    if (owner != ::geteuid()) {
        ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0) << at;
    }
}

std::string refusal(const fs::path& link, const fs::path& added) {
    return "IO error: " + link.string() + " is a link made by nobody (uid 65534) to another folder" +
           (link == added ? "" : ", on the way to " + added.string()) +
           ": Ovik never follows another user's link to a folder; add the folder where it really is";
}

class AddedFolderLinks : public ::testing::Test {
protected:
    AddedFolderLinks() {
        ::chmod(shared.c_str(), 0777);
        testing::copy_fixtures(testing::core_fixtures_folder(), card, card_files);
        testing::copy_fixtures(testing::core_fixtures_folder(), private_folder, card_files);
        // A run in place on the private folder leaves its history there: a job that read it would
        // wait for the rollback dialog.
        ControllerHarness earlier(load_initial_state(EffectContext{}));
        add_source_folder(earlier.controller, {private_folder});
        earlier.run_jobs();
        on_process(earlier.controller);
        earlier.run_jobs();
        private_names = testing::file_names(private_folder);
    }

    // The job's clips, scanned and moved into the destination that is set, when Process can start.
    static void scan_and_move(ControllerHarness& h, JobId id) {
        h.run_jobs();
        ASSERT_EQ(h.job(id).status, JobStatus(job_status::Ready{}));
        on_process(h.controller);
        h.run_jobs();
    }
    void expect_private_untouched() const { EXPECT_EQ(testing::file_names(private_folder), private_names); }

    ScratchFolder temp;
    MemoryDbScope db{temp.path()};
    fs::path shared = temp / "shared";
    fs::path private_folder = temp / "private";
    fs::path card = temp / "card";
    std::vector<std::string> private_names;
};

TEST_F(AddedFolderLinks, AJobThroughAnotherUsersLinkFailsWithTheRefusalScansNothingAndMovesNothing) {
    if (!can_make_others_links()) GTEST_SKIP() << "a link of another user's needs root to make";
    fs::create_directories(shared);
    make_link(shared / "card", private_folder, nobody);  // the card folder, replaced
    make_link(shared / "above", temp.path(), nobody);     // a folder above the one added
    struct Case {
        const char* why;
        std::vector<fs::path> added;
        std::string text;
    };
    const Case cases[] = {
        {"the job folder is the neighbour's link", {shared / "card"}, refusal(shared / "card", shared / "card")},
        {"the neighbour's link in the middle of the path", {shared / "above" / "private"},
         refusal(shared / "above", shared / "above" / "private")},
        {"one folder of two refuses the whole job", {card, shared / "card"}, refusal(shared / "card", shared / "card")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ControllerHarness h(load_initial_state(EffectContext{}));
        set_in_place(h.controller, false);
        set_operation(h.controller, RunOperation::Move);
        set_destination(h.store, temp.path());
        add_source_folder(h.controller, c.added);
        ASSERT_EQ(h.state().jobs.size(), 1U);
        const SourceJob& job = h.job(0);
        EXPECT_EQ(job.status, JobStatus(job_status::Failed{c.text}));
        EXPECT_EQ(job.folders, c.added);  // as the user gave them, for the card to name
        EXPECT_EQ(h.state().selected_job, 0U);
        EXPECT_EQ(h.runner.pending(), 0U) << "no scan";
        EXPECT_FALSE(h.state().rollback_dialog.has_value()) << "no history read";
        on_process(h.controller);
        h.run_jobs();
        EXPECT_EQ(h.job(0).status, JobStatus(job_status::Failed{c.text}));
        expect_private_untouched();
        EXPECT_EQ(testing::file_names(card), card_files);
    }
}

TEST_F(AddedFolderLinks, ADestinationThroughAnotherUsersLinkIsNotSetAndTheRefusalStandsUntilOneIs) {
    if (!can_make_others_links()) GTEST_SKIP() << "a link of another user's needs root to make";
    fs::create_directories(shared);
    const fs::path out = temp / "out", other_out = temp / "other-out";
    fs::create_directories(out);
    fs::create_directories(other_out);
    make_link(shared / "dest", private_folder, nobody);  // the user's clips would go into a folder of theirs
    make_link(shared / "mine", other_out);
    ControllerHarness h(load_initial_state(EffectContext{}));
    set_in_place(h.controller, false);
    set_operation(h.controller, RunOperation::Move);

    // Chosen first: no destination, so Process cannot start.
    set_destination(h.store, shared / "dest");
    EXPECT_EQ(h.state().settings.destination, std::nullopt);
    EXPECT_EQ(h.state().settings.destination_identity, std::nullopt);
    EXPECT_EQ(h.state().destination_refusal, refusal(shared / "dest", shared / "dest"));
    add_source_folder(h.controller, {card});
    scan_and_move(h, 0);
    EXPECT_EQ(h.job(0).status, JobStatus(job_status::Ready{})) << "Process had no destination";
    EXPECT_EQ(testing::file_names(card), card_files);

    // Chosen after another: that one stays, and the run moves the clips there.
    set_destination(h.store, out);
    EXPECT_EQ(h.state().destination_refusal, std::nullopt);
    set_destination(h.store, shared / "dest");
    EXPECT_EQ(h.state().settings.destination, out);
    EXPECT_EQ(h.state().destination_refusal, refusal(shared / "dest", shared / "dest"));
    on_process(h.controller);
    h.run_jobs();
    ASSERT_EQ(h.job(0).status, JobStatus(job_status::Done{}));
    EXPECT_EQ(h.job(0).report->succeeded.size(), 3U);
    EXPECT_EQ(h.job(0).report->rollback_file, out / "rollback.ovik");
    expect_private_untouched();

    // The user's own link is accepted, as the folder it leads to, and the refusal goes.
    set_destination(h.store, shared / "mine");
    EXPECT_EQ(h.state().settings.destination, other_out);
    EXPECT_EQ(h.state().destination_refusal, std::nullopt);
}

TEST_F(AddedFolderLinks, TheUsersOwnLinkIsFollowedOnceAndTheRealFolderIsWhatTheJobAndTheDestinationKeep) {
    fs::create_directories(shared);
    const fs::path out = temp / "out";
    fs::create_directories(out);
    make_link(shared / "card", card);
    make_link(shared / "dest", out);
    ControllerHarness h(load_initial_state(EffectContext{}));
    set_in_place(h.controller, false);
    set_operation(h.controller, RunOperation::Move);
    set_destination(h.store, shared / "dest");
    EXPECT_EQ(h.state().settings.destination, out);
    EXPECT_EQ(h.state().settings.destination_identity, hold_folder(out)->folder_identity());
    add_source_folder(h.controller, {shared / "card"});
    EXPECT_EQ(h.job(0).folders, std::vector<fs::path>{card});
    EXPECT_EQ(h.job(0).folder_identities,
              std::vector<std::optional<FolderIdentity>>{hold_folder(card)->folder_identity()});

    // The links now lead to the private folder: the job and the destination are where they were.
    fs::remove(shared / "card");
    fs::remove(shared / "dest");
    make_link(shared / "card", private_folder);
    make_link(shared / "dest", private_folder);
    scan_and_move(h, 0);
    ASSERT_EQ(h.job(0).status, JobStatus(job_status::Done{}));
    EXPECT_EQ(h.job(0).report->succeeded.size(), 3U);
    EXPECT_EQ(h.job(0).report->succeeded.front().first.parent_path(), card);
    EXPECT_EQ(h.job(0).report->rollback_file, out / "rollback.ovik");
    EXPECT_EQ(testing::file_names(card), std::vector<std::string>{});
    expect_private_untouched();
}

TEST_F(AddedFolderLinks, AJobFolderSwappedForALinkSinceItWasAddedIsNeitherScannedNorRun) {
    // Whoever made the link: the folder is no longer the one added. The link leads to other clips of
    // the user's under the card's names, which a run would find where it planned them.
    const fs::path other = temp / "other";
    testing::copy_fixtures(testing::core_fixtures_folder(), other, card_files);
    struct Case {
        const char* why;
        bool scanned_first;
    };
    const Case cases[] = {{"swapped before the scan", false}, {"swapped after the scan, before Process", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const fs::path added = temp / (c.scanned_first ? "card-scanned" : "card-fresh");
        testing::copy_fixtures(testing::core_fixtures_folder(), added, card_files);
        ControllerHarness h(load_initial_state(EffectContext{}));
        add_source_folder(h.controller, {added});
        if (c.scanned_first) h.run_jobs();
        fs::rename(added, added.string() + "-before");
        make_link(added, other);
        const std::string swapped = "IO error: " + added.string() +
                                    " is no longer the folder it was when it was added (it was moved, replaced or "
                                    "swapped for a link); add it again to work on it";
        if (!c.scanned_first) {
            h.run_jobs();
            ASSERT_EQ(h.job(0).status, JobStatus(job_status::Ready{}));
            EXPECT_TRUE(h.job(0).scan->files.empty());
            const std::vector<ScanFailure> failures{{added, "Failed to scan: " + swapped}};
            EXPECT_EQ(h.job(0).scan->failures, failures);
        } else {
            ASSERT_EQ(h.job(0).scan->files.size(), 3U);
            on_process(h.controller);
            h.run_jobs();
            ASSERT_TRUE(status_is<job_status::Failed>(h.job(0).status));
            EXPECT_THAT(std::get<job_status::Failed>(h.job(0).status).reason, HasSubstr(swapped));
        }
        EXPECT_EQ(testing::file_names(other), card_files);
    }
}

}  // namespace
}  // namespace ovik
