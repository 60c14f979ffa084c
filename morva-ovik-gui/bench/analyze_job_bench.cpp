// The analysis of a ready job of 10,000 files, as the Analysis column recomputes it on the UI
// thread: grouping, planning every package, checking every target on disk, and the rows. The files
// are records of 2,500 four-track clips (V01, A01 to A03) whose sources exist, empty, in one real
// folder; the targets are planned in the same folder.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "analysis/job_analysis.hpp"
#include "pipeline/validate_plan.hpp"
#include "plan/rename_plan.hpp"
#include "support/clip_files.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

constexpr std::size_t kClips = 2500;

class ReadyJob {
public:
    // With `incomplete`, every clip references a fifth essence that no file carries.
    explicit ReadyJob(bool incomplete = false) {
        for (std::size_t clip = 0; clip < kClips; ++clip) {
            std::vector<std::string> ids;
            for (int track = 0; track < (incomplete ? 5 : 4); ++track) {
                ids.push_back(fmt::format("urn:smpte:umid:{:08}.{}", clip, track));
            }
            for (unsigned track = 0; track < 4; ++track) {
                MxfFile file = bench::clip_track_file(folder_, clip, track);
                file.metadata.referenced_package_ids = ids;
                file.metadata.essence_package_id = ids[track];
                scan_.files.push_back(std::move(file));
            }
        }
    }
    const ScanOutput& scan() const { return scan_; }

private:
    ovik::testing::ScratchFolder scratch_;
    const std::filesystem::path folder_ = scratch_.path();
    ScanOutput scan_;
};

void BM_AnalyzeReadyJob(benchmark::State& state) {
    static const ReadyJob job;
    const WorkingSettings settings;
    for (auto _ : state) {
        auto analysis = analyze_job(job.scan(), settings, {}, true);
        if (analysis.groups.size() != kClips || !analysis.conflicts.empty()) {
            state.SkipWithError("unexpected analysis");
            break;
        }
        benchmark::DoNotOptimize(analysis);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(job.scan().files.size()));
}
BENCHMARK(BM_AnalyzeReadyJob)->Unit(benchmark::kMillisecond);

// What a settings edit costs: the grouping is kept from the scan (AnalysisMemo), the names are
// planned again and every target is checked.
void BM_AnalyzeGroupedReadyJob(benchmark::State& state) {
    static const ReadyJob job;
    const auto grouped = group_scan(job.scan());
    const WorkingSettings settings;
    for (auto _ : state) {
        auto analysis = analyze_grouped(job.scan(), grouped, settings, {}, true);
        if (analysis.groups.size() != kClips || !analysis.conflicts.empty()) {
            state.SkipWithError("unexpected analysis");
            break;
        }
        benchmark::DoNotOptimize(analysis);
    }
}
BENCHMARK(BM_AnalyzeGroupedReadyJob)->Unit(benchmark::kMillisecond);

void BM_AnalyzeReadyJobOfIncompleteClips(benchmark::State& state) {
    static const ReadyJob job(true);
    const WorkingSettings settings;
    for (auto _ : state) {
        auto analysis = analyze_job(job.scan(), settings, {}, true);
        if (analysis.groups.size() != kClips || !analysis.groups.back().essence_warning) {
            state.SkipWithError("unexpected analysis");
            break;
        }
        benchmark::DoNotOptimize(analysis);
    }
}
BENCHMARK(BM_AnalyzeReadyJobOfIncompleteClips)->Unit(benchmark::kMillisecond);

// The analysis's larger steps on their own, to see where its time goes.
void BM_StepGroupFiles(benchmark::State& state) {
    static const ReadyJob job;
    for (auto _ : state) benchmark::DoNotOptimize(group_files(job.scan().files, 100));
}
BENCHMARK(BM_StepGroupFiles)->Unit(benchmark::kMillisecond);
void BM_StepPlanGroups(benchmark::State& state) {
    static const ReadyJob job;
    auto groups = group_files(job.scan().files, 100);
    for (auto _ : state) benchmark::DoNotOptimize(check_rename_operations(groups, WorkingSettings{}, {}));
}
BENCHMARK(BM_StepPlanGroups)->Unit(benchmark::kMillisecond);
void BM_StepValidatePlan(benchmark::State& state) {
    static const ReadyJob job;
    auto groups = group_files(job.scan().files, 100);
    auto ops = *check_rename_operations(groups, WorkingSettings{}, {});
    for (auto _ : state) benchmark::DoNotOptimize(validate_plan(ops));
}
BENCHMARK(BM_StepValidatePlan)->Unit(benchmark::kMillisecond);
void BM_StepEssenceGaps(benchmark::State& state) {
    static const ReadyJob job;
    auto groups = group_files(job.scan().files, 100);
    for (auto _ : state) benchmark::DoNotOptimize(find_essence_gaps(groups, job.scan().files));
}
BENCHMARK(BM_StepEssenceGaps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ovik
