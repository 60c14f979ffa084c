// The incomplete-packages warning: the shown job's packages that miss essence files, and how many
// jobs wait with the same warning.

#include <fmt/format.h>

#include "ui/dialog_frame.hpp"
#include "ui/dialogs.hpp"

namespace ovik::ui {

using web_view::element;
using web_view::Node;

std::vector<Node> essence_dialog(const AppState& state, const DialogEmit& emit) {
    if (!state.essence_dialog) return {};
    const EssenceDialogState& d = *state.essence_dialog;
    const DialogHandlers on(state, DialogKind::Essence, emit);

    std::vector<Node> content;
    content.push_back(modal_sub("These packages reference essence files that aren't in the dropped folders. Renaming an "
                                "incomplete package leaves it offline in Avid — check for missing files before processing."));
    // A job removed while its warning shows gives a dialog without rows; "OK" still moves on.
    if (const SourceJob* job = find_job(state, d.job_id)) {
        for (const auto& gap : job->gap_rows) {
            content.push_back(element("div")
                                  .cls("essence-gap")
                                  .add(span("essence-gap-name", fmt::format("{}-{}", gap.name, gap.resolution)))
                                  .add(span("essence-gap-detail", fmt::format("{} — {} of {} essences missing", gap.resolution,
                                                                              gap.missing_count, gap.total))));
        }
    }
    if (!d.jobs.empty()) {
        content.push_back(modal_note(fmt::format("{} more job(s) with incomplete packages after this one.", d.jobs.size())));
    }

    std::vector<Node> out;
    out.push_back(modal("modal", "Incomplete packages", std::move(content),
                        {button("btn primary", "OK", on.run(dialog_action::DismissEssenceWarning{}))}));
    return out;
}

}  // namespace ovik::ui
