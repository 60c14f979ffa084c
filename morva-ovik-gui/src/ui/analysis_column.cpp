/*
 * Draws the Analysis column from the application state and an analysis made elsewhere; it computes
 * no names itself. analysis_column is the entry: it finds the selected job, puts the settings bar,
 * banners and package cards into a body, and sets the action bar below. The package cards come
 * from windowed lists whose callbacks refer to the analysis, so that analysis must outlive the
 * render. process_blocker decides whether a run may start, and its text both disables the button
 * and explains why.
 */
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

// Texts past the limit are dropped without a note in the list, so a caller that wants the full
// number known has to state it, as the failure banner does in its title.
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

// A job of thousands of files is drawn as windowed lists (Node::window): the cards near the part of
// the column on screen, and in each card the rows near it. The lists place what they leave out by
// these heights, which the stylesheet pins (.group-card's border, .group-header, .essence-warning,
// .rename-row, the last row without its border, and the gap of .package-list); the WebKit tests of
// LargeJobWindow check them against the laid-out page at both window sizes.
constexpr double card_border = 2;
// These heights feed card_height and the row window, so a change in the stylesheet needs the same
// change here, or the space kept for undrawn cards and rows no longer fits the drawn ones.
constexpr double header_height = 38;
constexpr double warning_height = 23;
constexpr double row_height = 30;
constexpr double last_row_height = 29;
constexpr double card_gap = 10;

// Three rows take 2 * 30 + 29 = 89. Zero is handled apart because rows is unsigned and rows - 1
// would wrap round.
double rows_height(std::size_t rows) {
    return rows == 0 ? 0 : static_cast<double>(rows - 1) * row_height + last_row_height;
}

// Must add up exactly what package_group_card draws. A card with a warning and three rows is 2 +
// 38 + 23 + 89 = 152 high; without the warning it is 129. A new part in the card needs its height
// added here.
double card_height(const PackageGroupView& group) {
    return card_border + header_height + (group.essence_warning ? warning_height : 0) + rows_height(group.rows.size());
}

// Drawn while the column's analysis stays in the memo: the windows make their items during the
// render that holds the analysis.
Node package_group_card(const PackageGroupView& group) {
    Node header = element("div").cls("group-header").add(element("span").cls("package-name").add_text(group.name));
    if (group.codec) header.add(element("span").cls("res-badge").cls("codec").add_text(*group.codec));
    header.add(element("span").cls("res-badge").cls(group.badge_class).add_text(group.resolution));
    Node card = element("div").cls("group-card").add(std::move(header));
    // The same condition adds warning_height in card_height; the two have to agree.
    if (group.essence_warning) {
        card.add(element("div")
                     .cls("essence-warning")
                     .add_text(fmt::format("\u26a0 {} \u2014 the package may be incomplete", *group.essence_warning)));
    }
    // The row count is copied into the height callback, but make holds a reference to the group,
    // which therefore has to stay alive until the window has made its rows. Keys are row indexes,
    // so they are unique within one card only.
    card.add(element("div").cls("rename-rows").with_key("rows").window({
        .count = group.rows.size(),
        .height = [count = group.rows.size()](std::size_t i) { return i + 1 == count ? last_row_height : row_height; },
        .gap = 0,
        .make = [&group](std::size_t i) { return rename_row(group.rows[i]).with_key(std::to_string(i)); },
    }));
    return card;
}

// Both callbacks hold a reference to the caller's vector, so it must not be a temporary. Each card
// is measured by card_height without being built, which lets the list place cards it leaves out.
Node package_list(const std::vector<PackageGroupView>& groups) {
    return element("div").cls("package-list").with_key("packages").window({
        .count = groups.size(),
        .height = [&groups](std::size_t i) { return card_height(groups[i]); },
        .gap = card_gap,
        .make = [&groups](std::size_t i) { return package_group_card(groups[i]).with_key(std::to_string(i)); },
    });
}

// Under the settings, where the Dest button is: the destination chosen last was refused, and the
// button still shows the one that stays.
Node destination_refusal_banner(const std::string& refusal) {
    return element("div")
        .cls("banner")
        .cls("red")
        .add(element("div")
                 .cls("banner-title")
                 .add_text("Destination not set \u2014 choose the folder where it really is"))
        .add(element("div").add_text(refusal));
}

