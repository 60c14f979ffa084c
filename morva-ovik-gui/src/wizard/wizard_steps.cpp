/*
 * Works out what the wizard shows from a scan and the settings: the candidate names, the camera
 * rows, and for one name its parts, their roles and a preview. build_wizard_step cuts a name at
 * its delimiter, has classify_name_parts give the roles and passes the result to
 * preview_wizard_name. advance_wizard does this again for the next waiting name and is the one
 * function here that changes the state. Names are handled in the form they have after the slash
 * mode, so a name is found again only under the same slash settings.
 */
#include "wizard/wizard_steps.hpp"

#include <algorithm>
#include <unordered_set>

#include "naming/mod.hpp"
#include "plan/rename_plan.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

bool contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Null for a group without video. The pointer leads into `group`, which must outlive it.
const MxfFile* first_video_file(const PackageGroup& group) {
    auto video = std::find_if(group.files.begin(), group.files.end(),
                              [](const MxfFile& file) { return file.track.kind == TrackKind::Video; });
    return video == group.files.end() ? nullptr : &*video;
}

}  // namespace

std::vector<WizardPart> classify_name_parts(const std::vector<std::string_view>& tokens,
                                            const std::optional<NameConvention>& convention, char32_t delimiter) {
    // The stored convention is used whole or not at all. One with four segments and the same
    // delimiter gives a four-part name its roles by position; for five parts, or another
    // delimiter, each role is guessed from the part's text and position.
    const bool fits =
        convention && convention->delimiter == delimiter && convention->segments.size() == tokens.size();
    std::vector<WizardPart> parts;
    parts.reserve(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        parts.push_back(WizardPart{std::string(tokens[i]), fits ? convention->segments[i] : guess_segment(tokens[i], i)});
    }
    return parts;
}

std::string preview_wizard_name(const ScanOutput& scan, const WorkingSettings& settings, const std::string& name,
                                const std::vector<WizardPart>& parts) {
    const auto groups = group_files(scan.files, kResolutionThresholdMbps);
    const auto slash_namer = make_namer(settings);
    // `name` has already been through the slash mode, so each group's name must be too before they
    // are compared. The first match is used.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const PackageGroup& candidate) {
        return (slash_namer ? apply_slash_mode(*slash_namer, candidate.name) : candidate.name) == name;
    });
    // An empty preview means that no group has this name, or that the group found has no files.
    if (group == groups.end() || group->files.empty()) return {};
    std::vector<Segment> roles;
    roles.reserve(parts.size());
    for (const auto& part : parts) roles.push_back(part.role);
    // The roles are tried on a copy, so the real settings keep their convention until the user
    // confirms.
    WorkingSettings copy = clone_settings(settings);
    copy.convention = NameConvention::from_name(name, std::move(roles));
    auto namer = make_namer(copy);
    if (!namer) return name;
    // The group's first file stands for the whole group. If no name can be built, the package name
    // itself is shown.
    auto built = build_new_name(*namer, group->files.front(), group->resolution);
    return built ? std::move(*built) : name;
}

// Takes the list over: {a, b, c} makes a the current name and leaves b and c waiting.
WizardDialogState build_wizard_step(JobId job_id, const ScanOutput& scan, const WorkingSettings& settings,
                                    std::vector<std::string> names) {
    WizardDialogState step;
    step.job_id = job_id;
    if (names.empty()) return step;  // never asked for; an empty step rather than a fault
    step.name = std::move(names.front());
    step.remaining.assign(std::make_move_iterator(names.begin() + 1), std::make_move_iterator(names.end()));
    // Without a delimiter the parts stay empty. The tokens are views, and classify_name_parts
    // copies them into strings, so the step can be moved afterwards.
    if (auto delimiter = guess_delimiter(step.name)) {
        const std::string cut = encode_utf8(*delimiter);
        step.parts = classify_name_parts(split_at(step.name, cut), settings.convention, *delimiter);
    }
    // Needs the parts, so it comes after the cut.
    step.preview = preview_wizard_name(scan, settings, step.name, step.parts);
    return step;
}

// True means the wizard is over, either because no names wait or because the job or its scan is
// gone; false means the next step has been stored. The callers clear the dialog beforehand, so
// true leaves it closed.
bool advance_wizard(AppState& state, const WizardDialogState& taken) {
    if (taken.remaining.empty()) return true;
    const auto* job = find_job(state, taken.job_id);
    if (job == nullptr || !job->scan) return true;
    auto next = build_wizard_step(taken.job_id, *job->scan, clone_settings(state.settings), taken.remaining);
    // A new step does not carry this flag by itself; without the copy, the learn dialog would be
    // forgotten after the first name.
    next.learn_after = taken.learn_after;
    state.wizard_dialog = std::move(next);
    return false;
}

// Duplicates are judged after the slash mode: if it takes the left side, "A/B" and "A/C" both
// count as "A" and are listed once. The order is that of the files.
std::vector<std::string> distinct_names_after_slash(const WorkingSettings& settings, const std::vector<MxfFile>& files,
                                                    const std::function<bool(const std::string&)>& keep) {
    const auto namer = make_namer(settings);
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const auto& file : files) {
        const std::string& package = file.metadata.package_name;
        std::string name = namer ? apply_slash_mode(*namer, package) : package;
        if (seen.contains(name)) continue;
        // Recorded before `keep` is asked, so a refused name is not asked about again, and before
        // the name may be moved away below.
        seen.insert(name);
        if (keep(name)) names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> wizard_candidate_names(const ScanOutput& scan, const WorkingSettings& settings) {
    return distinct_names_after_slash(settings, scan.files,
                                      [](const std::string& name) { return guess_delimiter(name).has_value(); });
}

std::vector<WizardAngle> wizard_angles(const ScanOutput& scan, const WorkingSettings& settings) {
    std::vector<WizardAngle> rows;
    const auto slash_namer = make_namer(settings);
    for (const auto& group : group_files(scan.files, kResolutionThresholdMbps)) {
        const MxfFile* video = first_video_file(group);
        // Groups without video, or whose video track has number 0, belong to no camera row.
        if (video == nullptr || video->track.number == 0) continue;
        // Track 1 gives 64 + 1 = 65, the letter A, and track 2 gives B.
        std::string camera = encode_utf8(static_cast<char32_t>(64 + video->track.number));
        std::string name = slash_namer ? apply_slash_mode(*slash_namer, group.name) : group.name;
        auto row = std::find_if(rows.begin(), rows.end(), [&](const WizardAngle& r) { return r.camera == camera; });
        if (row == rows.end()) {
            rows.push_back(WizardAngle{std::move(camera), {std::move(name)}, false});
        } else if (!contains(row->names, name)) {
            row->names.push_back(std::move(name));
        }
    }
    // Rows were made in group order; sorting puts A before B whichever group came first.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const WizardAngle& a, const WizardAngle& b) { return a.camera < b.camera; });
    // Ticked after the sort, so it is the lowest camera, and the angle screen opens with
    // "Continue" already enabled.
    if (!rows.empty()) rows.front().checked = true;
    return rows;
}

}  // namespace ovik
