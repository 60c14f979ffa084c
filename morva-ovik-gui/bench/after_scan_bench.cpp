// The dialogs step after a finished scan, run on the UI thread inside the reducer's write: a job of
// N files with N distinct package names that hold "/" in the naming mode "variables", none of which
// the underscore layout reads, so every name goes to the wizard. Compare 1,000 and 10,000 files.

#include <benchmark/benchmark.h>

#include <stdexcept>

#include <fmt/format.h>

#include "events/reducer.hpp"

namespace ovik {
namespace {

ScanOutput scan_of(std::size_t count) {
    const auto source = std::filesystem::path(OVIK_SOURCE_DIR) / "morva-ovik-core/tests/fixtures/mxf" /
                        "PRORES_HQ_2997NDF.V01.0A1B2C04.mxf";
    auto file = read_mxf_metadata(source);
    if (!file) throw std::runtime_error(file.error().text());
    ScanOutput scan;
    scan.files.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        MxfFile copy = *file;
        copy.metadata.package_name = fmt::format("Reel {}/SHOW_{:05}_X", i % 7, i);
        copy.file_name = fmt::format("SHOW_{:05}.V01.{:08X}.mxf", i, 0x0A000000 + i);
        copy.path = source.parent_path() / copy.file_name;
        scan.files.push_back(std::move(copy));
    }
    return scan;
}

void BM_AfterScanDialogsVariablesMode(benchmark::State& bench) {
    const auto count = static_cast<std::size_t>(bench.range(0));
    const ScanOutput scan = scan_of(count);
    AppState base;
    base.settings.mode = NamingMode::Variables;
    base.check_new_media = true;
    SourceJob job;
    job.scan = scan;
    base.jobs.push_back(std::move(job));
    for (auto _ : bench) {
        bench.PauseTiming();
        AppState state = base;
        bench.ResumeTiming();
        open_after_scan_dialogs(state, 0);
        if (!state.wizard_dialog || state.wizard_dialog->remaining.size() + 1 != count) {
            bench.SkipWithError("the wizard did not ask every name");
        }
        benchmark::DoNotOptimize(state);
    }
}
BENCHMARK(BM_AfterScanDialogsVariablesMode)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ovik
