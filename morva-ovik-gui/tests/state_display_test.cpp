/*
 * Checks the short texts shown for a job's status, its folders and its project, and the copying
 * between a project's stored row and the working settings. The display tests pass plain values in
 * and compare the text that comes back, so they need no store or database. Job titles and last
 * path components are held to the same treatment of trailing separators and unreadable bytes, but
 * a root gives "Job" as a title and an empty component.
 */
#include <gtest/gtest.h>

#include "state/display.hpp"
#include "state/working_settings.hpp"

namespace ovik {
namespace {

TEST(JobStatusBadge, GivesEachStatusItsClassAndLabel) {
    struct Case {
        JobStatus status;
        StatusBadge badge;
    };
    // A class may serve two statuses: a found rollback file shares "analyzing" with a running scan
    // and differs by label. Counts are printed as they are, even 0/0.
    const Case cases[] = {
        {job_status::Analyzing{3, 10}, {"analyzing", "Analyzing 3/10"}},
        {job_status::Ready{}, {"ready", "Ready"}},
        {job_status::Processing{0, 0}, {"processing", "Processing 0/0"}},
        {job_status::Done{}, {"done", "Done"}},
        {job_status::RolledBack{}, {"rolledback", "Rolled back"}},
        {job_status::RollbackFileFound{}, {"analyzing", "Rollback file found"}},
        {job_status::Failed{"disk full"}, {"failed", "Failed"}},
    };
    for (const auto& c : cases) EXPECT_EQ(job_status_badge(c.status), c.badge) << c.badge.label;
}

TEST(JobTitle, IsTheFirstFolderLastComponentOrJob) {
    EXPECT_EQ(job_title({"/media/MediaFiles/MXF/1", "/other"}), "1");
    EXPECT_EQ(job_title({"/media/card/"}), "card");
    EXPECT_EQ(job_title({"/"}), "Job");
    EXPECT_EQ(job_title({}), "Job");
    // The byte 0xFF is not valid UTF-8, so it is shown as U+FFFD, whose bytes are EF BF BD.
    EXPECT_EQ(job_title({std::filesystem::path("/media/bad\xff")}), "bad\xEF\xBF\xBD");
}

TEST(LastComponentText, IgnoresTrailingSeparatorsAndNamesNothingForARoot) {
    struct Case {
        std::filesystem::path path;
        std::string name;
    };
    // A final "." or ".." names nothing; it does not fall back to the folder before it.
    const Case cases[] = {
        {"/media/A001", "A001"},
        {"/media/A001/", "A001"},
        {"/media/A001//", "A001"},  // more than one trailing separator
        {"A001/", "A001"},          // relative, one component
        {"clip.mxf", "clip.mxf"},
        {"/", ""},
        {"//", ""},
        {"", ""},
        {"/media/.", ""},
        {"/media/..", ""},
        {std::filesystem::path("/m/bad\xff.mxf"), "bad\xEF\xBF\xBD.mxf"},
    };
    for (const auto& c : cases) EXPECT_EQ(last_component_text(c.path), c.name) << c.path;
    EXPECT_EQ(job_title({"/media/A001//"}), "A001");
    EXPECT_EQ(job_title({"//"}), "Job");
}

TEST(ProjectDisplayName, NamesTheDefaultProjectDefault) {
    EXPECT_EQ(project_display_name(std::nullopt), "Default");
    EXPECT_EQ(project_display_name("_default"), "Default");
    EXPECT_EQ(project_display_name("Show A"), "Show A");
    // The match is exact: another case is an ordinary project name, and an empty name stays empty.
    EXPECT_EQ(project_display_name("_Default"), "_Default");
    EXPECT_EQ(project_display_name(""), "");
}

TEST(WorkingSettings, StoredFieldsRoundTripAndTheDestinationStays) {
    ProjectSettings row;
    row.mode = NamingMode::Variables;
    row.pattern = "{prefix}_{track}";
    row.prefix = "SHOW";
    row.res_marker = false;
    row.in_place = false;
    row.operation = RunOperation::Move;
    row.slash_mode = SlashMode::Left;
    row.slash_separator = "+";
    row.convention = NameConvention{'_', {Segment::Project, Segment::Camera}};
    row.slash_remembered = true;
    row.audio_labels = {{"A", {{"A01", "Boom"}}}};
    row.use_audio_labels = true;
    row.audio_camera_keys = {{"CAM A", "A"}};

    WorkingSettings settings;
    // Set before the copy, because the stored row has no destination and the copy must leave this
    // one alone.
    settings.destination = "/out";
    copy_stored_settings(settings, row);
    EXPECT_EQ(to_project_settings(settings), row);
    EXPECT_EQ(settings.destination, std::filesystem::path("/out"));
    // Untouched working settings must equal the default row, so the two sets of defaults have to
    // change together.
    EXPECT_EQ(to_project_settings(WorkingSettings{}), default_project_settings());
}

}  // namespace
}  // namespace ovik
