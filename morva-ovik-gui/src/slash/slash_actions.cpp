/*
 * Turns the "/" dialog's buttons into entries of the job's `slash_choices`. The handlers that
 * close the dialog move it out of the state first and then work on that local copy, so an early
 * return leaves it closed. Accepting one name may put a new dialog back for the waiting names,
 * while the other two handlers store all of them at once.
 */
#include "slash/slash_actions.hpp"

#include "projects/project_selection.hpp"
#include "slash/slash_dialog.hpp"

namespace ovik {
namespace {

// Stores the taken dialog's pair under its name and every remaining name, when the job is there.
void store_for_all(AppState& state, const SlashDialogState& dialog) {
    auto* job = find_job(state, dialog.job_id);
    if (job == nullptr) return;
    const SlashHandling pair{dialog.choice, dialog.separator};
    job->slash_choices.insert_or_assign(dialog.name, pair);
    for (const auto& name : dialog.remaining) job->slash_choices.insert_or_assign(name, pair);
}

std::optional<SlashDialogState> take_slash_dialog(AppState& state) {
    // Moving out of an optional leaves it engaged with an emptied value, so the reset below is
    // what really closes the dialog.
    std::optional<SlashDialogState> taken = std::move(state.slash_dialog);
    state.slash_dialog.reset();
    return taken;
}

}  // namespace

void set_slash_choice(AppStore& store, TextChoice<SlashMode> choice) {
    auto state = store.write();
    if (state->slash_dialog) state->slash_dialog->choice = std::move(choice);
}

void apply_slash_choice(AppStore& store) {
    auto state = store.write();
    auto dialog = take_slash_dialog(*state);
    if (!dialog) return;
    auto* job = find_job(*state, dialog->job_id);
    if (job == nullptr) return;
    // The pair is copied here because its parts are moved into the next dialog below.
    job->slash_choices.insert_or_assign(dialog->name, SlashHandling{dialog->choice, dialog->separator});
    // Without a scan there are no files to preview, so the waiting names stay undecided.
    if (dialog->remaining.empty() || !job->scan) return;
    state->slash_dialog = next_slash_dialog(job->id, *job->scan, clone_settings(state->settings),
                                            std::move(dialog->remaining),
                                            SlashHandling{std::move(dialog->choice), std::move(dialog->separator)});
}

void apply_slash_choice_to_all(AppStore& store) {
    auto state = store.write();
    auto dialog = take_slash_dialog(*state);
    if (!dialog) return;
    store_for_all(*state, *dialog);
}

void remember_slash_choice(Controller& controller) {
    auto state = controller.state.write();
    auto dialog = take_slash_dialog(*state);
    if (!dialog) return;
    store_for_all(*state, *dialog);
    // Reached even when the job is gone: the settings then still take the choice.
    state->settings.slash_mode = dialog->choice;
    state->settings.slash_separator = dialog->separator;
    state->settings.slash_remembered = true;
    save_current_project(*state, controller.effects);
}

}  // namespace ovik
