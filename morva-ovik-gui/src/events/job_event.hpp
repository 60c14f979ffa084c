#pragma once

// The messages from the job threads to the UI thread, and the channel that carries them.

#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "event_channel/channel.hpp"
#include "state/dialog_records.hpp"
#include "state/history_records.hpp"
#include "state/job_records.hpp"

namespace ovik {

namespace job_event {
struct ScanProgress {
    JobId job_id = 0;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool operator==(const ScanProgress&) const = default;
};
struct ScanFinished {
    JobId job_id = 0;
    std::variant<ScanOutput, std::string> result;  // the scan, or an error text
    ScanGrouping grouping;                         // the scan's grouping, when the job made it
    bool operator==(const ScanFinished&) const = default;
};
struct ProcessProgress {
    JobId job_id = 0;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool operator==(const ProcessProgress&) const = default;
};
struct ProcessFinished {
    JobId job_id = 0;
    std::variant<RunReport, std::string> result;  // the report, or an error text
    bool operator==(const ProcessFinished&) const = default;
};
struct RollbackFinished {
    JobId job_id = 0;
    // The message the job's card shows ("Rollback complete: ..."), or why the rollback failed. Both
    // are text, so this is an expected rather than a variant: its error is the failure.
    std::expected<std::string, std::string> result;
    // The folders of the rollback dialog whose history changed after the dialog read it, read again:
    // nothing was undone there, and the dialog shows them again. No scan follows then: the dialog's
    // buttons start it.
    std::vector<RollbackFolder> show_again;
    bool operator==(const RollbackFinished&) const = default;
};
struct HistoryLoaded {
    std::string project;
    std::vector<HistoryEntry> entries;
    bool operator==(const HistoryLoaded&) const = default;
};
}  // namespace job_event

using JobEvent = std::variant<job_event::ScanProgress, job_event::ScanFinished, job_event::ProcessProgress,
                              job_event::ProcessFinished, job_event::RollbackFinished, job_event::HistoryLoaded>;

using JobSender = event_channel::Sender<JobEvent>;
using JobReceiver = event_channel::Receiver<JobEvent>;

}  // namespace ovik
