#include "projects/project_selection.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "log/failure_log.hpp"
#include "memory/mod.hpp"

namespace ovik {
namespace {

using SettingsRow = CoreResult<std::optional<ProjectSettings>>;

// The project's stored row (none: no row) on the connection, or why it cannot be read, which is
// logged: the caller then keeps the working copy away from that row.
SettingsRow read_row(CoreResult<MemoryConnection>& memory, const std::string& project) {
    SettingsRow row = memory ? load_project_settings(*memory, project) : SettingsRow(std::unexpected(memory.error()));
    if (!row) log_failure(fmt::format("could not read the settings of the project {}", project), row.error());
    return row;
}

// Loads one project's row into the working copy; see apply_project_settings.
void load_project_row(AppState& state, CoreResult<MemoryConnection>& memory, const std::string& project) {
    state.session_convention.reset();
    auto row = read_row(memory, project);
    if (!row) {
        state.unreadable_settings_of = project;
        return;
    }
    if (state.unreadable_settings_of == project) state.unreadable_settings_of.reset();
    if (*row) {
        copy_stored_settings(state.settings, **row);
        return;
    }
    // No row: the naming of the default project (the built-in one when that cannot be read either),
    // everything else carried over.
    std::optional<ProjectSettings> fallback;
    if (project != default_project_name) {
        if (auto stored = read_row(memory, default_project_name); stored && *stored) fallback = std::move(**stored);
    }
    const ProjectSettings naming = fallback ? std::move(*fallback) : default_project_settings();
    state.settings.mode = naming.mode;
    state.settings.pattern = naming.pattern;
    state.settings.prefix = naming.prefix;
    state.settings.convention = naming.convention;
}

// Whether the last project still exists: listed, or with remembered folders. A list that cannot be
// read counts as not listing it.
bool project_is_known(MemoryConnection& memory, const std::string& project) {
    auto names = list_project_names(memory);
    if (!names) log_failure("could not read the project names", names.error());
    if (names && std::ranges::find(*names, project) != names->end()) return true;
    auto folders = list_project_folders(memory, project);
    if (!folders) log_failure(fmt::format("could not list the folders of the project {}", project), folders.error());
    return folders && !folders->empty();
}

}  // namespace

AppState load_initial_state(const EffectContext& context) {
    AppState state;
    auto memory = context.open_memory();
    // A memory that cannot be opened is a "_default" row that cannot be read: the defaults show,
    // and are not stored over that row should the memory open again later.
    if (auto row = read_row(memory, default_project_name); !row) {
        state.unreadable_settings_of = default_project_name;
    } else if (*row) {
        copy_stored_settings(state.settings, **row);
    }
    if (!memory) return state;
    auto last = get_last_project(*memory);
    if (!last) log_failure("could not read the last project", last.error());
    if (!last || !*last) return state;
    const std::string& project = **last;
    if (project_is_known(*memory, project)) {
        state.current_project = project;
        load_project_row(state, memory, project);
    }
    return state;
}

void apply_project_settings(AppState& state, const std::string& project, const EffectContext& context) {
    auto memory = context.open_memory();
    load_project_row(state, memory, project);
}

void select_project(AppState& state, const std::optional<std::string>& project, const EffectContext& context) {
    if (state.current_project == project) return;
    state.current_project = project;
    state.history.reset();
    apply_project_settings(state, project.value_or(default_project_name), context);
    // A failed write is only logged: the next selection stores the last project again.
    with_memory_logged(context, "could not store the last project",
                       [&](MemoryConnection& memory) { return set_last_project(memory, project); });
}

void save_project(const AppState& state, const std::string& project, const EffectContext& context) {
    if (state.unreadable_settings_of == project) return;
    ProjectSettings row = to_project_settings(state.settings);
    if (state.session_convention && state.session_convention->project == project) {
        row.convention = state.session_convention->stored;
    }
    // A failed write is only logged: the working copy keeps the edit, and the next write stores it
    // all again.
    with_memory_logged(context, fmt::format("could not store the settings of the project {}", project),
                       [&](MemoryConnection& memory) { return save_project_settings(memory, project, row); });
}

void save_current_project(const AppState& state, const EffectContext& context) {
    save_project(state, current_project_name(state), context);
}

std::vector<std::string> read_project_names(const EffectContext& context) {
    auto names = with_memory_logged(context, "could not read the project names",
                                    [](MemoryConnection& memory) { return list_project_names(memory); });
    return names ? std::move(*names) : std::vector<std::string>{};
}

void list_projects(AppState& state, const EffectContext& context) {
    if (!state.project_dialog) return;
    state.project_dialog->projects = read_project_names(context);
}

}  // namespace ovik
