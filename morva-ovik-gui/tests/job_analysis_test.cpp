// The analysis of a job through the controller on copies of the MXF fixtures: the rows and new
// names, what blocks processing, the scan's failures, codecs, badges and missing essences.

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/display_views.hpp"
#include "analysis/job_analysis.hpp"
#include "projects/project_selection.hpp"
#include "support/controller_harness.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

using testing::ControllerHarness;
using testing::MemoryDbScope;
using testing::ScratchFolder;

// Copies fixtures into a scratch folder, lets the controller scan it, and compares what
// selected_job_analysis builds from the resulting state; the tests without the fixture class feed
// hand-built values straight to analyze_job and the display functions. The order is fixed: copy
// files, scan, then analyse. The scan result is kept in the job, while the analysis is made afresh
// from state and disk on each call. That is why tests can put files at targets or change the
// status or settings after the scan and simply ask again. New names are read from a first
// analysis, so the obstacles land exactly where the plan wants to write.
const std::string dnxhd = "DNXHD_36_23976.V01.0A1B2C01.mxf";
const std::string dnxhr = "DNXHR_HQ_25.V01.0A1B2C03.mxf";
const std::string prores = "PRORES_HQ_2997NDF.V01.0A1B2C04.mxf";
const std::string pcm = "PCM24_25.A01.0A1B2C0B.mxf";
const std::string avci = "AVCI50_720_5994.V01.0A1B2C06.mxf";
const std::string noname = "NONAME_DNXHR.V01.0A1B2C0E.mxf";

class JobAnalysisFlow : public ::testing::Test {
protected:
    // Adds the folder as a job and runs its scan; the job is selected.
    JobId scan(const std::filesystem::path& folder) {
        // The new job is expected at the back of the list, so its id is taken right after adding
        // and before the run. The status check is an EXPECT because gtest's ASSERT macros cannot
        // be used in a function that returns a value.
        add_source_folder(h.controller, {folder});
        const JobId id = h.state().jobs.back().id;
        h.run_jobs();
        EXPECT_EQ(h.job(id).status, JobStatus(job_status::Ready{}));
        return id;
    }
    // A missing analysis is recorded as a failure and replaced by an empty one, so the caller goes
    // on without reading an empty optional. Call this again after every change to the disk or the
    // state; an earlier result does not follow such changes.
    JobAnalysis analysis() {
        auto result = selected_job_analysis(h.state());
        EXPECT_TRUE(result.has_value());
        return result.value_or(JobAnalysis{});
    }
    // Copies of one fixture under other media identifiers: the same package, track and new name.
    void copies_of(const std::string& fixture, const std::vector<std::string>& names) {
        // Each entry pairs the source fixture with the name of its copy, so one source can be
        // written several times into the same folder.
        std::vector<testing::FixtureCopy> renamed;
        for (const auto& name : names) renamed.emplace_back(fixture, name);
        testing::copy_fixtures(testing::core_fixtures_folder(), card, renamed);
    }
    // The pointer leads into the analysis passed in, so that object must outlive it; do not pass a
    // temporary, and look the row up again once the analysis has been reassigned. The result is
    // null when no row has the old name.
    static const RenameRowView* row_of(const JobAnalysis& analysis, const std::string& old_name) {
        for (const auto& group : analysis.groups) {
            for (const auto& row : group.rows) {
                if (row.old_name == old_name) return &row;
            }
        }
        return nullptr;
    }

    // Declaration order matters here, since members are built from top to bottom: db and card take
    // their paths from temp, and db must be in place before h loads its initial state. Destruction
    // runs the other way, so the scratch folder goes last.
    ScratchFolder temp;
    MemoryDbScope db{temp.path()};
    std::filesystem::path card = temp / "card";
    ControllerHarness h{load_initial_state(EffectContext{})};
};

