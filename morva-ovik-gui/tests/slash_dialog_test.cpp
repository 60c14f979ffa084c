// The "/" dialog on scans of package names that hold "/": the names it asks about, the previews of
// its options, its three buttons, and the decisions reaching the names of the plan and of a run.

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/job_analysis.hpp"
#include "memory/mod.hpp"
#include "projects/project_selection.hpp"
#include "slash/slash_actions.hpp"
#include "slash/slash_dialog.hpp"
#include "support/controller_harness.hpp"
#include "support/gui_fixtures.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

using testing::ControllerHarness;
using testing::MemoryDbScope;
using testing::ScratchFolder;

// The first two files share the package "DAY1/CLIP_A" and the third belongs to "DAY2/CLIP_B". File
// names have "_" where the package has "/", so the questions can only come from the scanned
// metadata.
const std::string a_video = "DAY1_CLIP_A.V01.0B1C2D01.mxf";
const std::string a_audio = "DAY1_CLIP_A.A01.0B1C2D02.mxf";
const std::string b_video = "DAY2_CLIP_B.V01.0B1C2D03.mxf";
const std::string plain = "SHOW_CAMA_230415_1010.V01.0B1C2D04.mxf";
using Pair = SlashHandling;

// Gives each test one job whose scan has finished, holding two packages with "/" and one without;
// the dialog itself stays closed until a test calls open_dialog().
class SlashDialogFlow : public ::testing::Test {
protected:
    SlashDialogFlow() {
        testing::copy_fixtures(testing::gui_fixtures_folder(), card, {a_video, a_audio, b_video, plain});
        add_source_folder(h.controller, {card});
        // The added job is the last in the list. run_jobs() must follow, because open_dialog()
        // dereferences the job's scan without a check.
        id = h.state().jobs.back().id;
        h.run_jobs();
    }
    // What the after-scan step does for a scan whose names hold "/".
    void open_dialog() {
        auto state = h.store.write();
        const auto& scan = *find_job(*state, id)->scan;
        // With std::nullopt as the last argument the dialog opens on the project's own handling,
        // here Combine with " - ".
        state->slash_dialog = next_slash_dialog(id, scan, state->settings, names_with_slash(scan.files), std::nullopt);
    }
    // Gives an empty string when the selected job's analysis has no row for the file, so a
    // starts_with check on the result then fails.
    std::string new_name_of(const std::string& old_name) { return testing::proposed_name(h.state(), old_name); }
    // Throws once the job is removed, as job() does, so tests read the choices before
    // on_remove_job().
    const SlashChoices& choices() { return h.job(id).slash_choices; }

    // Declaration order matters: the folder must exist before OVIK_MEMORY_DB points into it, and
    // the variable must be set before load_initial_state() runs for the harness.
    ScratchFolder temp;
    MemoryDbScope db{temp.path()};
    std::filesystem::path card = temp / "card";
    ControllerHarness h{load_initial_state(EffectContext{})};
    JobId id = 0;
};

TEST_F(SlashDialogFlow, TheDialogAsksAboutEachNameWithSlashOnceWithWholeFileNamesAsPreviews) {
    const auto& scan = *h.job(id).scan;
    // Three files carry a "/" name but two names come back, since the picture and sound of one
    // clip share a package.
    EXPECT_EQ(names_with_slash(scan.files), (std::vector<std::string>{"DAY1/CLIP_A", "DAY2/CLIP_B"}));
    open_dialog();
    const auto& dialog = *h.state().slash_dialog;
    EXPECT_EQ(dialog.name, "DAY1/CLIP_A");
    EXPECT_EQ(dialog.remaining, std::vector<std::string>{"DAY2/CLIP_B"});
    EXPECT_EQ(dialog.choice, SlashMode::Combine);
    EXPECT_EQ(dialog.separator, " - ");
    EXPECT_EQ(dialog.job_id, id);
    // The previews name the package's first file, whole: track label and suffix included.
    // The previews name the package's first file (the A01 file comes first in the scan), whole.
    EXPECT_EQ(dialog.preview_left, "DAY1_Lo_A01.mxf");
    // One file serves all three previews, so they differ just in the part before "_Lo_A01.mxf":
    // "DAY1", "CLIP_A" or "DAY1 - CLIP_A".
    EXPECT_EQ(dialog.preview_right, "CLIP_A_Lo_A01.mxf");
    EXPECT_EQ(dialog.preview_combine, "DAY1 - CLIP_A_Lo_A01.mxf");

    // Picking an option changes only the choice; the previews stay.
    h.store.write()->slash_dialog->choice = SlashMode::Right;
    EXPECT_EQ(h.state().slash_dialog->preview_left, "DAY1_Lo_A01.mxf");
}

