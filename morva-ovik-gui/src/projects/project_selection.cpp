#include "projects/project_selection.hpp"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "log/failure_log.hpp"
#include "memory/mod.hpp"

namespace ovik {
namespace {

// Loads one project's row into the working copy on an open connection; see apply_project_settings.
void load_project_row(AppState& state, MemoryConnection& memory, const std::string& project) {
    state.session_convention.reset();
    auto row = load_project_settings(memory, project);
    if (!row) {
        state.unreadable_settings_of = project;
        return;
    }
    if (state.unreadable_settings_of == project) state.unreadable_settings_of.reset();
    if (*row) {
        copy_stored_settings(state.settings, **row);
        return;
    }
    // No row: the naming of the default project, everything else carried over.
    std::optional<ProjectSettings> fallback;
    if (project != default_project_name) {
        if (auto stored = load_project_settings(memory, default_project_name); stored && *stored) {
            fallback = std::move(**stored);
        }
    }
    const ProjectSettings naming = fallback ? std::move(*fallback) : default_project_settings();
    state.settings.mode = naming.mode;
    state.settings.pattern = naming.pattern;
    state.settings.prefix = naming.prefix;
    state.settings.convention = naming.convention;
}

// One write on a connection of its own. The user is never told of a failed write (the working
// copy keeps the edit and the next write stores it all again), so it is logged instead.
template <class Write>
void write_memory(std::string_view what, Write&& write) {
    auto memory = open_memory();
    if (!memory) {
        log_failure(what, memory.error());
        return;
    }
    if (CoreResult<void> written = write(*memory); !written) log_failure(what, written.error());
}

bool project_is_known(MemoryConnection& memory, const std::string& project) {
    if (auto names = list_project_names(memory); names && std::ranges::find(*names, project) != names->end()) {
        return true;
    }
    auto folders = list_project_folders(memory, project);
    return folders && !folders->empty();
}

}  // namespace

AppState load_initial_state() {
    AppState state;
    auto memory = open_memory();
    if (!memory) return state;
    if (auto row = load_project_settings(*memory, default_project_name); !row) {
        state.unreadable_settings_of = default_project_name;
    } else if (*row) {
        copy_stored_settings(state.settings, **row);
    }
    auto last = get_last_project(*memory);
    if (!last || !*last) return state;
    const std::string& project = **last;
    if (project_is_known(*memory, project)) {
        state.current_project = project;
        load_project_row(state, *memory, project);
    }
    return state;
}

void apply_project_settings(AppState& state, const std::string& project) {
    auto memory = open_memory();
    if (!memory) return;
    load_project_row(state, *memory, project);
}

void select_project(AppState& state, const std::optional<std::string>& project) {
    if (state.current_project == project) return;
    state.current_project = project;
    state.history.reset();
    apply_project_settings(state, project.value_or(default_project_name));
    write_memory("could not store the last project",
                 [&](MemoryConnection& memory) { return set_last_project(memory, project); });
}

void save_project(const AppState& state, const std::string& project) {
    if (state.unreadable_settings_of == project) return;
    ProjectSettings row = to_project_settings(state.settings);
    if (state.session_convention && state.session_convention->project == project) {
        row.convention = state.session_convention->stored;
    }
    write_memory(fmt::format("could not store the settings of the project {}", project),
                 [&](MemoryConnection& memory) { return save_project_settings(memory, project, row); });
}

void save_current_project(const AppState& state) { save_project(state, current_project_name(state)); }

void list_projects(AppState& state) {
    if (!state.project_dialog) return;
    std::vector<std::string> names;
    if (auto memory = open_memory()) {
        if (auto listed = list_project_names(*memory)) names = std::move(*listed);
    }
    state.project_dialog->projects = std::move(names);
}

}  // namespace ovik