TEST_F(JobAnalysisFlow, AReadyJobShowsEachPackageWithItsRowsCodecAndBadge) {
    // The files are copied in another order than the groups are expected in, so the order of the
    // result does not simply repeat this list.
    testing::copy_fixtures(testing::core_fixtures_folder(), card, {dnxhd, avci, pcm, noname});
    scan(card);
    const auto result = analysis();
    EXPECT_TRUE(result.conflicts.empty());

    struct Expected {
        std::string name;
        std::string resolution;
        std::string badge;
        std::optional<std::string> codec;
        std::string track;
        std::string old_name;
    };
    // Groups are compared by index, which makes their order by name part of the expectation. The
    // audio-only package has neither a codec nor a known resolution.
    const std::vector<Expected> expected = {
        {"AVCI50_720_5994", "HiRes", "hires", "AVC", "V01", avci},
        {"DNXHD_36_23976", "LoRes", "lores", "DNx", "V01", dnxhd},
        {"PCM24_25", "UnknownRes", "unknown", std::nullopt, "A01", pcm},
    };
    // This must stop the test on a mismatch, because the loop below indexes both lists with the
    // same counter.
    ASSERT_EQ(result.groups.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const auto& group = result.groups[i];
        EXPECT_EQ(group.name, expected[i].name);
        EXPECT_EQ(group.resolution, expected[i].resolution);
        EXPECT_EQ(group.badge_class, expected[i].badge);
        EXPECT_EQ(group.codec.has_value(), expected[i].codec.has_value());
        // Only the start of the codec text is pinned. The line above has already reported a codec
        // present on just one side, so this guard merely avoids reading an empty optional.
        if (group.codec && expected[i].codec) {
            EXPECT_TRUE(group.codec->starts_with(*expected[i].codec)) << *group.codec;
        }
        EXPECT_FALSE(group.essence_warning.has_value());
        ASSERT_EQ(group.rows.size(), 1U);
        EXPECT_EQ(group.rows[0].track, expected[i].track);
        EXPECT_EQ(group.rows[0].old_name, expected[i].old_name);
        EXPECT_TRUE(group.rows[0].new_name.starts_with(expected[i].name)) << group.rows[0].new_name;
        EXPECT_TRUE(group.rows[0].new_name.ends_with(".mxf"));
        EXPECT_FALSE(group.rows[0].conflict);
    }
    // The file without a package name is only a failure: no group, no row.
    ASSERT_EQ(result.failures.size(), 1U);
    // A failure is one line of text: the full path, a colon and the reason.
    EXPECT_EQ(result.failures[0], (card / noname).string() + ": Missing required metadata field: PackageName");
}

TEST_F(JobAnalysisFlow, TargetsThatAreTakenOrPlannedTwiceAreFlaggedWhileTheJobIsReady) {
    // Three copies of one file: the same package and track, so the same new name three times.
    const std::vector<std::string> copies = {"DNXHR_HQ_25.V01.0000A001.mxf", "DNXHR_HQ_25.V01.0000A002.mxf",
                                             "DNXHR_HQ_25.V01.0000A003.mxf"};
    copies_of(dnxhr, copies);
    testing::copy_fixtures(testing::core_fixtures_folder(), card, {prores});
    scan(card);
    auto result = analysis();
    // In-place naming puts the target beside the source, so the full target is the card folder
    // plus the new name. Taking the name from the row keeps the test free of the naming pattern.
    const auto shared_target = card / row_of(result, copies[0])->new_name;
    const auto prores_target = card / row_of(result, prores)->new_name;
    // All three copies are flagged, including the one planned first, since none of them can be
    // singled out as the rightful owner of the name.
    for (const auto& name : copies) EXPECT_TRUE(row_of(result, name)->conflict) << name;
    EXPECT_FALSE(row_of(result, prores)->conflict);
    // The list counts differently from the rows: the first file to claim a target adds nothing and
    // each later one adds a message, so three copies give two equal lines.
    EXPECT_EQ(result.conflicts, (std::vector<std::string>{"duplicate target: " + shared_target.string(),
                                                          "duplicate target: " + shared_target.string()}));

    // The job is not scanned again. The new file therefore stays out of the rows and is noticed
    // only when the targets are looked up on disk.
    testing::write_file(prores_target, "someone else's file");
    result = analysis();
    EXPECT_TRUE(row_of(result, prores)->conflict);
    // The message is searched for instead of comparing the whole list, because the copies still
    // share one target and their messages belong in the list too.
    EXPECT_NE(std::find(result.conflicts.begin(), result.conflicts.end(), "target exists: " + prores_target.string()),
              result.conflicts.end());

    // The same job in another status is analysed without looking at the targets.
    h.store.write()->jobs.back().status = job_status::Done{};
    result = analysis();
    // The occupied target and the three equal names are all still there; the changed status alone
    // empties the list and clears the flags.
    EXPECT_TRUE(result.conflicts.empty());
    for (const auto& group : result.groups) {
        for (const auto& row : group.rows) EXPECT_FALSE(row.conflict) << row.old_name;
    }
}