TEST_F(SlashDialogFlow, OkWalksTheNamesOneByOneAndTheChoicesReachTheRun) {
    open_dialog();
    h.store.write()->slash_dialog->choice = SlashMode::Left;  // the "Take Left" option
    // Copied before the choice is applied, because applying it replaces the dialog with the one
    // for the next name.
    const auto previews = *h.state().slash_dialog;
    apply_slash_choice(h.store);
    // The separator is recorded with a Left choice too, although a name cut to one side has no
    // place for it.
    EXPECT_EQ(choices(), (SlashChoices{{"DAY1/CLIP_A", Pair{SlashMode::Left, " - "}}}));
    ASSERT_TRUE(h.state().slash_dialog.has_value());
    EXPECT_EQ(h.state().slash_dialog->name, "DAY2/CLIP_B");
    EXPECT_EQ(h.state().slash_dialog->choice, SlashMode::Left);  // starts with the choice just made
    EXPECT_TRUE(h.state().slash_dialog->remaining.empty());

    h.store.write()->slash_dialog->choice = SlashMode::Right;
    apply_slash_choice(h.store);
    EXPECT_FALSE(h.state().slash_dialog.has_value());
    EXPECT_EQ(choices(), (SlashChoices{{"DAY1/CLIP_A", Pair{SlashMode::Left, " - "}}, {"DAY2/CLIP_B", Pair{SlashMode::Right, " - "}}}));

    // The project's own handling stays "combine"; each package is named by its own choice.
    EXPECT_EQ(h.state().settings.slash_mode, SlashMode::Combine);
    // Read before the run, so that the planned names can be compared with what the run leaves on
    // disk.
    const auto a_name = new_name_of(a_video);
    EXPECT_EQ(new_name_of(a_audio), previews.preview_left);  // the preview named the group's first file
    EXPECT_TRUE(a_name.starts_with("DAY1")) << a_name;
    EXPECT_EQ(a_name.find("CLIP_A"), std::string::npos) << a_name;
    const auto b_name = new_name_of(b_video);
    EXPECT_TRUE(b_name.starts_with("CLIP_B")) << b_name;
    EXPECT_TRUE(new_name_of(plain).starts_with("SHOW_CAMA_230415_1010"));

    // on_process() leaves its work with the queued runner; nothing is renamed until run_jobs()
    // executes it and applies the events.
    on_process(h.controller);
    h.run_jobs();
    ASSERT_EQ(h.job(id).status, JobStatus(job_status::Done{}));
    const auto on_disk = testing::file_names(card);
    EXPECT_NE(std::find(on_disk.begin(), on_disk.end(), a_name), on_disk.end());
    EXPECT_NE(std::find(on_disk.begin(), on_disk.end(), b_name), on_disk.end());
}

TEST_F(SlashDialogFlow, ApplyToAllDecidesEveryRemainingNameAtOnce) {
    open_dialog();
    {
        // The block ends the write before the next call, which changes the same store.
        auto state = h.store.write();
        state->slash_dialog->choice = SlashMode::Right;
        state->slash_dialog->separator = "+";
    }
    apply_slash_choice_to_all(h.store);
    EXPECT_FALSE(h.state().slash_dialog.has_value());
    EXPECT_EQ(choices(), (SlashChoices{{"DAY1/CLIP_A", Pair{SlashMode::Right, "+"}}, {"DAY2/CLIP_B", Pair{SlashMode::Right, "+"}}}));
    // Deciding all names settles them for this job alone; the project's handling is not marked as
    // remembered.
    EXPECT_FALSE(h.state().settings.slash_remembered);
    EXPECT_TRUE(new_name_of(a_audio).starts_with("CLIP_A")) << new_name_of(a_audio);
}

