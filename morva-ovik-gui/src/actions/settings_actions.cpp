#include "actions/controller.hpp"
#include "projects/project_selection.hpp"

namespace ovik {
namespace {

template <class Edit>
void edit_and_save(AppStore& store, Edit&& edit) {
    auto state = store.write();
    edit(state->settings);
    save_current_project(*state);
}

}  // namespace

void set_naming_mode(AppStore& store, TextChoice<NamingMode> mode) {
    edit_and_save(store, [&](WorkingSettings& s) { s.mode = std::move(mode); });
}
void set_pattern(AppStore& store, std::string pattern) {
    edit_and_save(store, [&](WorkingSettings& s) { s.pattern = std::move(pattern); });
}
void set_prefix(AppStore& store, std::string prefix) {
    edit_and_save(store, [&](WorkingSettings& s) { s.prefix = std::move(prefix); });
}
void set_res_marker(AppStore& store, bool on) {
    edit_and_save(store, [&](WorkingSettings& s) { s.res_marker = on; });
}
void set_slash_mode(AppStore& store, TextChoice<SlashMode> mode) {
    edit_and_save(store, [&](WorkingSettings& s) {
        s.slash_mode = std::move(mode);
        s.slash_remembered = false;
    });
}
void set_slash_separator(AppStore& store, std::string separator) {
    edit_and_save(store, [&](WorkingSettings& s) {
        s.slash_separator = std::move(separator);
        s.slash_remembered = false;
    });
}
void set_use_audio_labels(AppStore& store, bool on) {
    edit_and_save(store, [&](WorkingSettings& s) { s.use_audio_labels = on; });
}
void set_in_place(AppStore& store, bool on) {
    edit_and_save(store, [&](WorkingSettings& s) { s.in_place = on; });
}
void set_operation(AppStore& store, TextChoice<RunOperation> operation) {
    edit_and_save(store, [&](WorkingSettings& s) { s.operation = std::move(operation); });
}
void set_destination(AppStore& store, std::optional<std::filesystem::path> destination) {
    auto state = store.write();
    state->settings.destination = std::move(destination);
}

}  // namespace ovik
