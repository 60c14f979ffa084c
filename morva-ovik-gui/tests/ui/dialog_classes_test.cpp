// Every class that a dialog draws is one the program's stylesheet styles.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "assets/embedded_ui_assets.hpp"
#include "ui/dialogs.hpp"
#include "ui_style/class_selectors.hpp"
#include "web_view/headless_host.hpp"

namespace ovik::ui {
namespace {

// A state in which every dialog has something in each of its parts.
AppState every_dialog_open() {
    // Job 1 is the only job in the state, and the setup, essence and rollback records below carry
    // that number. Changing it here without changing them would leave those records pointing at no
    // job.
    AppState s;
    SourceJob job;
    job.id = 1;
    job.folders = {"/media/card"};
    job.gap_rows = {{"A001", "HiRes", 2, 6}};
    s.jobs.push_back(job);
    // The three row states name three different entries of the project list, so renaming, deleting
    // and resetting are all present in a single drawing.
    s.project_dialog = ProjectDialogState{.projects = {"_default", "show", "rename", "delete", "reset"},
                                          .renaming = "rename",
                                          .confirm_delete = "delete",
                                          .confirm_reset = "reset",
                                          .media_differs = true};
    s.setup_dialog = SetupDialogState{.project = "show", .job_id = 1};
    s.variables_help = "{prefix}";
    s.essence_dialog = EssenceDialogState{.job_id = 1, .jobs = {2}};
    s.rollback_dialog = RollbackDialogState{{RollbackFolder{0, "/media/card", {RollbackPoint{"t", RunOperation::Copy, "a", "b", 1, 1}}}}, {2}, 1};
    s.wizard_dialog = WizardDialogState{.name = "A-B", .remaining = {"C-D"},
                                        .parts = {{"A", Segment::Project}, {"B", Segment::Camera}}};
    s.slash_dialog = SlashDialogState{.name = "A/B", .remaining = {"C/D"}, .choice = SlashMode::Left};
    // One camera comes with a name and a channel label, the other with neither, so both forms of a
    // camera are in the drawn list.
    s.learn_dialog = LearnDialogState{{LearnCamera{"CAMA", "CAMA", {{"A01", "Mix"}}}, LearnCamera{"CAMB", "", {}}}, 0, true};
    return s;
}

// The wizard's camera-angle screen.
AppState angle_screen() {
    AppState s;
    // One angle has its flag set and the other does not, so both variants of a row are drawn.
    s.wizard_dialog = WizardDialogState{.angles = std::vector<WizardAngle>{{"A", {"x"}, true}, {"B", {"y"}, false}}};
    return s;
}

// Collects the class names of whole node trees, parents before children. An attribute such as
// "chip ready" counts as two names, and the set keeps a repeated name once.
std::set<std::string> drawn_classes(const std::vector<web_view::Node>& nodes) {
    std::set<std::string> out;
    // A lambda cannot name itself in its own initializer, so it receives itself as `self`. The
    // explicit void return type is needed because the recursive call comes before a type could be
    // deduced.
    auto walk = [&](auto& self, const web_view::Node& n) -> void {
        if (const auto* c = n.attribute("class")) {
            std::istringstream words(*c);
            for (std::string w; words >> w;) out.insert(w);
        }
        for (const auto& child : n.children) self(self, child);
    };
    for (const auto& n : nodes) walk(walk, n);
    return out;
}

TEST(DialogClasses, EveryDrawnClassIsStyled) {
    // The checks below look names up with binary_search, so this list has to be in ascending
    // order; otherwise a styled class could be reported as missing.
    const auto styled = ui_style::class_selectors(ovik::assets::embedded_ui_assets().stylesheet);
    const AppState state = every_dialog_open();
    const DialogEmit emit = [](DialogAction) {};
    using Component = std::vector<web_view::Node> (*)(const AppState&, const DialogEmit&);
    // The components are called directly and not through the root, so no dialog hides another and
    // one state serves them all.
    const std::pair<const char*, Component> dialogs[] = {
        {"project", project_dialog},   {"setup", setup_dialog},       {"variables", variables_help_dialog},
        {"essence", essence_dialog},   {"rollback", rollback_dialog}, {"wizard", wizard_dialog},
        {"slash", slash_dialog},       {"learn", learn_dialog},
    };
    for (const auto& [name, component] : dialogs) {
        const auto nodes = component(state, emit);
        // A dialog that drew nothing would have no classes, and the loop below would pass without
        // checking anything.
        ASSERT_FALSE(nodes.empty()) << name;
        const auto classes = drawn_classes(nodes);
        for (const auto& c : classes) {
            EXPECT_TRUE(std::binary_search(styled.begin(), styled.end(), c)) << name << " draws ." << c;
        }
        EXPECT_TRUE(component(AppState{}, emit).empty()) << name << " draws while closed";
    }
    // The state above gives the wizard parts but no angles, so its angle screen needs a state and
    // a pass of its own.
    for (const auto& c : drawn_classes(wizard_dialog(angle_screen(), emit))) {
        EXPECT_TRUE(std::binary_search(styled.begin(), styled.end(), c)) << "angle screen draws ." << c;
    }
}

}  // namespace
}  // namespace ovik::ui
