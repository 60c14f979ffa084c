#pragma once

// What the dialogs' handlers ask of the controller, as data: one verb with its arguments, plus the
// identity of the dialog as it was drawn. The page can deliver several events before the next
// render (a double click on "Roll Back", a click that raced a finishing scan); an action whose
// dialog has closed, or has moved on to another job, name or camera since it was drawn, is
// dropped, so a handler never acts on something the user did not see.

#include <cstddef>
#include <functional>
#include <string>

#include "actions/controller.hpp"
#include "state/app_state.hpp"

namespace ovik::ui {

enum class DialogKind { Project, Setup, Wizard, Slash, VariablesHelp, Learn, Essence, Rollback };

enum class DialogVerb {
    // project dialog
    SetNewProjectName,  // text
    CreateProject,
    CloseProjectDialog,
    SwitchProject,  // text: the stored name
    AskResetProject,
    StartRenameProject,
    AskDeleteProject,
    SetRenameText,
    RenameProject,
    CancelRenameProject,
    DeleteProject,
    CancelDeleteProject,
    ResetProject,
    CancelResetProject,
    // set-up dialog
    SetSetupMetadataWizard,  // on
    SetSetupAudioLabels,     // on
    ConfirmSetup,
    CloseSetup,
    // wizard
    ToggleWizardAngle,  // index
    ConfirmWizardAngles,
    CycleWizardPartRole,  // index
    SetWizardRemember,    // on
    ConfirmWizardNames,
    SkipWizardName,
    // "/" dialog
    SetSlashChoice,  // text: "left", "right" or "combine"
    ApplySlashChoice,
    ApplySlashChoiceToAll,
    RememberSlashChoice,
    // variables help
    SetVariablesPattern,  // text
    InsertPlaceholder,    // text
    ApplyVariablesPattern,
    CloseVariablesHelp,
    // learn dialog
    SetLearnCameraKey,     // text
    SetLearnChannelLabel,  // index, text
    SetUseLearnedLabels,   // on
    LearnPreviousCamera,
    LearnNextCamera,
    SaveLearnedLabels,
    CloseLearnDialog,
    // incomplete packages
    DismissEssenceWarning,
    // rollback dialog
    PickRollbackPoint,  // index: the folder, point: the run
    PickNoRollback,     // index: the folder
    SkipRollback,
    StartRollback,
};

struct DialogAction {
    DialogVerb verb = DialogVerb::CloseProjectDialog;
    std::string text;
    std::size_t index = 0;
    std::size_t point = 0;
    bool on = false;
    std::string shown;  // dialog_identity when the handler was drawn
    bool operator==(const DialogAction&) const = default;
};

using DialogEmit = std::function<void(DialogAction)>;

DialogKind dialog_of(DialogVerb verb);

// Which item the open dialog shows: empty while the dialog is closed. Only what makes the dialog
// another dialog counts (its job, name or camera), never what the user is editing in it, so quick
// typing is never dropped.
std::string dialog_identity(const AppState& state, DialogKind kind);

// Carries out the action with the controller action behind its verb, unless the dialog has closed
// or moved on since it was drawn. Returns whether it ran.
bool apply_dialog_action(Controller& controller, const DialogAction& action);

}  // namespace ovik::ui
