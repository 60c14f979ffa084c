/*
 * Carries out a dialog's action only if that dialog is still the one the user saw when acting. The
 * verb's place in the DialogVerb variant names its dialog, the dialog's present identity is read
 * from the state, and it is compared with the identity the action carries. On a match, the verb
 * goes to the one function that handles it, with the store or the whole controller. The scheme
 * rests on DialogKind and DialogVerb having the same order, which is checked at compile time.
 */
#include "ui/dialog_action.hpp"

#include "dialogs/essence_warning_actions.hpp"
#include "dialogs/setup_dialog_actions.hpp"
#include "dialogs/variables_help_actions.hpp"
#include "learn/learn_actions.hpp"
#include "projects/project_dialog_actions.hpp"
#include "rollback/rollback_dialog_actions.hpp"
#include "slash/slash_actions.hpp"
#include "variant_support/overloaded.hpp"
#include "wizard/wizard_actions.hpp"

namespace ovik::ui {
namespace {

namespace V = dialog_action;

// True when the alternative of DialogVerb at the number of kind is exactly Verbs.
template <DialogKind kind, class Verbs>
constexpr bool group_of = std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(kind), DialogVerb>, Verbs>;

// dialog_of turns a variant index straight into a DialogKind, so two groups swapped in the variant
// would make a verb be checked against the wrong dialog's identity. The last condition ties
// Essence to the end of the list: a kind added after it, with dialog_count raised, stops the build
// until this check is extended too.
static_assert(group_of<DialogKind::Slash, V::SlashVerb> && group_of<DialogKind::Rollback, V::RollbackVerb> &&
                  group_of<DialogKind::Wizard, V::WizardVerb> && group_of<DialogKind::Learn, V::LearnVerb> &&
                  group_of<DialogKind::VariablesHelp, V::VariablesHelpVerb> && group_of<DialogKind::Setup, V::SetupVerb> &&
                  group_of<DialogKind::Project, V::ProjectVerb> && group_of<DialogKind::Essence, V::EssenceVerb> &&
                  static_cast<std::size_t>(DialogKind::Essence) + 1 == dialog_count,
              "DialogVerb holds one group per dialog, in the order of DialogKind");

}  // namespace

// A verb from the WizardVerb group, for example, has the index equal to DialogKind::Wizard, so the
// cast needs no table.
DialogKind dialog_of(const DialogVerb& verb) { return static_cast<DialogKind>(verb.index()); }

// Returns false when the action is dropped and true once its verb has been passed on; true does
// not tell whether the called function changed anything.
bool apply_dialog_action(Controller& controller, const DialogAction& a) {
    // Read at the time of applying, because the state may have changed since the page that emitted
    // the action was drawn.
    const std::string now = dialog_identity(controller.state.read(), dialog_of(a.verb));
    // An empty identity refuses the action even if a.shown is empty as well, so two empty texts
    // never count as a match.
    if (now.empty() || now != a.shown) return false;
    AppStore& store = controller.state;
    // One flat set of handlers serves all the groups, so each verb needs a type of its own across
    // them. There is no catch-all: a verb added to a group without a handler here does not
    // compile. Handlers that pass the controller give the called function its effects as well as
    // the store.
    const variant_support::Overloaded carry_out{
        [&](const V::SetSlashChoice& v) { set_slash_choice(store, slash_mode_from_text(v.choice)); },
        [&](const V::ApplySlashChoice&) { apply_slash_choice(store); },
        [&](const V::ApplySlashChoiceToAll&) { apply_slash_choice_to_all(store); },
        [&](const V::RememberSlashChoice&) { remember_slash_choice(controller); },

        [&](const V::PickRollbackPoint& v) { on_pick_rollback_point(store, v.folder, v.point); },
        [&](const V::PickNoRollback& v) { on_pick_no_rollback(store, v.folder); },
        [&](const V::SkipRollback&) { skip_rollback(controller); },
        [&](const V::StartRollback&) { start_rollback(controller); },
        [&](const V::ToggleOutsideFolder& v) { on_toggle_outside_folder(store, v.folder, v.outside); },

        [&](const V::ToggleWizardAngle& v) { toggle_wizard_angle(store, v.index); },
        [&](const V::ConfirmWizardAngles&) { confirm_wizard_angles(store); },
        [&](const V::CycleWizardPartRole& v) { cycle_wizard_part_role(store, v.index); },
        [&](const V::SetWizardRemember& v) { set_wizard_remember(store, v.on); },
        [&](const V::ConfirmWizardNames&) { confirm_wizard_names(controller); },
        [&](const V::SkipWizardName&) { skip_wizard_name(store); },

        [&](const V::SetLearnCameraKey& v) { set_learn_camera_key(store, v.key); },
        [&](const V::SetLearnChannelLabel& v) { set_learn_channel_label(store, v.index, v.label); },
        [&](const V::SetUseLearnedLabels& v) { set_use_learned_labels(store, v.on); },
        [&](const V::LearnPreviousCamera&) { learn_previous_camera(store); },
        [&](const V::LearnNextCamera&) { learn_next_camera(store); },
        [&](const V::SaveLearnedLabels&) { save_learned_labels(controller); },
        [&](const V::CloseLearnDialog&) { close_learn_dialog(store); },

        [&](const V::SetVariablesPattern& v) { set_variables_pattern(store, v.pattern); },
        [&](const V::InsertPlaceholder& v) { insert_placeholder(store, v.placeholder); },
        [&](const V::ApplyVariablesPattern&) { apply_variables_pattern(controller); },
        [&](const V::CloseVariablesHelp&) { close_variables_help(store); },

        [&](const V::SetSetupMetadataWizard& v) { set_setup_metadata_wizard(store, v.on); },
        [&](const V::SetSetupAudioLabels& v) { set_setup_audio_labels(store, v.on); },
        [&](const V::ConfirmSetup&) { confirm_setup_dialog(store); },
        [&](const V::CloseSetup&) { close_setup_dialog(store); },

        [&](const V::SetNewProjectName& v) { set_new_project_name(store, v.text); },
        [&](const V::CreateProject&) { create_project(controller); },
        [&](const V::CloseProjectDialog&) { close_project_dialog(store); },
        [&](const V::SwitchProject& v) { switch_project(controller, v.project); },
        [&](const V::StartRenameProject& v) { start_rename_project(store, v.project); },
        [&](const V::SetRenameText& v) { set_rename_text(store, v.text); },
        [&](const V::RenameProject&) { rename_project(controller); },
        [&](const V::CancelRenameProject&) { cancel_rename_project(store); },
        [&](const V::AskDeleteProject& v) { ask_delete_project(store, v.project); },
        [&](const V::DeleteProject& v) { delete_project(controller, v.project); },
        [&](const V::CancelDeleteProject&) { cancel_delete_project(store); },
        [&](const V::AskResetProject& v) { ask_reset_project(store, v.project); },
        [&](const V::ResetProject& v) { reset_project(controller, v.project); },
        [&](const V::CancelResetProject&) { cancel_reset_project(store); },

        [&](const V::DismissEssenceWarning&) { dismiss_essence_warning(store); },
    };
    // The outer visit finds the group and the inner one the verb. A ToggleWizardAngle with index 2
    // is unpacked first as a WizardVerb, then as itself, and ends in toggle_wizard_angle(store,
    // 2).
    std::visit([&](const auto& group) { std::visit(carry_out, group); }, a.verb);
    return true;
}

}  // namespace ovik::ui
