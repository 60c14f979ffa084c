#include "ui/analysis_memo.hpp"

namespace ovik::ui {

AnalysisMemo::Inputs AnalysisMemo::inputs_of(const AppState& state) {
    Inputs inputs;
    inputs.settings = state.settings;
    inputs.recheck = state.analysis_recheck;
    const SourceJob* job = state.selected_job ? find_job(state, *state.selected_job) : nullptr;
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

const std::optional<JobAnalysis>& AnalysisMemo::get(const AppState& state, std::uint64_t version) {
    if (version_ == version) return analysis_;
    version_ = version;
    auto inputs = inputs_of(state);
    if (inputs_ == inputs) return analysis_;
    inputs_ = std::move(inputs);
    ++generation_;
    analysis_.reset();
    if (inputs_->scanned) {
        const auto& job = *find_job(state, *inputs_->job_id);
        analysis_ = analyze_job(*job.scan, state.settings, job.slash_choices, inputs_->ready);
        ++computations_;
    }
    return analysis_;
}

}  // namespace ovik::ui
