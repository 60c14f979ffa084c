#pragma once

// What the columns' handlers ask for, as data, and how the runtime carries it out on the UI
// thread: through the controller's actions, the native folder picker and the columns' own view
// state. A drop or a pick of several folders makes one job per folder, in order; a drop that
// carries no path does nothing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "actions/controller.hpp"
#include "ui/columns_state.hpp"
#include "web_view/folder_picker.hpp"

namespace ovik::ui {

namespace column_action {
struct AddFolders {
    std::vector<std::filesystem::path> folders;  // from the native drag data
    bool operator==(const AddFolders&) const = default;
};
struct BrowseFolders {
    bool operator==(const BrowseFolders&) const = default;
};
// A drag entered or left the drop zone or one of its elements (both bubble to the zone), or
// ended there with a drop.
enum class Drag : std::uint8_t { Enter, Leave, Drop };
struct DragOverZone {
    Drag what = Drag::Enter;
    bool operator==(const DragOverZone&) const = default;
};
struct SelectJob {
    JobId job_id = 0;
    bool operator==(const SelectJob&) const = default;
};
struct RemoveJob {
    JobId job_id = 0;
    bool operator==(const RemoveJob&) const = default;
};
enum class TextSetting : std::uint8_t { NamingMode, Pattern, Prefix, SlashMode, SlashSeparator, Operation };
struct SetText {
    TextSetting setting = TextSetting::Pattern;
    std::string value;  // as typed or chosen: no trimming, no check
    bool operator==(const SetText&) const = default;
};
enum class FlagSetting : std::uint8_t { ResMarker, UseAudioLabels, InPlace };
struct SetFlag {
    FlagSetting setting = FlagSetting::InPlace;
    bool on = false;
    bool operator==(const SetFlag&) const = default;
};
struct ChooseDestination {
    bool operator==(const ChooseDestination&) const = default;
};
struct OpenVariablesHelp {
    bool operator==(const OpenVariablesHelp&) const = default;
};
struct Process {
    bool operator==(const Process&) const = default;
};
struct RollbackRun {
    JobId job_id = 0;
    bool operator==(const RollbackRun&) const = default;
};
struct ToggleJobCard {
    JobId job_id = 0;
    bool operator==(const ToggleJobCard&) const = default;
};
struct ToggleHistory {
    bool operator==(const ToggleHistory&) const = default;
};
}  // namespace column_action

using ColumnAction =
    std::variant<column_action::AddFolders, column_action::BrowseFolders, column_action::DragOverZone,
                 column_action::SelectJob, column_action::RemoveJob, column_action::SetText, column_action::SetFlag,
                 column_action::ChooseDestination, column_action::OpenVariablesHelp, column_action::Process,
                 column_action::RollbackRun, column_action::ToggleJobCard, column_action::ToggleHistory>;

// What carrying out a column action needs; the runtime owns all of it for the whole run.
struct ColumnsServices {
    Controller& controller;
    web_view::FolderPicker& folder_picker;
    ColumnsViewState& view;
    std::function<void()> request_render;  // after a change of the view state
};

void apply_column_action(const ColumnAction& action, ColumnsServices& services);

// The History section's effect, run after every state write and when the section opens: while
// the section is open, loads the current project's run history unless it is loaded or loading.
void reload_history_if_open(ColumnsServices& services);

}  // namespace ovik::ui
