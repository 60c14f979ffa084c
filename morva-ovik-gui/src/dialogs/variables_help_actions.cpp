/*
 * Edits a copy of the naming pattern in state->variables_help, whose presence also means that the
 * help is open: an edit arriving after it closed changes nothing, and the settings change only
 * when the copy is applied.
 */
#include "dialogs/variables_help_actions.hpp"

#include "projects/project_selection.hpp"

namespace ovik {

void open_variables_help(AppStore& store) {
    auto state = store.write();
    state->variables_help = state->settings.pattern;
}

void set_variables_pattern(AppStore& store, std::string text) {
    auto state = store.write();
    if (state->variables_help) *state->variables_help = std::move(text);
}

void insert_placeholder(AppStore& store, const std::string& placeholder) {
    auto state = store.write();
    if (state->variables_help) state->variables_help->append(placeholder);
}

void apply_variables_pattern(Controller& controller) {
    auto state = controller.state.write();
    // Taking the text out closes the help, and a second call finds nothing and does not store the
    // project again.
    auto text = std::exchange(state->variables_help, std::nullopt);
    if (!text) return;
    state->settings.pattern = std::move(*text);
    save_current_project(*state, controller.effects);
}

void close_variables_help(AppStore& store) {
    auto state = store.write();
    state->variables_help.reset();
}

}  // namespace ovik