TEST_F(SlashDialogFlow, RememberStoresTheChoiceAsTheProjectsHandlingEvenForARemovedJob) {
    // Opens the database anew on each call, so the checks see the stored row and not the state in
    // memory. An empty result means the project has no row. EXPECT is used because ASSERT cannot
    // return from a lambda that yields a value.
    auto stored = [] {
        auto memory = open_memory();
        EXPECT_TRUE(memory.has_value());
        return load_project_settings(*memory, "_default").value();
    };
    open_dialog();
    h.store.write()->slash_dialog->choice = SlashMode::Left;
    remember_slash_choice(h.controller);
    // Remembering also decides both names of the job, as applying to all does.
    EXPECT_EQ(choices().size(), 2U);
    EXPECT_EQ(h.state().settings.slash_mode, SlashMode::Left);
    EXPECT_TRUE(h.state().settings.slash_remembered);
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->slash_mode, SlashMode::Left);
    EXPECT_TRUE(stored()->slash_remembered);

    open_dialog();
    h.store.write()->slash_dialog->choice = SlashMode::Right;
    // The job goes while its dialog is open, after open_dialog() has read the scan. Right must
    // still replace the stored Left, because the project's row does not depend on the job.
    on_remove_job(h.store, id);
    remember_slash_choice(h.controller);
    EXPECT_FALSE(h.state().slash_dialog.has_value());
    EXPECT_EQ(stored()->slash_mode, SlashMode::Right);
}

TEST_F(SlashDialogFlow, ADecisionForARemovedJobIsDroppedAndClosedDialogsChangeNothing) {
    open_dialog();
    on_remove_job(h.store, id);
    apply_slash_choice(h.store);
    EXPECT_FALSE(h.state().slash_dialog.has_value());

    // A copy of the whole state, so the comparison below would catch a change in any compared
    // field, not just in the dialog.
    const AppState before = h.state();
    apply_slash_choice(h.store);
    apply_slash_choice_to_all(h.store);
    remember_slash_choice(h.controller);
    EXPECT_EQ(h.state(), before);
}

TEST(SlashNames, TheProjectsHandlingAndUnbuildableSettings) {
    struct Case {
        // Not a plain SlashMode, so that a case can also hold a text that names no mode, such as
        // "sideways".
        TextChoice<SlashMode> mode;
        std::string separator;
        std::string name;
        std::string expected;
    };
    // Spaces around a part are trimmed, so " DAY1 / CLIP_A " gives "CLIP_A" on the right. The
    // empty part in "A//B" adds no second separator: the result is "A+B", not "A++B".
    const std::vector<Case> cases = {
        {SlashMode::Combine, " - ", "DAY1/CLIP_A", "DAY1 - CLIP_A"},
        {SlashMode::Left, " - ", "DAY1/CLIP_A", "DAY1"},
        {SlashMode::Right, " - ", " DAY1 / CLIP_A ", "CLIP_A"},
        {SlashMode::Combine, "+", "A//B", "A+B"},
        {slash_mode_from_text("sideways"), " - ", "DAY1/CLIP_A", "DAY1/CLIP_A"},  // no Namer: the name unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(choice_text(c.mode)) + " " + c.name);
        WorkingSettings settings;
        settings.slash_mode = c.mode;
        settings.slash_separator = c.separator;
        EXPECT_EQ(name_after_slash(settings, c.name), c.expected);
    }
}

TEST(SlashNames, EachNameWithSlashOnceInTheOrderItFirstOccurs) {
    std::vector<MxfFile> files(5);
    // "Z/1" before "A/2" shows that nothing is sorted, the second "Z/1" is dropped as a repeat,
    // and "z/1" stays because case counts.
    const char* packages[] = {"Z/1", "PLAIN", "A/2", "Z/1", "z/1"};
    for (std::size_t i = 0; i < files.size(); ++i) files[i].metadata.package_name = packages[i];
    EXPECT_EQ(names_with_slash(files), (std::vector<std::string>{"Z/1", "A/2", "z/1"}));
    EXPECT_TRUE(names_with_slash({}).empty());
}

TEST(SlashPreview, APackageWithoutFilesIsEmptyAndUnbuildableSettingsShowTheName) {
    const MxfFile file = testing::make_file({.path = "/m/X.V01.a.mxf", .package = "P/Q"});
    WorkingSettings settings;
    // The file belongs to "P/Q", so asking about another package finds no file to build a preview
    // from.
    EXPECT_EQ(slash_preview_name({file}, settings, "Other/Name", SlashMode::Left), "");
    // Comparing two characters is enough to show that the left side "P" is followed directly by
    // "_", with "/Q" gone; the rest of the file name is left open.
    EXPECT_EQ(slash_preview_name({file}, settings, "P/Q", SlashMode::Left).substr(0, 2), "P_");
    // Here the naming mode is the unusable setting, not the "/" mode, and the preview falls back
    // to the undivided package name.
    settings.mode = naming_mode_from_text("unknown");
    EXPECT_EQ(slash_preview_name({file}, settings, "P/Q", SlashMode::Left), "P/Q");
}

}  // namespace
}  // namespace ovik