TEST_F(JobAnalysisFlow, ALinkAtATargetIsAConflictOnlyWhenItLeadsSomewhere) {
    testing::copy_fixtures(testing::core_fixtures_folder(), card, {dnxhr, prores});
    scan(card);
    auto result = analysis();
    const auto dnxhr_target = card / row_of(result, dnxhr)->new_name;
    const auto prores_target = card / row_of(result, prores)->new_name;
    // This file gives the first link something to lead to. Nothing is ever written at nowhere.mxf,
    // so the second link dangles.
    testing::write_file(temp / "elsewhere.mxf", "x");
    std::filesystem::create_symlink(temp / "elsewhere.mxf", dnxhr_target);
    std::filesystem::create_symlink(temp / "nowhere.mxf", prores_target);
    result = analysis();
    EXPECT_TRUE(row_of(result, dnxhr)->conflict);
    // A link that leads nowhere has no metadata to read: no flag on the row, though the plan check,
    // which would not write over it, still lists it.
    EXPECT_FALSE(row_of(result, prores)->conflict);
    // One message per link, although just one of the two rows is flagged: a dangling link still
    // occupies its name in the folder.
    EXPECT_EQ(result.conflicts.size(), 2U);
}

TEST_F(JobAnalysisFlow, AFileThatAlreadyHasItsNewNameIsNoConflict) {
    testing::copy_fixtures(testing::core_fixtures_folder(), card, {prores});
    scan(card);
    // The name is copied out before the temporary analysis is destroyed. The at() calls throw if a
    // group or row is missing, where plain indexing would be undefined behaviour.
    const auto new_name = analysis().groups.at(0).rows.at(0).new_name;
    std::filesystem::rename(card / prores, card / new_name);
    // The first scan still lists the file under its old path, so the rename is seen only through a
    // new scan.
    scan(card);
    const auto result = analysis();
    ASSERT_EQ(result.groups.at(0).rows.size(), 1U);
    EXPECT_EQ(result.groups[0].rows[0].new_name, new_name);
    // The target does exist on disk, but it is the source file itself, and that must not count as
    // taken.
    EXPECT_FALSE(result.groups[0].rows[0].conflict);
    EXPECT_TRUE(result.conflicts.empty());
}

TEST_F(JobAnalysisFlow, APlanThatCannotBeMadeShowsItsErrorAndNoGroups) {
    testing::copy_fixtures(testing::core_fixtures_folder(), card, {dnxhd, noname});
    scan(card);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; one with a
        // capture would not convert.
        void (*edit)(WorkingSettings&);
        std::string conflict;
    };
    // Both edits leave settings that can be stored without complaint and are refused only when the
    // plan is made. The unknown slash mode keeps its text, which comes back in the message.
    const std::vector<Case> cases = {
        {"no destination", [](WorkingSettings& s) { s.in_place = false; },
         "Invalid naming pattern: Destination required unless in-place"},
        {"unknown slash mode", [](WorkingSettings& s) { s.slash_mode = slash_mode_from_text("middle"); },
         "Invalid naming pattern: Invalid slash_mode: middle (expected combine, left, or right)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This is a copy, not a reference, so it survives the edit and can be put back at the end
        // of the round. Without that, the second case would still have in_place off and could fail
        // for the first case's reason.
        const auto saved = h.state().settings;
        c.edit(h.store.write()->settings);
        const auto result = analysis();
        // The scan did read one good file, yet no part of a plan is shown when the plan as a whole
        // fails; its error stands alone in the conflicts.
        EXPECT_TRUE(result.groups.empty());
        EXPECT_EQ(result.conflicts, std::vector<std::string>{c.conflict});
        EXPECT_EQ(result.failures.size(), 1U);  // still listed
        h.store.write()->settings = saved;
    }
}