std::string joined_lines(const std::vector<std::string>& lines) { return fmt::format("{}", fmt::join(lines, "\n")); }

}  // namespace

// Returns the reason a run cannot start, or nothing when it can. The tests run in order and the
// first that applies gives the text, so a Ready job with both conflicts and no destination reports
// the conflicts. The first test also guards the later uses of job and analysis. A destination is
// asked for only when the run is not in place.
std::optional<std::string> process_blocker(const AppState& state, const std::optional<JobAnalysis>& analysis,
                                           bool run_folder_in_use) {
    const SourceJob* job = find_selected_job(state);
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
    // Without an analysis only the title and folder lines are shown; everything below reads
    // through the optional.
    if (!analysis) return nodes;
    if (!analysis->conflicts.empty()) {
        nodes.push_back(element("div")
                            .cls("banner")
                            .cls("amber")
                            .add(element("div").cls("banner-title").add_text("Naming conflicts \u2014 resolve before processing"))
                            .add(banner_list(analysis->conflicts)));
    }
    // This banner only informs: process_blocker does not test the move warning, so by itself it
    // does not disable the button.
    if (analysis->move_warning) {
        nodes.push_back(element("div")
                            .cls("banner")
                            .cls("amber")
                            .add(element("div").cls("banner-title").add_text("Move cannot reach this destination \u2014 choose Copy"))
                            .add(element("div").add_text(*analysis->move_warning)));
    }
    // The title counts all failures while the list is cut: 25 failures give "25 file(s)" above ten
    // entries.
    if (!analysis->failures.empty()) {
        nodes.push_back(element("div")
                            .cls("banner")
                            .cls("red")
                            .add(element("div")
                                     .cls("banner-title")
                                     .add_text(fmt::format("{} file(s) failed metadata extraction", analysis->failures.size())))
                            .add(banner_list(analysis->failures)));
    }
    if (!analysis->groups.empty()) nodes.push_back(package_list(analysis->groups));
    return nodes;
}

// A blocker does two things here: its text is shown at the left, pushed away from the button by
// the auto margin, and its presence disables the button.
Node action_bar(const std::optional<std::string>& blocker, const Emit& emit) {
    Node bar = element("div").cls("action-bar");
    if (blocker) bar.add(element("span").cls("summary-line").attr("style", "margin-right: auto;").add_text(*blocker));
    return std::move(bar).add(element("button")
                                  .cls("btn")
                                  .cls("primary")
                                  .attr_if(blocker.has_value(), "disabled")
                                  .on(EventType::Click, emits(emit, column_action::Process{}))
                                  .add_text("Process"));
}

Node analysis_column(const AppView& view) {
    const AppState& state = view.state;
    Node column = column_frame("Analysis");
    const SourceJob* job = find_selected_job(state);
    // With no selected job the column ends here, without settings bar or action bar, and job is
    // not null from this point on.
    if (job == nullptr) {
        return std::move(column).add(element("div").cls("column-body").add(
            element("div")
                .cls("analysis-empty")
                .add_text("Nothing to analyse yet.\nDrop a folder in the Jobs column \u2014 its package groups and proposed "
                          "new names will appear here.")));
    }
    // Static, so that the pointer and the references made from it stay valid after this function
    // returns.
    static const std::optional<JobAnalysis> none;
    const auto* analysis = view.selected_analysis != nullptr ? view.selected_analysis : &none;
    Node body = element("div").cls("column-body").add(settings_bar(state.settings, view.emit));
    // Only while a run would use the destination, as the Dest button shows.
    if (state.destination_refusal && !state.settings.in_place) {
        body.add(destination_refusal_banner(*state.destination_refusal));
    }
    body.add(job_analysis_nodes(*job, *analysis));
    // When no folder information is given, the run folder counts as free.
    const bool run_folder_in_use = view.folders_in_use != nullptr && view.folders_in_use->process;
    // The action bar is added beside the body, not inside it. It gets the same analysis as the
    // body, so banners and blocker text agree.
    return std::move(column).add(std::move(body)).add(
        action_bar(process_blocker(state, *analysis, run_folder_in_use), view.emit));
}

}  // namespace ovik::ui
