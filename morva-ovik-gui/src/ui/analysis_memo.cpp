/*
 * Keeps the selected job's analysis between renders and remakes it only when needed. get checks in
 * order of cost: the store version first, then a snapshot of the inputs, and only then does it
 * analyse again. Grouping and move warning have narrower keys of their own, so they can survive a
 * change that discards the analysis.
 */
#include "ui/analysis_memo.hpp"

namespace ovik::ui {

AnalysisMemo::Inputs AnalysisMemo::inputs_of(const AppState& state) {
    Inputs inputs;
    inputs.settings = state.settings;
    inputs.recheck = state.analysis_recheck;
    const SourceJob* job = find_selected_job(state);
    // With no job selected the job fields keep their defaults, so get ends with an empty analysis.
    if (job == nullptr) return inputs;
    inputs.job_id = job->id;
    inputs.slash_choices = job->slash_choices;
    inputs.ready = status_is<job_status::Ready>(job->status);
    if (job->scan) {
        inputs.scanned = true;
        inputs.files = job->scan->files.data();
        inputs.file_count = job->scan->files.size();
        inputs.failures = job->scan->failures.data();
        inputs.failure_count = job->scan->failures.size();
    }
    return inputs;
}

const std::optional<std::string>& AnalysisMemo::move_warning(const SourceJob& job, const WorkingSettings& settings) {
    // Reads job.scan unchecked, so it may be called only for a scanned job, as get does.
    WarningInputs inputs{job.id, job.scan->files.data(), job.scan->files.size(), settings.operation, settings.in_place,
                         settings.destination};
    if (warning_inputs_ != inputs) {
        move_warning_ = move_devices_warning(*job.scan, settings, device_of_);
        warning_inputs_ = std::move(inputs);
    }
    return move_warning_;
}

const std::optional<JobAnalysis>& AnalysisMemo::get(const AppState& state, std::uint64_t version) {
    if (version_ == version) return analysis_;
    version_ = version;
    auto inputs = inputs_of(state);
    // The version moved but nothing relevant did, as when another job reports progress. The first
    // call never matches, since inputs_ is still empty.
    if (inputs_ == inputs) return analysis_;
    // A grouping is only ever reused while the same job stays selected: the memo then sees every
    // scan the job gets, so a new scan can never show the address of the one grouped.
    if (grouped_ && inputs.job_id != inputs_->job_id) grouped_.reset();
    inputs_ = std::move(inputs);
    analysis_.reset();
    if (inputs_->scanned) {
        // scanned is set only after job_id, so the id is present here.
        const auto& job = *find_job(state, *inputs_->job_id);
        if (!grouped_ || grouped_->job_id != job.id || grouped_->files != inputs_->files ||
            grouped_->file_count != inputs_->file_count) {
            // Lets go of the old grouping before the next one is made, so the memo does not hold
            // both at once.
            grouped_.reset();
            grouped_ = Grouped{job.id, inputs_->files, inputs_->file_count, grouping_of(job)};
        }
        analysis_ = analyze_grouped(*job.scan, *grouped_->scan, state.settings, job.slash_choices, inputs_->ready);
        analysis_->move_warning = move_warning(job, state.settings);
        ++computations_;
    }
    return analysis_;
}

}  // namespace ovik::ui
