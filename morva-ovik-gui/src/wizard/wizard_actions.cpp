/*
 * Carries the wizard from its opening, through the ticked camera angles and one package name at a
 * time, to the stored naming convention. All its progress is in state->wizard_dialog: unset is
 * closed, set with angles is the angle step, set without them is the naming step. Confirming or
 * skipping a name takes that value out, and advance_wizard puts the next step in while names
 * remain. When the last name is done, the learn dialog opens if learn_after asks for it.
 */
#include "wizard/wizard_actions.hpp"

#include <algorithm>

#include "learn/learn_actions.hpp"
#include "projects/project_selection.hpp"
#include "wizard/wizard_steps.hpp"

namespace ovik {
namespace {

// Null both for a job that is not found and for one without a scan. The pointer leads into the
// state, so it is good only while the caller holds the state and leaves the job's scan alone.
const ScanOutput* scan_of(const AppState& state, JobId job_id) {
    const auto* job = find_job(state, job_id);
    return job != nullptr && job->scan ? &*job->scan : nullptr;
}

}  // namespace

void open_wizard_dialog(AppStore& store) {
    auto state = store.write();
    const SourceJob* job = find_scanned_job(*state);
    if (job == nullptr) return;
    const WorkingSettings settings = clone_settings(state->settings);
    auto names = wizard_candidate_names(*job->scan, settings);
    if (names.empty()) {
        state->wizard_dialog.reset();
        return;
    }
    auto angles = wizard_angles(*job->scan, settings);
    // With fewer than two cameras there is nothing to choose, so naming starts at once with all
    // candidates.
    if (angles.size() >= 2) {
        WizardDialogState step;
        // This step has no current name, so all candidates wait in `remaining`. Confirming the
        // angles does not use them: it gathers names from the ticked rows.
        step.remaining = std::move(names);
        step.angles = std::move(angles);
        step.job_id = job->id;
        state->wizard_dialog = std::move(step);
    } else {
        state->wizard_dialog = build_wizard_step(job->id, *job->scan, settings, std::move(names));
    }
}

// The row index comes from a page drawn earlier, so it is checked against the list as it is now.
void toggle_wizard_angle(AppStore& store, std::size_t row) {
    auto state = store.write();
    auto& wizard = state->wizard_dialog;
    if (!wizard || !wizard->angles || row >= wizard->angles->size()) return;
    (*wizard->angles)[row].checked = !(*wizard->angles)[row].checked;
}

void confirm_wizard_angles(AppStore& store) {
    auto state = store.write();
    auto& wizard = state->wizard_dialog;
    if (!wizard || !wizard->angles) return;
    // Keeps each name once, in the order first met: cameras with {x, y} and {y, z} give x, y, z.
    // The rows are not filtered by delimiter, so a name that cannot be cut into parts can get
    // through here.
    std::vector<std::string> names;
    for (const auto& angle : *wizard->angles) {
        if (!angle.checked) continue;
        for (const auto& name : angle.names) {
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    if (names.empty()) return;
    const ScanOutput* scan = scan_of(*state, wizard->job_id);
    // Without the scan there is nothing to build a step or preview from, so the wizard closes.
    if (scan == nullptr) {
        wizard.reset();
        return;
    }
    auto step = build_wizard_step(wizard->job_id, *scan, clone_settings(state->settings), std::move(names));
    // The new step starts from defaults, so the wish to open the learn dialog must be copied over
    // before the old state is replaced.
    step.learn_after = wizard->learn_after;
    wizard = std::move(step);
}

void cycle_wizard_part_role(AppStore& store, std::size_t part) {
    auto state = store.write();
    auto& wizard = state->wizard_dialog;
    if (!wizard || part >= wizard->parts.size()) return;
    wizard->parts[part].role = next(wizard->parts[part].role);
    // The role change stands even if the scan is gone; only the preview then keeps its earlier
    // text.
    if (const ScanOutput* scan = scan_of(*state, wizard->job_id)) {
        wizard->preview = preview_wizard_name(*scan, clone_settings(state->settings), wizard->name, wizard->parts);
    }
}

void set_wizard_remember(AppStore& store, bool on) {
    auto state = store.write();
    if (state->wizard_dialog) state->wizard_dialog->remember = on;
}

// The learn dialog is opened after the block, because open_learn_dialog takes the store itself and
// the write access held inside must end first.
void confirm_wizard_names(Controller& controller) {
    bool open_learn = false;
    {
        auto state = controller.state.write();
        // Clearing the dialog first means that it stays closed unless advance_wizard stores a next
        // step, and that a second "OK" with no wizard open does nothing.
        auto taken = std::exchange(state->wizard_dialog, std::nullopt);
        if (!taken) return;
        std::vector<Segment> roles;
        roles.reserve(taken->parts.size());
        for (const auto& part : taken->parts) roles.push_back(part.role);
        auto convention = NameConvention::from_name(taken->name, std::move(roles));
        if (!convention) {
            // A name without parts gives no convention: OK steps on as "Skip" does, so the names
            // after it and the learn dialog the set-up asked for still come.
            open_learn = advance_wizard(*state, *taken) && taken->learn_after;
        } else {
            // session_convention keeps the convention from before the first unremembered change.
            // It must be filled before the settings are overwritten below, and only once per
            // project: with two names confirmed in a row, the second would otherwise store the
            // first one's convention as the earlier one. Remembering drops it.
            if (taken->remember) {
                state->session_convention.reset();
            } else if (!state->session_convention ||
                       state->session_convention->project != current_project_name(*state)) {
                state->session_convention =
                    AppState::SessionConvention{current_project_name(*state), state->settings.convention};
            }
            // Must come before advance_wizard, which reads the settings to give the next name its
            // roles and preview, and before the project is saved.
            state->settings.convention = std::move(convention);
            const bool ended = advance_wizard(*state, *taken);
            if (taken->remember) save_current_project(*state, controller.effects);
            open_learn = ended && taken->learn_after;
        }
    }
    if (open_learn) open_learn_dialog(controller.state);
}

// Leaves the convention as it is. The learn dialog opens only when no step follows, so skipping
// the first of two names does not open it yet.
void skip_wizard_name(AppStore& store) {
    bool open_learn = false;
    {
        auto state = store.write();
        auto taken = std::exchange(state->wizard_dialog, std::nullopt);
        if (!taken) return;
        open_learn = advance_wizard(*state, *taken) && taken->learn_after;
    }
    if (open_learn) open_learn_dialog(store);
}

}  // namespace ovik
