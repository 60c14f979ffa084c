#include "ui/analysis_memo.hpp"

namespace ovik::ui {

std::optional<AnalysisMemo::Inputs> AnalysisMemo::inputs_of(const AppState& state) {
    if (!state.selected_job) return std::nullopt;
    const auto* job = find_job(state, *state.selected_job);
    if (job == nullptr || !job->scan) return std::nullopt;
    return Inputs{job->id,
                  job->scan->files.data(),
                  job->scan->files.size(),
                  job->scan->failures.data(),
                  job->scan->failures.size(),
                  status_is<job_status::Ready>(job->status),
                  state.settings,
                  job->slash_choices};
}

const std::optional<JobAnalysis>& AnalysisMemo::get(const AppState& state, std::uint64_t version) {
    if (version_ == version) return analysis_;
    version_ = version;
    auto inputs = inputs_of(state);
    if (inputs == inputs_) return analysis_;
    inputs_ = std::move(inputs);
    analysis_.reset();
    if (inputs_) {
        const auto& job = *find_job(state, inputs_->job_id);
        analysis_ = analyze_job(*job.scan, state.settings, job.slash_choices, inputs_->ready);
        ++computations_;
    }
    return analysis_;
}

}  // namespace ovik::ui
