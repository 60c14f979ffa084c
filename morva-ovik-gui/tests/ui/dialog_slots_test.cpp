// Which dialogs the root places when several records are set at once: one function decides it.

#include <gtest/gtest.h>

#include "ui/dialog_slots.hpp"

namespace ovik::ui {
namespace {

using S = DialogKind;

struct SlotCase {
    const char* name;
    bool slash, rollback, wizard, learn, project;
    std::vector<DialogKind> placed;
};

class DialogSlotCases : public ::testing::TestWithParam<SlotCase> {};

TEST_P(DialogSlotCases, PlaceTheDialogsThatAreNotHidden) {
    const auto& c = GetParam();
    AppState state;
    if (c.slash) state.slash_dialog = SlashDialogState{};
    if (c.rollback) state.rollback_dialog = RollbackDialogState{};
    if (c.wizard) state.wizard_dialog = WizardDialogState{};
    if (c.learn) state.learn_dialog = LearnDialogState{};
    if (c.project) state.project_dialog = ProjectDialogState{};
    // The other records never hide anything: set them all, they change no row.
    state.variables_help = "{prefix}";
    state.setup_dialog = SetupDialogState{};
    state.essence_dialog = EssenceDialogState{};
    EXPECT_EQ(placed_dialogs(state), c.placed);
}

const std::vector<DialogKind> all = {S::Slash, S::Rollback, S::Wizard, S::Learn, S::VariablesHelp, S::Setup, S::Project, S::Essence};

INSTANTIATE_TEST_SUITE_P(
    Table, DialogSlotCases,
    ::testing::Values(
        SlotCase{"none_set", false, false, false, false, false, all},
        // "/" and rollback hide every other dialog but each other.
        SlotCase{"slash", true, false, false, false, false, {S::Slash, S::Rollback}},
        SlotCase{"rollback", false, true, false, false, false, {S::Slash, S::Rollback}},
        SlotCase{"slash_and_rollback", true, true, true, true, true, {S::Slash, S::Rollback}},
        // A wizard opened by a finishing scan while the rollback dialog is open waits for it.
        SlotCase{"rollback_hides_wizard", false, true, true, false, false, {S::Slash, S::Rollback}},
        // The wizard and the learn dialog hide the project and incomplete-packages dialogs.
        SlotCase{"wizard", false, false, true, false, true,
                 {S::Slash, S::Rollback, S::Wizard, S::Learn, S::VariablesHelp, S::Setup}},
        SlotCase{"learn", false, false, false, true, false,
                 {S::Slash, S::Rollback, S::Wizard, S::Learn, S::VariablesHelp, S::Setup}},
        // The project dialog hides the incomplete-packages dialog, which shows once it closes.
        SlotCase{"project", false, false, false, false, true,
                 {S::Slash, S::Rollback, S::Wizard, S::Learn, S::VariablesHelp, S::Setup, S::Project}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovik::ui