TEST(JobAnalysis, AnEmptyScanNeedsNoDestination) {
    WorkingSettings settings;
    settings.in_place = false;
    // The same settings give the destination error above as soon as there is a file to plan. With
    // no files the result equals a default analysis, so an empty card shows no complaint.
    EXPECT_EQ(analyze_job(ScanOutput{}, settings, {}, true), JobAnalysis{});
}

TEST(JobAnalysis, AFolderThatCouldNotBeScannedIsListedWithItsPath) {
    ScanOutput scan;
    // The failure concerns a folder here instead of a file, and it is joined with its reason in
    // the same way.
    scan.failures.push_back(ScanFailure{"/media/card", "Failed to scan: Permission denied"});
    EXPECT_EQ(analyze_job(scan, WorkingSettings{}, {}, false).failures,
              std::vector<std::string>{"/media/card: Failed to scan: Permission denied"});
}

MxfFile record(std::string path, std::string package, TrackKind kind, std::optional<std::string> codec,
               std::vector<std::string> references = {}, std::optional<std::string> essence = std::nullopt) {
    // No track number is passed on, so a test that needs a second track of one kind must set it on
    // the finished record.
    return testing::make_file({.path = std::move(path),
                               .package = std::move(package),
                               .kind = kind,
                               .codec = std::move(codec),
                               .references = std::move(references),
                               .essence = std::move(essence)});
}

TEST(JobAnalysis, TheCodecIsTheFirstVideoFilesEvenWhenALaterOneHasOne) {
    ScanOutput scan;
    scan.files = {record("/m/P.A01.a.mxf", "P", TrackKind::Audio, "PCM"),
                  record("/m/P.V01.b.mxf", "P", TrackKind::Video, std::nullopt),
                  record("/m/P.V02.c.mxf", "P", TrackKind::Video, "DNxHD"),
                  record("/m/Q.A01.d.mxf", "Q", TrackKind::Audio, "PCM")};
    // Sets the second video track apart from the first, which has the number make_file gave it.
    scan.files[2].track.number = 2;
    const auto result = analyze_job(scan, WorkingSettings{}, {}, false);
    ASSERT_EQ(result.groups.size(), 2U);
    // Package P is searched in track order: A01 is audio and is passed over, V01 is the first
    // video file and has no codec, and the search ends there. The codec of V02 is not used as a
    // substitute.
    EXPECT_EQ(result.groups[0].codec, std::nullopt);
    EXPECT_EQ(result.groups[1].codec, std::nullopt);  // audio only
    EXPECT_EQ(result.groups[0].rows.size(), 3U);
}

TEST(JobAnalysis, EachResolutionOfAPackageGetsItsOwnEssenceWarning) {
    // Every HiRes file below carries this same list. The references are counted once per group, so
    // three files naming five essences still make five, not fifteen.
    const std::vector<std::string> refs = {"e1", "e2", "e3", "e4", "e5"};
    ScanOutput scan;
    // Folder names give the resolution class: HiRes under "hires", LoRes under "proxy".
    scan.files = {record("/m/hires/P.V01.a.mxf", "P", TrackKind::Video, "ProRes", refs, "e1"),
                  record("/m/hires/P.A01.b.mxf", "P", TrackKind::Audio, "PCM", refs, "e2"),
                  record("/m/hires/P.A02.c.mxf", "P", TrackKind::Audio, "PCM", refs, "e3"),
                  record("/m/proxy/P.V01.d.mxf", "P", TrackKind::Video, "H.264", {"p1", "p2"}, "p1")};
    scan.files[2].track.number = 2;
    const auto result = analyze_job(scan, WorkingSettings{}, {}, false);
    ASSERT_EQ(result.groups.size(), 2U);
    // The groups are told apart by resolution, so this test does not depend on their order.
    for (const auto& group : result.groups) {
        SCOPED_TRACE(group.resolution);
        if (group.resolution == "HiRes") {
            // The three files hold e1, e2 and e3 of the five referenced essences, which leaves e4
            // and e5: 5 - 3 = 2. Counted across both resolutions it would be 7 references with 4
            // present, and the warning would wrongly say 3 of 7.
            EXPECT_EQ(group.essence_warning, "2 of 5 essences missing");
        } else {
            // The proxy file refers to p1 and p2 and holds p1 itself, so one is missing.
            EXPECT_EQ(group.essence_warning, "1 of 2 essences missing");
        }
    }
}

