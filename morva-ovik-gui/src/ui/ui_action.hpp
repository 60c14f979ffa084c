#pragma once

// What the page's events ask of the program, as data: components attach handlers that emit a
// UiAction, and AppRuntime::apply (app_runtime.hpp) carries each one out on the UI thread. Add one
// struct per user intent; keep them plain values so tests can compare what was emitted.

#include <functional>
#include <string>
#include <variant>

#include "ui/column_actions.hpp"
#include "ui/dialog_action.hpp"
#include "web_view/node.hpp"

namespace ovik::ui {

namespace ui_action {
struct OpenProjectDialog {
    bool operator==(const OpenProjectDialog&) const = default;
};
struct OpenWizard {
    bool operator==(const OpenWizard&) const = default;
};
struct OpenLearn {
    bool operator==(const OpenLearn&) const = default;
};
struct OpenAbout {
    bool operator==(const OpenAbout&) const = default;
};
// The About dialog's own buttons and backdrop, and its licences dialog.
struct SetAboutOpen {
    bool open = false;
    bool operator==(const SetAboutOpen&) const = default;
};
struct SetLicensesOpen {
    bool open = false;
    bool operator==(const SetLicensesOpen&) const = default;
};
// A link of the About dialog: opened in the default browser, https only.
struct OpenLink {
    std::string url;
    bool operator==(const OpenLink&) const = default;
};
// The update window's three buttons.
struct CheckForUpdates {
    bool operator==(const CheckForUpdates&) const = default;
};
struct InstallUpdate {
    bool operator==(const InstallUpdate&) const = default;
};
struct CloseUpdateWindow {
    bool operator==(const CloseUpdateWindow&) const = default;
};
}  // namespace ui_action

// The dialogs' handlers emit a DialogAction (ui/dialog_action.hpp).
using UiAction = std::variant<ui_action::OpenProjectDialog, ui_action::OpenWizard, ui_action::OpenLearn,
                              ui_action::OpenAbout, ui_action::SetAboutOpen, ui_action::SetLicensesOpen,
                              ui_action::OpenLink, ui_action::CheckForUpdates, ui_action::InstallUpdate,
                              ui_action::CloseUpdateWindow, DialogAction, ColumnAction>;

using Emit = std::function<void(UiAction)>;

// A handler that emits the action whatever the event carries (a click).
inline web_view::Handler emits(const Emit& emit, UiAction action) {
    return [emit, action](const web_view::UiEvent&) { emit(action); };
}

}  // namespace ovik::ui
