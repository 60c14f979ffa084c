#pragma once

// The whole state of the user interface: one record in one store, written on the UI thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "state/dialog_records.hpp"
#include "state/history_records.hpp"
#include "state/job_records.hpp"
#include "state/working_settings.hpp"
#include "state_store/store.hpp"

namespace ovik {

// A run folder that a process or rollback job of this job is working on. No second such job starts
// on a folder claimed here; the claim ends when the job's final event is applied.
struct RunFolderClaim {
    enum class Kind { Process, Rollback };
    JobId job_id = 0;
    Kind kind = Kind::Process;
    std::filesystem::path folder;
    bool operator==(const RunFolderClaim&) const = default;
};

struct AppState {
    std::optional<JobId> selected_job;
    std::vector<SourceJob> jobs;
    WorkingSettings settings;
    // Why the destination last chosen was not set (it lies behind another user's link, or could not be
    // looked at), until one is set: the Analysis column says so while the previous destination stays.
    std::optional<std::string> destination_refusal;
    std::optional<std::string> current_project;  // none: the default project "_default"
    std::optional<SlashDialogState> slash_dialog;
    std::optional<RollbackDialogState> rollback_dialog;
    std::optional<EssenceDialogState> essence_dialog;
    std::optional<ProjectDialogState> project_dialog;
    std::optional<SetupDialogState> setup_dialog;
    std::optional<WizardDialogState> wizard_dialog;
    std::optional<LearnDialogState> learn_dialog;
    std::optional<std::string> variables_help;
    std::optional<ProjectHistory> history;
    JobId next_job_id = 0;
    bool history_loading = false;
    bool check_new_media = false;

    // Run folders with a process or rollback job in flight.
    std::vector<RunFolderClaim> run_folders_in_flight;
    // Grows each time "Process" found that the selected job's plan no longer holds on disk; the
    // Analysis column's analysis is made again whenever it changes.
    std::uint64_t analysis_recheck = 0;
    // The project whose stored settings could not be read when it was last loaded: its row is never
    // overwritten with the working copy, which does not hold that row's values.
    std::optional<std::string> unreadable_settings_of;
    // A convention confirmed in the wizard without "Remember for this show" names this session's
    // files only: while it is in the working settings, saves of its project store the convention
    // that project had before. Loading a project's settings ends it.
    struct SessionConvention {
        std::string project;
        std::optional<NameConvention> stored;  // what the project's row keeps
        bool operator==(const SessionConvention&) const = default;
    };
    std::optional<SessionConvention> session_convention;

    bool operator==(const AppState&) const = default;
};

using AppStore = state_store::Store<AppState>;

inline constexpr const char* default_project_name = "_default";

// The job with this number, or null.
SourceJob* find_job(AppState& state, JobId id);
const SourceJob* find_job(const AppState& state, JobId id);
// The selected job, or null when none is selected or the selected one is gone.
SourceJob* find_selected_job(AppState& state);
const SourceJob* find_selected_job(const AppState& state);
// The job a dialog about scanned files is for: the selected job when it was scanned, else the
// first scanned job; null when no job was scanned.
const SourceJob* find_scanned_job(const AppState& state);

// The stored name of the current project: its name, or "_default".
std::string current_project_name(const AppState& state);

}  // namespace ovik