TEST_F(JobAnalysisFlow, AnAvidClipWithAMissingTrackFileWarnsOfItsMissingEssence) {
    const auto samples = testing::shared_samples_folder() / "avid-style";
    // copy_file does not create the folder it copies into, so the card must exist first.
    std::filesystem::create_directories(card);
    // A directory iterator gives its entries in no particular order, so the group order checked
    // below has to come from the analysis.
    for (const auto& entry : std::filesystem::directory_iterator(samples)) {
        if (entry.path().extension() == ".mxf") std::filesystem::copy_file(entry.path(), card / entry.path().filename());
    }
    scan(card);
    const auto result = analysis();
    EXPECT_TRUE(result.failures.empty());
    ASSERT_EQ(result.groups.size(), 2U);
    EXPECT_EQ(result.groups[0].name, "A001C005_230415_R1AB / A001");
    // Two rows are present and one essence has no file: 2 + 1 = 3.
    EXPECT_EQ(result.groups[0].essence_warning, "1 of 3 essences missing");
    EXPECT_EQ(result.groups[0].rows.size(), 2U);
    EXPECT_EQ(result.groups[1].name, "DV_Tape_042_Wedding / TAPE 042");
    EXPECT_EQ(result.groups[1].essence_warning, std::nullopt);
    EXPECT_EQ(result.groups[1].rows.size(), 3U);
}

TEST(JobCards, CountsStatusSelectionAndRemoveButton) {
    SourceJob one;
    one.id = 4;
    one.folders = {"/media/CARD_A"};
    one.status = job_status::Ready{};
    one.scan = ScanOutput{};
    // Twelve default records are enough, since the card shows their count and nothing from inside
    // them.
    one.scan->files.resize(12);
    SourceJob three;
    three.id = 5;
    three.folders = {"/media/B1", "/media/B2", "/media/B3"};
    three.status = job_status::Analyzing{1, 3};
    SourceJob processing;
    processing.id = 6;
    // This job has neither folders nor a scan, which exercises the fallback title and the zero
    // count.
    processing.status = job_status::Processing{0, 2};

    // The selection is matched by job id, not by position: 5 picks the second card.
    const auto cards = job_card_views({one, three, processing}, JobId{5});
    // The title is the last part of the first folder, or "Job" when there is none. The number of
    // folders is added for the job with three and left out for the job with one. The last flag is
    // the remove button, which is withheld while a job is processing.
    const std::vector<JobCardView> expected = {
        {"CARD_A", "12 files", "ready", "Ready", 4, false, true},
        {"B1", "0 files \u00b7 3 folders", "analyzing", "Analyzing 1/3", 5, true, true},
        {"Job", "0 files", "processing", "Processing 0/2", 6, false, false},
    };
    EXPECT_EQ(cards, expected);
    EXPECT_FALSE(job_card_views({one}, std::nullopt).at(0).selected);
}

TEST(DisplayStrings, PathsBecomeTextWithInvalidBytesReplaced) {
    // The byte 0xff never occurs in valid UTF-8, so it becomes the replacement character U+FFFD
    // and the rest of the path stays as it is.
    EXPECT_EQ(folder_display_strings({"/m/a", "/m/b\xff"}), (std::vector<std::string>{"/m/a", "/m/b\uFFFD"}));
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Pairs show file names without folders, and the root path has no file name, hence the empty
    // string. A hex escape takes in all hex digits that follow it, so the character after \xfe
    // must not be one; the dot ends it here.
    EXPECT_EQ(path_pair_strings({{"/m/old.mxf", "/d/new.mxf"}, {"/", "/d/x\xfe.mxf"}}),
              (Pairs{{"old.mxf", "new.mxf"}, {"", "x\uFFFD.mxf"}}));
    // Unlike the pairs above, a failure keeps its full path, and its message is passed through
    // unchanged.
    EXPECT_EQ(display_strings({{"/m/a\xff.mxf", "File exists"}}), (Pairs{{"/m/a\uFFFD.mxf", "File exists"}}));
}

}  // namespace
}  // namespace ovik
