#pragma once

// Plans a job's renames from its scan and the working settings, package by package with the job's
// own "/" choices. Error texts are CoreError display texts.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "naming/mod.hpp"
#include "pipeline/rename_op.hpp"
#include "state/job_records.hpp"
#include "state/working_settings.hpp"

namespace ovik {

// The naming input the settings give, with the fields the user interface never shows fixed.
NamingConfig naming_config_of(const WorkingSettings& settings);

std::expected<Namer, std::string> make_namer(const WorkingSettings& settings);

// The target of every file of every group, in group order and file order, as
// check_rename_operations plans them; the first group that fails ends the call. A caller that has
// the groups' files at hand copies no file record. Only reads its arguments: calls on different
// groups may run at once.
std::expected<std::vector<std::filesystem::path>, std::string> plan_rename_targets(std::span<const PackageGroup> groups,
                                                                                 const WorkingSettings& settings,
                                                                                 const SlashChoices& slash_choices);

// Every group's operations in group order; the first group that fails ends the call. Only reads
// its arguments: calls on different groups may run at once.
std::expected<std::vector<RenameOp>, std::string> check_rename_operations(std::span<const PackageGroup> groups,
                                                                          const WorkingSettings& settings,
                                                                          const SlashChoices& slash_choices);

struct RenamePlan {
    std::vector<RenameOp> operations;
    std::vector<std::string> problems;  // empty when the plan may run
};

// Plans the grouped files and checks the plan against the file system now.
std::expected<RenamePlan, std::string> build_rename_plan(std::span<const PackageGroup> groups,
                                                         const WorkingSettings& settings,
                                                         const SlashChoices& slash_choices);
// The same for scanned files not grouped yet.
std::expected<RenamePlan, std::string> build_rename_plan(const ScanOutput& scan, const WorkingSettings& settings,
                                                         const SlashChoices& slash_choices);

}  // namespace ovik
