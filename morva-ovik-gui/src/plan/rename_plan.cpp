/*
 * Works out the new path of each file in the package groups and turns the result into a checked
 * plan. The settings become a naming config, the config a Namer, and the Namer the targets;
 * rename_ops then joins targets and groups, and validate_plan lists the problems. Each level calls
 * the one below, so a caller can stop at the targets, the operations or the whole plan. Naming and
 * planning failures come back as error text, while validation problems are part of a successful
 * result.
 */
#include "plan/rename_plan.hpp"

#include <map>
#include <span>
#include <string_view>
#include <tuple>

#include "pipeline/plan_run.hpp"
#include "pipeline/validate_plan.hpp"

namespace ovik {
namespace {

// Orders handlings for the cache of Namers: known modes before unknown texts, then the joiner.
struct HandlingOrder {
    // The views point into h, so a key is good only while h lives, as it does in the comparison
    // below. error() may not be read while a mode is held, so unknown is empty then. For an
    // unknown text the mode is filled in as Combine, which is the same for all unknown texts and
    // so decides nothing between them.
    static auto key(const SlashHandling& h) {
        const std::string_view unknown = h.first ? std::string_view() : std::string_view(h.first.error());
        return std::tuple(!h.first, h.first.value_or(SlashMode::Combine), unknown, std::string_view(h.second));
    }
    bool operator()(const SlashHandling& a, const SlashHandling& b) const { return key(a) < key(b); }
};

}  // namespace

NamingConfig naming_config_of(const WorkingSettings& settings) {
    NamingConfig config;
    config.mode = settings.mode;
    config.date_format = "YYMMDD";
    config.slash_mode = settings.slash_mode;
    config.slash_separator = settings.slash_separator;
    // The pattern is passed on only in Variables mode and the prefix only when it is not empty;
    // otherwise the config keeps its defaults for them.
    if (settings.mode == NamingMode::Variables) config.pattern = settings.pattern;
    if (!settings.prefix.empty()) config.prefix = settings.prefix;
    config.convention = settings.convention;
    config.audio_labels = settings.audio_labels;
    config.audio_camera_keys = settings.audio_camera_keys;
    config.cut_start = 0;
    config.cut_end = 0;
    config.include_resolution = true;
    config.res_marker = settings.res_marker;
    config.use_audio_labels = settings.use_audio_labels;
    return config;
}

std::expected<Namer, std::string> make_namer(const WorkingSettings& settings) {
    auto namer = Namer::create(naming_config_of(settings));
    if (!namer) return std::unexpected(namer.error().text());
    return std::move(*namer);
}

std::expected<std::vector<std::filesystem::path>, std::string> plan_rename_targets(std::span<const PackageGroup> groups,
                                                                                 const WorkingSettings& settings,
                                                                                 const SlashChoices& slash_choices) {
    // One Namer per distinct "/" handling, built when a group first needs it; consecutive groups
    // with the same handling are planned in one call. The first group that fails ends the call.
    std::map<SlashHandling, std::expected<Namer, std::string>, HandlingOrder> namers;
    // A choice stored under the group's name wins over the mode and separator of the settings.
    auto handling_of = [&](const PackageGroup& group) {
        if (auto choice = slash_choices.find(group.name); choice != slash_choices.end()) return choice->second;
        return SlashHandling{settings.slash_mode, settings.slash_separator};
    };
    std::vector<std::filesystem::path> targets;
    std::size_t files = 0;
    // Counts the files first, so that the list of targets has room for one per file.
    for (const auto& group : groups) files += group.files.size();
    targets.reserve(files);
    for (std::size_t start = 0; start < groups.size();) {
        SlashHandling handling = handling_of(groups[start]);
        // Starts one past start, so each round takes at least one group and the loop ends.
        // Handlings X, X, Y, X give three planning calls, for 2, 1 and 1 groups, but only two
        // Namers, as the last round finds X in the cache.
        std::size_t end = start + 1;
        while (end < groups.size() && handling_of(groups[end]) == handling) ++end;
        auto cached = namers.find(handling);
        if (cached == namers.end()) {
            // A Namer reads its "/" handling from the settings, so it is built from a copy that
            // holds this run's pair. handling is moved into the cache only after its values have
            // been copied here.
            WorkingSettings copy = clone_settings(settings);
            copy.slash_mode = handling.first;
            copy.slash_separator = handling.second;
            cached = namers.emplace(std::move(handling), make_namer(copy)).first;
        }
        // A failed Namer is cached like a good one, but it ends the call here and the targets
        // gathered so far are dropped.
        if (!cached->second) return std::unexpected(cached->second.error());
        auto planned = plan_targets(groups.subspan(start, end - start), *cached->second, settings.destination,
                                    settings.in_place);
        if (!planned) return std::unexpected(planned.error().text());
        // Appended in group order, because rename_ops gets this flat list next to the same groups.
        targets.insert(targets.end(), std::make_move_iterator(planned->begin()), std::make_move_iterator(planned->end()));
        start = end;
    }
    return targets;
}

// Does not run validate_plan: an error from here means that naming or planning failed, and a
// result says nothing yet about problems among the operations.
std::expected<std::vector<RenameOp>, std::string> check_rename_operations(std::span<const PackageGroup> groups,
                                                                          const WorkingSettings& settings,
                                                                          const SlashChoices& slash_choices) {
    auto targets = plan_rename_targets(groups, settings, slash_choices);
    if (!targets) return std::unexpected(std::move(targets.error()));
    return rename_ops(groups, std::move(*targets));
}

std::expected<RenamePlan, std::string> build_rename_plan(std::span<const PackageGroup> groups,
                                                         const WorkingSettings& settings,
                                                         const SlashChoices& slash_choices) {
    auto operations = check_rename_operations(groups, settings, slash_choices);
    if (!operations) return std::unexpected(operations.error());
    // Must come before the return, which moves the operations away. Problems do not make the call
    // fail, so the caller has to look for them in the plan.
    auto problems = validate_plan(*operations);
    return RenamePlan{std::move(*operations), std::move(problems)};
}

std::expected<RenamePlan, std::string> build_rename_plan(const ScanOutput& scan, const WorkingSettings& settings,
                                                         const SlashChoices& slash_choices) {
    // Only the grouping differs from the other overload, so a plan made from a scan and one made
    // from ready groups follow the same steps.
    return build_rename_plan(group_files(scan.files, kResolutionThresholdMbps), settings, slash_choices);
}

}  // namespace ovik
