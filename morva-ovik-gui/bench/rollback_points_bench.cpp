// What the rollback dialog reads of a dropped folder, on the UI thread before the dialog shows: its
// history of 25 runs of 10,000 moves into it (the most the history's bounds leave room for), each
// point counting the files its undo would attempt, which asks the disk whether each file is still at
// its new name.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "rollback/history_files.hpp"
#include "rollback/rollback_points.hpp"
#include "test_support/files.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;

void BM_RollbackPointsOf25RunsOf10000Files(benchmark::State& bench) {
    testing::ScratchFolder scratch;
    const fs::path source = scratch / "CARD_A" / "CONTENTS" / "CLIP", media = scratch / "Avid MediaFiles" / "MXF" / "1";
    fs::create_directories(source);
    fs::create_directories(media);
    RollbackHistory history;
    for (int r = 0; r < 25; ++r) {
        RollbackRecord run{"2024-05-01T10:00:" + std::to_string(10 + r) + "Z", RunOperation::Move, {}};
        run.entries.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            const std::string n = std::to_string(i);
            run.entries.push_back(RollbackEntry{source / ("A001C" + n + "_240501_R1AB.V01.0A1B2C3D.mxf"),
                                                media / ("ShowName_240501_A_Hi_V01_" + n + ".mxf"), RollbackStatus::Done,
                                                std::nullopt});
        }
        history.runs.push_back(std::move(run));
    }
    for (const RollbackEntry& entry : history.runs.front().entries) testing::write_file(entry.new_path.path(), "");
    if (auto saved = save_history(media, history); !saved) {
        bench.SkipWithError(saved.error().text().c_str());
        return;
    }
    for (auto _ : bench) {
        const auto points = rollback_points_of_folder(NamedFolder(media));
        if (!points || points->points.size() != 25 || points->points.back().undoable != 10000) {
            bench.SkipWithError("the points do not count every file");
            break;
        }
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_RollbackPointsOf25RunsOf10000Files)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace ovik
