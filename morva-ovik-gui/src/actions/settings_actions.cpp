/*
 * Applies edits to the working settings. The setters that go through the helper change one setting
 * and save the current project under a single write guard. The destination takes another path: it
 * is looked up on disk before the guard is taken, then either replaces the stored path and
 * identity together or leaves them alone and records why it was refused.
 */
#include "actions/controller.hpp"
#include "posix/folder_as_added.hpp"
#include "projects/project_selection.hpp"

namespace ovik {
namespace {

template <class Edit>
void edit_and_save(Controller& controller, Edit&& edit) {
    // Held across both steps, so what is saved includes this edit and no other writer's change can
    // come between.
    auto state = controller.state.write();
    edit(state->settings);
    save_current_project(*state, controller.effects);
}

}  // namespace

void set_naming_mode(Controller& controller, TextChoice<NamingMode> mode) {
    edit_and_save(controller, [&](WorkingSettings& s) { s.mode = std::move(mode); });
}
void set_pattern(Controller& controller, std::string pattern) {
    edit_and_save(controller, [&](WorkingSettings& s) { s.pattern = std::move(pattern); });
}
void set_prefix(Controller& controller, std::string prefix) {
    edit_and_save(controller, [&](WorkingSettings& s) { s.prefix = std::move(prefix); });
}
void set_res_marker(Controller& controller, bool on) {
    edit_and_save(controller, [&](WorkingSettings& s) { s.res_marker = on; });
}
void set_slash_mode(Controller& controller, TextChoice<SlashMode> mode) {
    edit_and_save(controller, [&](WorkingSettings& s) {
        s.slash_mode = std::move(mode);
        // Changing either the mode or the separator clears this mark, since the pair is then no
        // longer the remembered one.
        s.slash_remembered = false;
    });
}
void set_slash_separator(Controller& controller, std::string separator) {
    edit_and_save(controller, [&](WorkingSettings& s) {
        s.slash_separator = std::move(separator);
        s.slash_remembered = false;
    });
}
void set_use_audio_labels(Controller& controller, bool on) {
    edit_and_save(controller, [&](WorkingSettings& s) { s.use_audio_labels = on; });
}
void set_in_place(Controller& controller, bool on) {
    edit_and_save(controller, [&](WorkingSettings& s) { s.in_place = on; });
}
void set_operation(Controller& controller, TextChoice<RunOperation> operation) {
    edit_and_save(controller, [&](WorkingSettings& s) { s.operation = std::move(operation); });
}
void set_destination(AppStore& store, std::optional<std::filesystem::path> destination) {
    // Resolved before the write: it looks at the disk.
    std::optional<CoreResult<NamedFolder>> added;
    // Stays empty when the destination is being cleared, which is not a refusal: the check below
    // passes and both fields are reset.
    if (destination) added = folder_as_added(*destination);
    auto state = store.write();
    if (added && !*added) {
        // The destination the user had stays: a run must not follow another user's link either way
        // (the user's clips into their folder, or theirs into the user's).
        state->destination_refusal = added->error().text();
        return;
    }
    state->destination_refusal.reset();
    // Identity and path come from the same lookup, so they must be stored together to describe one
    // folder.
    state->settings.destination_identity = added ? (*added)->identity : std::nullopt;
    state->settings.destination = added ? std::optional((*added)->path) : std::nullopt;
}

}  // namespace ovik
