#include "ui/dialog_action.hpp"

#include "dialogs/essence_warning_actions.hpp"
#include "dialogs/setup_dialog_actions.hpp"
#include "dialogs/variables_help_actions.hpp"
#include "learn/learn_actions.hpp"
#include "projects/project_dialog_actions.hpp"
#include "rollback/rollback_dialog_actions.hpp"
#include "slash/slash_actions.hpp"
#include "wizard/wizard_actions.hpp"

namespace ovik::ui {

DialogKind dialog_of(DialogVerb verb) {
    using V = DialogVerb;
    switch (verb) {
        case V::SetNewProjectName:
        case V::CreateProject:
        case V::CloseProjectDialog:
        case V::SwitchProject:
        case V::AskResetProject:
        case V::StartRenameProject:
        case V::AskDeleteProject:
        case V::SetRenameText:
        case V::RenameProject:
        case V::CancelRenameProject:
        case V::DeleteProject:
        case V::CancelDeleteProject:
        case V::ResetProject:
        case V::CancelResetProject: return DialogKind::Project;
        case V::SetSetupMetadataWizard:
        case V::SetSetupAudioLabels:
        case V::ConfirmSetup:
        case V::CloseSetup: return DialogKind::Setup;
        case V::ToggleWizardAngle:
        case V::ConfirmWizardAngles:
        case V::CycleWizardPartRole:
        case V::SetWizardRemember:
        case V::ConfirmWizardNames:
        case V::SkipWizardName: return DialogKind::Wizard;
        case V::SetSlashChoice:
        case V::ApplySlashChoice:
        case V::ApplySlashChoiceToAll:
        case V::RememberSlashChoice: return DialogKind::Slash;
        case V::SetVariablesPattern:
        case V::InsertPlaceholder:
        case V::ApplyVariablesPattern:
        case V::CloseVariablesHelp: return DialogKind::VariablesHelp;
        case V::SetLearnCameraKey:
        case V::SetLearnChannelLabel:
        case V::SetUseLearnedLabels:
        case V::LearnPreviousCamera:
        case V::LearnNextCamera:
        case V::SaveLearnedLabels:
        case V::CloseLearnDialog: return DialogKind::Learn;
        case V::DismissEssenceWarning: return DialogKind::Essence;
        case V::PickRollbackPoint:
        case V::PickNoRollback:
        case V::SkipRollback:
        case V::StartRollback: return DialogKind::Rollback;
    }
    return DialogKind::Project;
}

std::string dialog_identity(const AppState& s, DialogKind kind) {
    switch (kind) {
        case DialogKind::Project: return s.project_dialog ? "project" : "";
        case DialogKind::Setup:
            return s.setup_dialog ? "setup|" + std::to_string(s.setup_dialog->job_id) + "|" + s.setup_dialog->project : "";
        case DialogKind::Wizard:
            if (!s.wizard_dialog) return "";
            return "wizard|" + std::to_string(s.wizard_dialog->job_id) + (s.wizard_dialog->angles ? "|angles|" : "|name|") +
                   s.wizard_dialog->name + "|" + std::to_string(s.wizard_dialog->remaining.size());
        case DialogKind::Slash:
            if (!s.slash_dialog) return "";
            return "slash|" + std::to_string(s.slash_dialog->job_id) + "|" + s.slash_dialog->name + "|" +
                   std::to_string(s.slash_dialog->remaining.size());
        case DialogKind::VariablesHelp: return s.variables_help ? "variables" : "";
        case DialogKind::Learn: return s.learn_dialog ? "learn|" + std::to_string(s.learn_dialog->step) : "";
        // The queues may grow while a dialog shows (a scan finishing): the shown job alone names it.
        case DialogKind::Essence: return s.essence_dialog ? "essence|" + std::to_string(s.essence_dialog->job_id) : "";
        case DialogKind::Rollback: return s.rollback_dialog ? "rollback|" + std::to_string(s.rollback_dialog->job_id) : "";
    }
    return "";
}

bool apply_dialog_action(Controller& controller, const DialogAction& a) {
    const std::string now = dialog_identity(controller.state.read(), dialog_of(a.verb));
    if (now.empty() || now != a.shown) return false;
    AppStore& store = controller.state;
    using V = DialogVerb;
    switch (a.verb) {
        case V::SetNewProjectName: set_new_project_name(store, a.text); break;
        case V::CreateProject: create_project(controller); break;
        case V::CloseProjectDialog: close_project_dialog(store); break;
        case V::SwitchProject: switch_project(controller, a.text); break;
        case V::AskResetProject: ask_reset_project(store, a.text); break;
        case V::StartRenameProject: start_rename_project(store, a.text); break;
        case V::AskDeleteProject: ask_delete_project(store, a.text); break;
        case V::SetRenameText: set_rename_text(store, a.text); break;
        case V::RenameProject: rename_project(controller); break;
        case V::CancelRenameProject: cancel_rename_project(store); break;
        case V::DeleteProject: delete_project(controller, a.text); break;
        case V::CancelDeleteProject: cancel_delete_project(store); break;
        case V::ResetProject: reset_project(controller, a.text); break;
        case V::CancelResetProject: cancel_reset_project(store); break;
        case V::SetSetupMetadataWizard: set_setup_metadata_wizard(store, a.on); break;
        case V::SetSetupAudioLabels: set_setup_audio_labels(store, a.on); break;
        case V::ConfirmSetup: confirm_setup_dialog(store); break;
        case V::CloseSetup: close_setup_dialog(store); break;
        case V::ToggleWizardAngle: toggle_wizard_angle(store, a.index); break;
        case V::ConfirmWizardAngles: confirm_wizard_angles(store); break;
        case V::CycleWizardPartRole: cycle_wizard_part_role(store, a.index); break;
        case V::SetWizardRemember: set_wizard_remember(store, a.on); break;
        case V::ConfirmWizardNames: confirm_wizard_names(controller); break;
        case V::SkipWizardName: skip_wizard_name(store); break;
        case V::SetSlashChoice: set_slash_choice(store, slash_mode_from_text(a.text)); break;
        case V::ApplySlashChoice: apply_slash_choice(store); break;
        case V::ApplySlashChoiceToAll: apply_slash_choice_to_all(store); break;
        case V::RememberSlashChoice: remember_slash_choice(controller); break;
        case V::SetVariablesPattern: set_variables_pattern(store, a.text); break;
        case V::InsertPlaceholder: insert_placeholder(store, a.text); break;
        case V::ApplyVariablesPattern: apply_variables_pattern(controller); break;
        case V::CloseVariablesHelp: close_variables_help(store); break;
        case V::SetLearnCameraKey: set_learn_camera_key(store, a.text); break;
        case V::SetLearnChannelLabel: set_learn_channel_label(store, a.index, a.text); break;
        case V::SetUseLearnedLabels: set_use_learned_labels(store, a.on); break;
        case V::LearnPreviousCamera: learn_previous_camera(store); break;
        case V::LearnNextCamera: learn_next_camera(store); break;
        case V::SaveLearnedLabels: save_learned_labels(controller); break;
        case V::CloseLearnDialog: close_learn_dialog(store); break;
        case V::DismissEssenceWarning: dismiss_essence_warning(store); break;
        case V::PickRollbackPoint: on_pick_rollback_point(store, a.index, a.point); break;
        case V::PickNoRollback: on_pick_no_rollback(store, a.index); break;
        case V::SkipRollback: skip_rollback(controller); break;
        case V::StartRollback: start_rollback(controller); break;
    }
    return true;
}

}  // namespace ovik::ui
