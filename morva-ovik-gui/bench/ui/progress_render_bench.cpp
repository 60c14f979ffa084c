// What one progress event of another job costs the UI thread while a ready job of 10,000 files is
// selected in the Analysis column: the state write, the memo's reuse of the analysis, the render of
// the whole window and the diff. The patch it sends is counted too: it must not grow with the
// number of rows. The files are records of four-track clips whose sources exist, empty, in one
// real folder, so the ready job's analysis looks at real targets when it is made.

#include <benchmark/benchmark.h>

#include "events/reducer.hpp"
#include "job_runner/runner.hpp"
#include "support/clip_files.hpp"
#include "test_support/scratch_folder.hpp"
#include "ui/app_runtime.hpp"
#include "web_view/root.hpp"

namespace ovik::ui {
namespace {

ScanOutput clips_in(const std::filesystem::path& folder, std::size_t clips) {
    ScanOutput scan;
    for (std::size_t clip = 0; clip < clips; ++clip) {
        for (unsigned track = 0; track < 4; ++track) scan.files.push_back(bench::clip_track_file(folder, clip, track));
    }
    return scan;
}

// Counts what a render sends.
struct CountingSurface final : web_view::Surface {
    std::size_t last_operations = 0;
    void apply(std::span<const web_view::Operation> operations) override { last_operations = operations.size(); }
};

class SelectedReadyJob {
public:
    explicit SelectedReadyJob(std::size_t clips) {
        AppState initial;
        SourceJob ready;
        ready.id = 0;
        ready.folders = {folder_};
        ready.status = job_status::Ready{};
        ready.scan = clips_in(folder_, clips);
        SourceJob scanning;
        scanning.id = 1;
        scanning.folders = {folder_ / "other"};
        initial.jobs = {std::move(ready), std::move(scanning)};
        initial.selected_job = 0;
        initial.next_job_id = 2;
        runtime_ = std::make_unique<AppRuntime>(AppServices{runner_, picker_}, AppAssets{"", "", ""}, std::move(initial));
        root_ = std::make_unique<web_view::Root>([this] { return runtime_->render(); }, surface_, [] {});
        runtime_->attach(*root_);
        root_->render();
    }

    // The other job's next progress event, applied and drawn.
    std::size_t progress() {
        ++done_;
        apply_job_event(runtime_->store(), job_event::ScanProgress{1, done_, 1'000'000});
        root_->render();
        return surface_.last_operations;
    }
    const AnalysisMemo& memo() const { return runtime_->analysis_memo(); }

private:
    ovik::testing::ScratchFolder scratch_;
    const std::filesystem::path folder_ = scratch_.path();
    job_runner::QueuedRunner runner_;
    web_view::FakeFolderPicker picker_;
    CountingSurface surface_;
    std::unique_ptr<AppRuntime> runtime_;
    std::unique_ptr<web_view::Root> root_;
    std::uint64_t done_ = 0;
};

void BM_ProgressOfAnotherJob(benchmark::State& state) {
    SelectedReadyJob ui(static_cast<std::size_t>(state.range(0)));
    const auto made = ui.memo().computations();
    std::size_t operations = 0;
    for (auto _ : state) operations = ui.progress();
    if (ui.memo().computations() != made) state.SkipWithError("the analysis was made again");
    state.counters["files"] = static_cast<double>(state.range(0) * 4);
    state.counters["patch_ops"] = static_cast<double>(operations);
}
BENCHMARK(BM_ProgressOfAnotherJob)->Arg(25)->Arg(250)->Arg(2500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ovik::ui
