#include <memory>

#include <fmt/format.h>

#include "jobs/background_jobs.hpp"
#include "jobs/job_guard.hpp"
#include "jobs/ordered_reads.hpp"
#include "pipeline/find_mxf_files.hpp"
#include "pipeline/path_text.hpp"
#include "posix/folder_walk.hpp"
#include "jobs/rollback_tally.hpp"
#include "rollback/known_runs_memory.hpp"
#include "rollback/rollback_points.hpp"
#include "rollback/undo.hpp"
#include "state/grouped_scan.hpp"

namespace ovik {
namespace {

// The MXF files of a folder the job added. The walk goes by the folder's path (and follows the links
// below it), so the path must first lead to the folder the job added: a folder swapped for a link
// since would list another folder's files under its name. A folder that was none when it was added
// has no identity to insist on, and is listed as it is found. The scan only shows what it finds; a
// run that acts on it holds the same folders by the same identities again, whatever happened between.
CoreResult<std::vector<std::filesystem::path>> list_added_folder(const NamedFolder& folder) {
    if (folder.identity) {
        if (auto held = hold_folder(folder); !held) return std::unexpected(held.error());
    }
    return find_mxf_files(folder.path);
}

// Lists every folder first, then reads the files, reporting after each in the order listed.
void scan_folders(const JobSender& sender, JobId job_id, const Folders& folders, std::size_t threads) {
    std::vector<std::filesystem::path> paths;
    ScanOutput output;
    for (const auto& folder : folders) {
        auto listed = list_added_folder(folder);
        if (!listed) {
            output.failures.push_back(
                ScanFailure{folder.path, fmt::format("Failed to scan: {}", listed.error().text())});
            continue;
        }
        paths.insert(paths.end(), listed->begin(), listed->end());
    }
    const std::uint64_t total = paths.size();
    std::uint64_t done = 0;
    read_in_order(paths, threads, read_mxf_metadata, [&](std::size_t index, CoreResult<MxfFile> file) {
        if (file) {
            output.files.push_back(std::move(*file));
        } else {
            output.failures.push_back(ScanFailure{paths[index], file.error().text()});
        }
        sender.send(job_event::ScanProgress{job_id, ++done, total});
    });
    // Grouped here, where the files already are: on the UI thread ten thousand of them would hold
    // the window (BM_DropTenThousandFiles).
    auto grouped = std::make_shared<const GroupedScan>(group_scan(output));
    sender.send(job_event::ScanFinished{job_id, std::move(output), ScanGrouping{std::move(grouped)}});
}

}  // namespace

void run_scan_job(const JobSender& sender, JobId job_id, const Folders& folders, std::size_t threads) {
    run_guarded([&] { scan_folders(sender, job_id, folders, threads); },
                [&](const std::string& failure) { sender.send(job_event::ScanFinished{job_id, failure}); });
}

void run_rollback_and_rescan_job(const JobSender& sender, JobId job_id, const std::vector<RollbackFolder>& folders,
                                 const Folders& job_folders, const EffectContext& context) {
    bool rollback_sent = false;
    run_guarded(
        [&] {
            RollbackTally tally;
            std::optional<std::string> first_error;
            std::vector<RollbackFolder> show_again;
            for (const auto& folder : folders) {
                const auto chosen = chosen_runs_of(folder);
                if (!chosen) continue;
                UndoScope scope;
                if (!folder.without_records) {
                    scope.recorded_in = known_runs_reader(context);
                    scope.spend = known_runs_spender(context);
                }
                scope.allowed = allowed_folders_of(folder);
                const NamedFolder named(folder.folder, folder.identity);
                auto undone = rollback_chosen(named, *chosen, scope);
                if (!undone) {
                    tally.add_failure();
                    if (!first_error) {
                        first_error = fmt::format("{}: {}", display_path(folder.folder), undone.error().text());
                    }
                    continue;
                }
                if (undone->history_changed || undone->records_unused) {
                    // What the user chose from is gone, or the records the dialog relied on cannot be
                    // noted as spent: nothing was undone here, and the dialog shows the history as it
                    // is now, the second time without those records, asking for every folder.
                    const bool without_records = folder.without_records || undone->records_unused.has_value();
                    if (undone->records_unused) tally.add_records_unused(folder.folder, *undone->records_unused);
                    else tally.add_changed(folder.folder);
                    if (auto again = rollback_points_of_folder(named, without_records ? KnownRunsReader{} : scope.recorded_in)) {
                        again->without_records = without_records;
                        show_again.push_back(std::move(*again));
                    }
                    continue;
                }
                tally.add(undone->outcomes, folder.folder, outside_folders_of(folder));
            }
            std::string message;
            if (first_error) {
                message = fmt::format("Rollback failed: {}", *first_error) + tally.left_note();
            } else if (tally.restored() == 0 && tally.failed() == 0) {
                // Nothing was attempted: every folder kept its names, by choice or because what the
                // dialog showed had changed (which the note then says).
                message = "No rollback \u2014 keeping current names" + tally.left_note();
            } else {
                message = tally.complete_message();
            }
            const bool ask_again = !show_again.empty();
            sender.send(job_event::RollbackFinished{job_id, std::move(message), std::move(show_again)});
            rollback_sent = true;
            if (!ask_again) scan_folders(sender, job_id, job_folders, reading_threads());
        },
        [&](const std::string& failure) {
            if (!rollback_sent) sender.send(job_event::RollbackFinished{job_id, std::unexpected(failure), {}});
            sender.send(job_event::ScanFinished{job_id, failure, {}});
        });
}

}  // namespace ovik
