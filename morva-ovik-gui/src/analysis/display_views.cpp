/*
 * Turns folders, jobs and result rows into the texts the columns show. Each function only reads
 * its arguments and returns a new list with one entry per input, in the same order, so a row's
 * position still identifies its source. The job cards also depend on the test for a Processed
 * card, which decides whether a job's message appears as a note.
 */
#include "analysis/display_views.hpp"

#include <fmt/format.h>

#include "pipeline/path_text.hpp"
#include "state/display.hpp"

namespace ovik {

std::vector<std::string> folder_display_strings(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::string> texts;
    texts.reserve(folders.size());
    for (const auto& folder : folders) texts.push_back(display_path(folder));
    return texts;
}

bool has_processed_card(const JobStatus& status) {
    return status_is<job_status::Processing>(status) || status_is<job_status::Done>(status) ||
           status_is<job_status::RolledBack>(status) || status_is<job_status::Failed>(status);
}

std::vector<JobCardView> job_card_views(const std::vector<SourceJob>& jobs, std::optional<JobId> selected) {
    std::vector<JobCardView> cards;
    cards.reserve(jobs.size());
    for (const auto& job : jobs) {
        // A job without scan output counts as 0 files.
        const std::size_t files = job.scan ? job.scan->files.size() : 0;
        const std::size_t folders = job.folders.size();
        auto badge = job_status_badge(job.status);
        // The values are matched to the fields by position: swapping two fields of the same type
        // in the struct would still compile and show the wrong text.
        cards.push_back(JobCardView{
            job_title(job.folders),
            folders <= 1 ? fmt::format("{} files", files) : fmt::format("{} files \u00b7 {} folders", files, folders),
            std::move(badge.css_class),
            std::move(badge.label),
            job.id,
            selected && *selected == job.id,
            !status_is<job_status::Processing>(job.status),
            has_processed_card(job.status) ? std::nullopt : job.message,
        });
    }
    return cards;
}

std::vector<std::pair<std::string, std::string>> path_pair_strings(const std::vector<PathPair>& pairs) {
    std::vector<std::pair<std::string, std::string>> texts;
    texts.reserve(pairs.size());
    for (const auto& [before, after] : pairs) {
        // Folders are dropped, so /a/x.mxf and /b/x.mxf both show as x.mxf.
        texts.emplace_back(last_component_text(before), last_component_text(after));
    }
    return texts;
}

std::vector<std::pair<std::string, std::string>> display_strings(
    const std::vector<std::pair<std::filesystem::path, std::string>>& entries) {
    std::vector<std::pair<std::string, std::string>> texts;
    texts.reserve(entries.size());
    for (const auto& [path, message] : entries) texts.emplace_back(display_path(path), message);
    return texts;
}

}  // namespace ovik
