#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "analysis/display_views.hpp"
#include "state/display.hpp"
#include "ui/columns.hpp"

namespace ovik::ui {
namespace {

using web_view::element;
using web_view::EventType;
using web_view::Node;

// However many conflicts or unreadable files there are, a banner lists this many.
constexpr std::size_t banner_items = 10;

Node banner_list(const std::vector<std::string>& texts) {
    Node list = element("ul");
    for (std::size_t i = 0; i < std::min(texts.size(), banner_items); ++i) list.add(element("li").add_text(texts[i]));
    return list;
}

Node rename_row(const RenameRowView& row) {
    Node node = element("div").cls("rename-row");
    if (row.conflict) node.cls("conflict");
    return std::move(node)
        .add(element("span").cls("track").add_text(row.track))
        .add(element("span").cls("old-name").add_text(row.old_name))
        .add(element("span").cls("arrow").add_text("\u2192"))
        .add(element("span").cls("new-name").add_text(row.new_name));
}

Node package_group_card(const PackageGroupView& group) {
    Node header = element("div").cls("group-header").add(element("span").cls("package-name").add_text(group.name));
    if (group.codec) header.add(element("span").cls("res-badge").cls("codec").add_text(*group.codec));
    header.add(element("span").cls("res-badge").cls(group.badge_class).add_text(group.resolution));
    Node card = element("div").cls("group-card").add(std::move(header));
    if (group.essence_warning) {
        card.add(element("div")
                     .cls("essence-warning")
                     .add_text(fmt::format("\u26a0 {} \u2014 the package may be incomplete", *group.essence_warning)));
    }
    card.children.reserve(card.children.size() + group.rows.size());
    for (const auto& row : group.rows) card.add(rename_row(row));
    return card;
}

std::string joined_lines(const std::vector<std::string>& lines) { return fmt::format("{}", fmt::join(lines, "\n")); }

}  // namespace

std::optional<std::string> process_blocker(const AppState& state, const std::optional<JobAnalysis>& analysis,
                                           bool run_folder_in_use) {
    const SourceJob* job = state.selected_job ? find_job(state, *state.selected_job) : nullptr;
    if (!analysis || job == nullptr) return "no job selected";
    if (!status_is<job_status::Ready>(job->status)) return "job is not ready";
    if (analysis->groups.empty()) return "no usable MXF files";
    if (!analysis->conflicts.empty()) return "naming conflicts must be resolved";
    if (!state.settings.in_place && !state.settings.destination) return "choose a destination folder";
    if (run_folder_in_use) return "another job is working on the run folder";
    return std::nullopt;
}

std::vector<Node> job_analysis_nodes(const SourceJob& job, const std::optional<JobAnalysis>& analysis) {
    std::vector<Node> nodes;
    nodes.push_back(element("div")
                        .attr("style", "padding: 2px 4px;")
                        .add(element("div").attr("style", "font-weight: 700;").add_text(job_title(job.folders)))
                        .add(element("div").cls("summary-line").add_text(joined_lines(folder_display_strings(job.folders)))));
    if (!analysis) return nodes;
    if (!analysis->conflicts.empty()) {
        nodes.push_back(element("div")
                            .cls("banner")
                            .cls("amber")
                            .add(element("div").cls("banner-title").add_text("Naming conflicts \u2014 resolve before processing"))
                            .add(banner_list(analysis->conflicts)));
    }
    if (!analysis->failures.empty()) {
        nodes.push_back(element("div")
                            .cls("banner")
                            .cls("red")
                            .add(element("div")
                                     .cls("banner-title")
                                     .add_text(fmt::format("{} file(s) failed metadata extraction", analysis->failures.size())))
                            .add(banner_list(analysis->failures)));
    }
    for (const auto& group : analysis->groups) nodes.push_back(package_group_card(group));
    return nodes;
}

Node action_bar(const std::optional<std::string>& blocker, const Emit& emit) {
    Node bar = element("div").cls("action-bar");
    if (blocker) bar.add(element("span").cls("summary-line").attr("style", "margin-right: auto;").add_text(*blocker));
    return std::move(bar).add(element("button")
                                  .cls("btn")
                                  .cls("primary")
                                  .attr_if(blocker.has_value(), "disabled")
                                  .on(EventType::Click, emits_column(emit, column_action::Process{}))
                                  .add_text("Process"));
}

Node analysis_column(const AppView& view) {
    const AppState& state = view.state;
    Node column = column_frame("Analysis");
    const SourceJob* job = state.selected_job ? find_job(state, *state.selected_job) : nullptr;
    if (job == nullptr) {
        return std::move(column).add(element("div").cls("column-body").add(
            element("div")
                .cls("analysis-empty")
                .add_text("Nothing to analyse yet.\nDrop a folder in the Jobs column \u2014 its package groups and proposed "
                          "new names will appear here.")));
    }
    static const std::optional<JobAnalysis> none;
    const auto* analysis = view.selected_analysis != nullptr ? view.selected_analysis : &none;
    // The body (settings bar, job block, banners and every row) changes only with what the
    // analysis is made from: kept as drawn while the generation stays, so a progress event of
    // another job does not draw ten thousand rows again.
    auto body_nodes = [settings = &state.settings, job, analysis, emit = view.emit] {
        std::vector<Node> nodes;
        nodes.push_back(settings_bar(*settings, emit));
        auto rest = job_analysis_nodes(*job, *analysis);
        nodes.insert(nodes.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
        return nodes;
    };
    Node body = element("div").cls("column-body");
    if (view.analysis_generation != 0) {
        body.memo_children(view.analysis_generation, std::move(body_nodes));
    } else {
        body.add(body_nodes());
    }
    const bool run_folder_in_use = view.folders_in_use != nullptr && view.folders_in_use->process;
    return std::move(column).add(std::move(body)).add(
        action_bar(process_blocker(state, *analysis, run_folder_in_use), view.emit));
}

}  // namespace ovik::ui
