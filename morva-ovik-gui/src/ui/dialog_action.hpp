#pragma once

// What the dialogs' handlers ask of the controller, as data: one typed verb with its arguments,
// plus the identity of the dialog as it was drawn. The page can deliver several events before the
// next render (a double click on "Roll Back", a click that raced a finishing scan); an action whose
// dialog has closed, or has moved on to another job, name or camera since it was drawn, is
// dropped, so a handler never acts on something the user did not see.
//
// The verbs are grouped per dialog, in the order of DialogKind: the group a verb is in names its
// dialog, so no list maps verbs to dialogs.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "actions/controller.hpp"
#include "state/app_state.hpp"

namespace ovik::ui {

// The eight dialogs, in the order the root draws them (dialog_table.hpp has a row for each).
enum class DialogKind { Slash, Rollback, Wizard, Learn, VariablesHelp, Setup, Project, Essence };

namespace dialog_action {

// The "/" dialog.
struct SetSlashChoice {
    std::string choice;  // "left", "right" or "combine"
    bool operator==(const SetSlashChoice&) const = default;
};
struct ApplySlashChoice {
    bool operator==(const ApplySlashChoice&) const = default;
};
struct ApplySlashChoiceToAll {
    bool operator==(const ApplySlashChoiceToAll&) const = default;
};
struct RememberSlashChoice {
    bool operator==(const RememberSlashChoice&) const = default;
};
using SlashVerb = std::variant<SetSlashChoice, ApplySlashChoice, ApplySlashChoiceToAll, RememberSlashChoice>;

// The rollback dialog.
struct PickRollbackPoint {
    std::size_t folder = 0;
    std::size_t point = 0;  // the run's index in the folder's history
    bool operator==(const PickRollbackPoint&) const = default;
};
struct PickNoRollback {
    std::size_t folder = 0;
    bool operator==(const PickNoRollback&) const = default;
};
struct SkipRollback {
    bool operator==(const SkipRollback&) const = default;
};
struct StartRollback {
    bool operator==(const StartRollback&) const = default;
};
struct ToggleOutsideFolder {
    std::size_t folder = 0;
    std::filesystem::path outside;  // an outside folder of the folder's chosen runs
    bool operator==(const ToggleOutsideFolder&) const = default;
};
using RollbackVerb = std::variant<PickRollbackPoint, PickNoRollback, SkipRollback, StartRollback, ToggleOutsideFolder>;

// The metadata wizard.
struct ToggleWizardAngle {
    std::size_t index = 0;
    bool operator==(const ToggleWizardAngle&) const = default;
};
struct ConfirmWizardAngles {
    bool operator==(const ConfirmWizardAngles&) const = default;
};
struct CycleWizardPartRole {
    std::size_t index = 0;
    bool operator==(const CycleWizardPartRole&) const = default;
};
struct SetWizardRemember {
    bool on = false;
    bool operator==(const SetWizardRemember&) const = default;
};
struct ConfirmWizardNames {
    bool operator==(const ConfirmWizardNames&) const = default;
};
struct SkipWizardName {
    bool operator==(const SkipWizardName&) const = default;
};
using WizardVerb = std::variant<ToggleWizardAngle, ConfirmWizardAngles, CycleWizardPartRole, SetWizardRemember,
                                ConfirmWizardNames, SkipWizardName>;

// The learn dialog.
struct SetLearnCameraKey {
    std::string key;
    bool operator==(const SetLearnCameraKey&) const = default;
};
struct SetLearnChannelLabel {
    std::size_t index = 0;
    std::string label;
    bool operator==(const SetLearnChannelLabel&) const = default;
};
struct SetUseLearnedLabels {
    bool on = false;
    bool operator==(const SetUseLearnedLabels&) const = default;
};
struct LearnPreviousCamera {
    bool operator==(const LearnPreviousCamera&) const = default;
};
struct LearnNextCamera {
    bool operator==(const LearnNextCamera&) const = default;
};
struct SaveLearnedLabels {
    bool operator==(const SaveLearnedLabels&) const = default;
};
struct CloseLearnDialog {
    bool operator==(const CloseLearnDialog&) const = default;
};
using LearnVerb = std::variant<SetLearnCameraKey, SetLearnChannelLabel, SetUseLearnedLabels, LearnPreviousCamera,
                               LearnNextCamera, SaveLearnedLabels, CloseLearnDialog>;

// The variables help.
struct SetVariablesPattern {
    std::string pattern;
    bool operator==(const SetVariablesPattern&) const = default;
};
struct InsertPlaceholder {
    std::string placeholder;
    bool operator==(const InsertPlaceholder&) const = default;
};
struct ApplyVariablesPattern {
    bool operator==(const ApplyVariablesPattern&) const = default;
};
struct CloseVariablesHelp {
    bool operator==(const CloseVariablesHelp&) const = default;
};
using VariablesHelpVerb = std::variant<SetVariablesPattern, InsertPlaceholder, ApplyVariablesPattern, CloseVariablesHelp>;

// The set-up dialog.
struct SetSetupMetadataWizard {
    bool on = false;
    bool operator==(const SetSetupMetadataWizard&) const = default;
};
struct SetSetupAudioLabels {
    bool on = false;
    bool operator==(const SetSetupAudioLabels&) const = default;
};
struct ConfirmSetup {
    bool operator==(const ConfirmSetup&) const = default;
};
struct CloseSetup {
    bool operator==(const CloseSetup&) const = default;
};
using SetupVerb = std::variant<SetSetupMetadataWizard, SetSetupAudioLabels, ConfirmSetup, CloseSetup>;

// The project dialog. A project is named by its stored name.
struct SetNewProjectName {
    std::string text;
    bool operator==(const SetNewProjectName&) const = default;
};
struct CreateProject {
    bool operator==(const CreateProject&) const = default;
};
struct CloseProjectDialog {
    bool operator==(const CloseProjectDialog&) const = default;
};
struct SwitchProject {
    std::string project;
    bool operator==(const SwitchProject&) const = default;
};
struct StartRenameProject {
    std::string project;
    bool operator==(const StartRenameProject&) const = default;
};
struct SetRenameText {
    std::string text;
    bool operator==(const SetRenameText&) const = default;
};
struct RenameProject {
    bool operator==(const RenameProject&) const = default;
};
struct CancelRenameProject {
    bool operator==(const CancelRenameProject&) const = default;
};
struct AskDeleteProject {
    std::string project;
    bool operator==(const AskDeleteProject&) const = default;
};
struct DeleteProject {
    std::string project;
    bool operator==(const DeleteProject&) const = default;
};
struct CancelDeleteProject {
    bool operator==(const CancelDeleteProject&) const = default;
};
struct AskResetProject {
    std::string project;
    bool operator==(const AskResetProject&) const = default;
};
struct ResetProject {
    std::string project;
    bool operator==(const ResetProject&) const = default;
};
struct CancelResetProject {
    bool operator==(const CancelResetProject&) const = default;
};
using ProjectVerb = std::variant<SetNewProjectName, CreateProject, CloseProjectDialog, SwitchProject, StartRenameProject,
                                 SetRenameText, RenameProject, CancelRenameProject, AskDeleteProject, DeleteProject,
                                 CancelDeleteProject, AskResetProject, ResetProject, CancelResetProject>;

// The incomplete-packages warning.
struct DismissEssenceWarning {
    bool operator==(const DismissEssenceWarning&) const = default;
};
using EssenceVerb = std::variant<DismissEssenceWarning>;

}  // namespace dialog_action

// One group per dialog, in the order of DialogKind (checked where dialog_of is defined).
using DialogVerb = std::variant<dialog_action::SlashVerb, dialog_action::RollbackVerb, dialog_action::WizardVerb,
                                dialog_action::LearnVerb, dialog_action::VariablesHelpVerb, dialog_action::SetupVerb,
                                dialog_action::ProjectVerb, dialog_action::EssenceVerb>;

inline constexpr std::size_t dialog_count = std::variant_size_v<DialogVerb>;

struct DialogAction {
    DialogVerb verb;
    std::string shown;  // dialog_identity when the handler was drawn
    bool operator==(const DialogAction&) const = default;
};

using DialogEmit = std::function<void(DialogAction)>;

DialogKind dialog_of(const DialogVerb& verb);

// Which item the open dialog shows: empty while the dialog is closed. Only what makes the dialog
// another dialog counts (its job, name or camera), never what the user is editing in it, so quick
// typing is never dropped.
std::string dialog_identity(const AppState& state, DialogKind kind);

// Carries out the action with the controller action behind its verb, unless the dialog has closed
// or moved on since it was drawn. Returns whether it ran.
bool apply_dialog_action(Controller& controller, const DialogAction& action);

}  // namespace ovik::ui
