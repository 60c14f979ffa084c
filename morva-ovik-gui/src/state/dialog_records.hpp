#pragma once

// The records of the dialogs held in AppState. Each is present while its dialog is open. The
// records of the dialogs whose actions are not here yet hold only what the controller reads.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "convention.hpp"
#include "state/job_records.hpp"

namespace ovik {

// Why an outside folder cannot be allowed: the folder a path names must be exactly where the dialog
// shows it, a plain folder reached from "/" without a link or "..", so that allowing it allows that
// folder and nothing else.
enum class NotAllowable {
    ThroughLink,  // a component of its path is a link, or "..": it is not where its path says
    Missing,      // it did not exist when the history was read
    NotAFolder,   // something that is no folder stands on its path
    TooLong,      // its path is longer than the system allows a path to be: it names nothing
};

// A folder outside the history's own that undoing a run would move files back into or out of, with
// how many, and which folder it was when the history was read. Only that folder: a folder below it
// is an outside folder of its own.
struct OutsideFolder {
    std::filesystem::path folder;
    std::optional<FolderIdentity> identity;
    std::uint64_t files = 0;
    std::optional<NotAllowable> refused;  // why it cannot be allowed; nothing when it can
    bool operator==(const OutsideFolder&) const = default;
};

// One run of a folder's rollback history as the rollback dialog offers it.
struct RollbackPoint {
    std::string created_utc;
    TextChoice<RunOperation> operation = no_choice<RunOperation>();  // as the history file gives it
    std::string example_before;  // file name of the run's first entry before the run
    std::string example_after;   // and after it
    std::uint64_t files = 0;
    // The entries an undo attempts: Done ones, and Planned ones a stopped run left whose file is at
    // its new name.
    std::uint64_t undoable = 0;
    // For the entries of a run that no record of this program vouches for (known_runs.hpp): the
    // folders outside the history's own that their undo would change, which it may do only where the
    // user allows it, and the folders it never may (NotAllowable). Sorted by path.
    std::vector<OutsideFolder> outside;
    std::string digest;  // run_digest: the run is chosen by its position, its time and this
    bool operator==(const RollbackPoint&) const = default;
};

struct RollbackFolder {
    std::optional<std::size_t> chosen = 0;  // undo this run and every later one; none: keep the names
    std::filesystem::path folder;
    std::vector<RollbackPoint> points;  // one per run, in the history's order
    // Why the folder's history could not be read: it then has no points and nothing is chosen, and
    // the dialog says so rather than passing the folder over in silence.
    std::optional<std::string> refused;
    std::optional<FolderIdentity> identity;  // of the folder the points were read from; the undo acts there only
    // The outside folders (RollbackPoint::outside) the user allowed this rollback to change; every
    // one starts not allowed.
    std::vector<std::filesystem::path> allowed;
    // The digest of the history's text as the points were read from it (load_history): the undo acts
    // only on that same text, else the dialog is shown again.
    std::string history_digest;
    // The records of the program's own runs are not relied on here: the project memory could not note
    // them as spent when the user last rolled back, so every folder outside the history's own that
    // the runs would change is offered to allow, and the undo reads no record.
    bool without_records = false;
    bool operator==(const RollbackFolder&) const = default;
};

struct RollbackDialogState {
    std::vector<RollbackFolder> folders;
    std::vector<JobId> queued_jobs;
    JobId job_id = 0;
    bool operator==(const RollbackDialogState&) const = default;
};

struct EssenceDialogState {
    JobId job_id = 0;
    std::vector<JobId> jobs;
    bool operator==(const EssenceDialogState&) const = default;
};

struct ProjectDialogState {
    std::vector<std::string> projects;
    std::string new_name;
    std::string rename_text;
    std::optional<std::string> renaming;
    std::optional<std::string> confirm_delete;
    std::optional<std::string> confirm_reset;
    bool media_differs = false;
    bool operator==(const ProjectDialogState&) const = default;
};

// The "/" dialog: one package name holding "/" being decided for a job, the job's further such
// names after it, the option chosen now and the whole new file name each option would give.
struct SlashDialogState {
    std::string name;
    std::vector<std::string> remaining;
    TextChoice<SlashMode> choice = no_choice<SlashMode>();
    std::string separator;  // the joiner that goes with the choice
    std::string preview_left;
    std::string preview_right;
    std::string preview_combine;
    JobId job_id = 0;
    bool operator==(const SlashDialogState&) const = default;
};

// The set-up offered right after a project was created, for one scanned job.
struct SetupDialogState {
    std::string project;         // shown in the title only
    JobId job_id = 0;
    bool metadata_wizard = true;  // "Set up Metadata Wizard"
    bool audio_labels = false;    // "Set up Audio Labels"
    bool operator==(const SetupDialogState&) const = default;
};

// One token of the package name the wizard asks about, with the role it has now.
struct WizardPart {
    std::string text;
    Segment role = Segment::Project;
    bool operator==(const WizardPart&) const = default;
};

// One camera-angle row: the camera letter and the "/"-handled package names of its groups.
struct WizardAngle {
    std::string camera;
    std::vector<std::string> names;
    bool checked = false;
    bool operator==(const WizardAngle&) const = default;
};

// The metadata wizard: the angle step while `angles` is present, else the naming step of `name`.
struct WizardDialogState {
    std::string name;
    std::vector<std::string> remaining;
    std::vector<WizardPart> parts;
    std::string preview;
    std::optional<std::vector<WizardAngle>> angles;
    JobId job_id = 0;
    bool remember = true;     // "Remember for this show"
    bool learn_after = false; // open the learn dialog when the wizard ends
    bool operator==(const WizardDialogState&) const = default;
};

// The learn dialog: the audio channels of each camera of the selected job and the user's labels.
struct LearnChannel {
    std::string channel;  // the track label, such as "A01"
    std::string label;    // stored trimmed
    bool operator==(const LearnChannel&) const = default;
};

struct LearnCamera {
    std::string camera;  // as read from the package names
    std::string key;     // the "Camera identifier" input, as typed
    std::vector<LearnChannel> channels;
    bool operator==(const LearnCamera&) const = default;
};

struct LearnDialogState {
    std::vector<LearnCamera> cameras;  // in byte order of the camera texts; never empty
    std::size_t step = 0;              // the camera shown now
    bool use_labels = false;
    bool operator==(const LearnDialogState&) const = default;
};

}  // namespace ovik
