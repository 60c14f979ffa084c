#pragma once

// One job of the Jobs column and what its scans and runs leave in it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "mxf/records.hpp"
#include "naming/naming_modes.hpp"
#include "pipeline/run_operation.hpp"
#include "rollback/history_files.hpp"
#include "rollback/undo.hpp"

namespace ovik {

using JobId = std::uint64_t;

namespace job_status {
struct Analyzing {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool operator==(const Analyzing&) const = default;
};
struct Ready {
    bool operator==(const Ready&) const = default;
};
struct Processing {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool operator==(const Processing&) const = default;
};
struct Done {
    bool operator==(const Done&) const = default;
};
struct RolledBack {
    bool operator==(const RolledBack&) const = default;
};
struct RollbackFileFound {
    bool operator==(const RollbackFileFound&) const = default;
};
struct Failed {
    std::string reason;
    bool operator==(const Failed&) const = default;
};
}  // namespace job_status

using JobStatus = std::variant<job_status::Analyzing, job_status::Ready, job_status::Processing, job_status::Done,
                               job_status::RolledBack, job_status::RollbackFileFound, job_status::Failed>;

template <class Variant>
bool status_is(const JobStatus& status) {
    return std::holds_alternative<Variant>(status);
}

struct ScanFailure {
    std::filesystem::path path;
    std::string message;
    bool operator==(const ScanFailure&) const = default;
};

struct ScanOutput {
    std::vector<MxfFile> files;
    std::vector<ScanFailure> failures;
    bool operator==(const ScanOutput&) const = default;
};

struct GroupedScan;  // state/grouped_scan.hpp

// A scan's files grouped into packages, made once on the scan's own thread: grouping ten thousand
// files on the UI thread, as the reducer and the Analysis column would otherwise each do when the
// scan comes in, keeps the window from drawing for too long (BM_DropTenThousandFiles). Empty when
// the scan came without one; whoever needs it then groups the scan itself.
struct ScanGrouping {
    std::shared_ptr<const GroupedScan> grouped;
    // Made from the scan beside it, it adds nothing to what a comparison sees.
    bool operator==(const ScanGrouping&) const { return true; }
};

struct EssenceGapRow {
    std::string name;
    std::string resolution;  // "HiRes", "LoRes" or "UnknownRes"
    std::uint64_t missing_count = 0;
    std::uint64_t total = 0;
    bool operator==(const EssenceGapRow&) const = default;
};

struct RunReport {
    std::filesystem::path rollback_file;
    RunOperation operation = RunOperation::Copy;
    std::vector<PathPair> succeeded;                                    // (before, after)
    std::vector<std::pair<std::filesystem::path, std::string>> failed;  // (source, error text)
    std::vector<std::string> problems;
    // The run in `rollback_file`, so that undoing it leaves the folder's earlier runs alone; absent,
    // the whole file is undone.
    std::optional<RecordedRun> recorded_run;
    // What the program kept of the run as it started (rollback/known_runs.hpp), held in hand whatever
    // the project memory did with it: the card hands it over to its first undo, which may then change
    // the folders it names, once (rollback/entry_trust.hpp says when the memory's record goes first).
    std::optional<KnownRun> known_run;
    // Whether the project memory kept its record too: where it did not, a memory that cannot be read
    // at the card's undo costs the run in hand nothing.
    bool known_run_recorded = false;
    bool operator==(const RunReport&) const = default;
};

// A "/" handling and the joiner that goes with it.
using SlashHandling = std::pair<TextChoice<SlashMode>, std::string>;
// Package name -> its "/" handling.
using SlashChoices = std::map<std::string, SlashHandling>;

struct SourceJob {
    JobId id = 0;
    std::vector<std::filesystem::path> folders;
    // Which folder each of `folders` was when the job was added (nothing for one that was none): a
    // run or an undo later acts only in that same folder.
    std::vector<std::optional<FolderIdentity>> folder_identities;
    JobStatus status = job_status::Analyzing{};
    std::optional<ScanOutput> scan;
    ScanGrouping grouping;  // of `scan`, when its scan job made one
    std::optional<RunReport> report;
    std::optional<std::string> message;
    SlashChoices slash_choices;
    std::vector<EssenceGapRow> gap_rows;
    bool operator==(const SourceJob&) const = default;
};

}  // namespace ovik
