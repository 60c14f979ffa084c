// A scan job over many OP-Atom files sending its events, with the reducer applying them. The
// reducer's work per ScanProgress must not grow with the number of files: compare the per-event
// figures at 200 and 2,000 files.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "events/reducer.hpp"
#include "jobs/background_jobs.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

const char* kFixture = "PRORES_HQ_2997NDF.V01.0A1B2C04.mxf";

// A temporary folder of `count` copies of one small OP-Atom fixture, each with its own clip name,
// made once per count and removed at exit.
class CopiesFolder {
public:
    explicit CopiesFolder(std::size_t count) {
        const auto source = std::filesystem::path(OVIK_SOURCE_DIR) / "morva-ovik-core/tests/fixtures/mxf" / kFixture;
        for (std::size_t i = 0; i < count; ++i) {
            std::filesystem::copy_file(source, path_ / fmt::format("CLIP{:05}.V01.{:08X}.mxf", i, 0x0A000000 + i));
        }
    }
    const std::filesystem::path& path() const { return path_; }

private:
    ovik::testing::ScratchFolder scratch_;
    const std::filesystem::path path_ = scratch_.path();
};

const std::filesystem::path& folder_of(std::size_t count) {
    static std::map<std::size_t, std::unique_ptr<CopiesFolder>> folders;
    auto& folder = folders[count];
    if (!folder) folder = std::make_unique<CopiesFolder>(count);
    return folder->path();
}

// The events a scan of `count` files sends, read once per count.
const std::vector<JobEvent>& scan_events(std::size_t count) {
    static std::map<std::size_t, std::vector<JobEvent>> cache;
    auto& events = cache[count];
    if (events.empty()) {
        auto [sender, receiver] = event_channel::channel<JobEvent>();
        run_scan_job(sender, 0, {folder_of(count)});
        receiver.drain([&](JobEvent event) { events.push_back(std::move(event)); });
        if (events.size() != count + 1) throw std::runtime_error("unexpected number of scan events");
    }
    return events;
}

AppState state_with_scanned_job(std::size_t count) {
    AppState state;
    SourceJob job;
    job.id = 0;
    job.folders = {folder_of(count)};
    // A job scanned before holds its earlier scan while the rescan reports progress.
    job.scan = std::get<ScanOutput>(std::get<job_event::ScanFinished>(scan_events(count).back()).result);
    state.jobs.push_back(std::move(job));
    state.next_job_id = 1;
    return state;
}

// The reducer alone: every ScanProgress of a scan of N files, applied under one write each, with a
// listener as the window would have.
void BM_ReducerScanProgress(benchmark::State& bench) {
    const auto count = static_cast<std::size_t>(bench.range(0));
    const auto& events = scan_events(count);
    AppStore store(state_with_scanned_job(count));
    std::uint64_t rerenders = 0;
    store.subscribe([&] { ++rerenders; });
    for (auto _ : bench) {
        for (std::size_t i = 0; i < count; ++i) apply_job_event(store, events[i]);
    }
    benchmark::DoNotOptimize(rerenders);
    bench.counters["per_event"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReducerScanProgress)->Arg(200)->Arg(2000);

// The whole road: the scan job reads N files and sends its events on this thread, and the reducer
// applies them, the ScanFinished (grouping and incomplete packages) included.
void BM_ScanJobWithReducer(benchmark::State& bench) {
    const auto count = static_cast<std::size_t>(bench.range(0));
    const auto& folder = folder_of(count);
    for (auto _ : bench) {
        auto [sender, receiver] = event_channel::channel<JobEvent>();
        AppStore store(state_with_scanned_job(count));
        run_scan_job(sender, 0, {folder});
        drain_job_events(store, receiver);
        if (!status_is<job_status::Ready>(store.read().jobs[0].status)) bench.SkipWithError("scan did not finish");
    }
    bench.counters["per_file"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScanJobWithReducer)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace ovik
