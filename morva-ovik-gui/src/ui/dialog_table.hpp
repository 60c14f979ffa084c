#pragma once

// The eight dialogs, one row each, in the order of DialogKind: the key of the slot the dialog is
// drawn in, the component that draws it, and what identifies the item it shows. The slots
// (dialog_slots.cpp), the handlers' identity stamp (dialog_frame.hpp) and the check that drops a
// late action (dialog_action.cpp) all read the dialog's row; its verbs are dialog_action.hpp's
// group of the same kind.

#include <array>
#include <string>
#include <vector>

#include "state/app_state.hpp"
#include "ui/app_view.hpp"
#include "ui/dialog_action.hpp"
#include "web_view/node.hpp"

namespace ovik::ui {

struct DialogRow {
    DialogKind kind;
    // Keys the dialog's root node in its slot, so that one dialog never takes over another's
    // elements when a dialog above it closes.
    const char* key;
    // Draws nothing while the dialog's record is unset.
    std::vector<web_view::Node> (*component)(const AppView& view, const DialogEmit& emit);
    // See dialog_identity.
    std::string (*identity)(const AppState& state);
};

const std::array<DialogRow, dialog_count>& dialog_table();

inline const DialogRow& dialog_row(DialogKind kind) { return dialog_table()[static_cast<std::size_t>(kind)]; }

}  // namespace ovik::ui
