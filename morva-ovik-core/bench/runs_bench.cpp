// Speed of whole runs: an in-place run of 10,000 files (plan, check, record, move, save, verify) and
// its undo, a move of a card's many clip folders into a destination and its undo, the undo of many
// small copies, and the copy of a few large files against the system's cp.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "naming/grouping.hpp"
#include "naming/namer.hpp"
#include "pipeline/apply_operation.hpp"
#include "pipeline/perform_run.hpp"
#include "pipeline/plan_run.hpp"
#include "pipeline/rename_op.hpp"
#include "pipeline/validate_plan.hpp"
#include "memory/mod.hpp"
#include "rollback/history_files.hpp"
#include "rollback/undo.hpp"
#include "support/real_history.hpp"
#include "test_support/env_scope.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ovik;
using ovik::testing::make_scratch_folder;

// 10,000 small files of 2,500 packages with four tracks each, grouped as a scan would group them.
std::vector<PackageGroup> make_groups(const fs::path& folder, int count) {
    std::vector<MxfFile> files;
    files.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string clip = "A" + std::to_string(i / 4) + "C001";
        MxfFile file = ovik::testing::make_file({.path = (folder / (clip + "_" + std::to_string(i) + ".mxf")).string(),
                                                 .package = clip,
                                                 .kind = i % 4 == 0 ? TrackKind::Video : TrackKind::Audio,
                                                 .number = static_cast<unsigned>(i % 4 == 0 ? 1 : i % 4)});
        std::ofstream(file.path) << "x";
        files.push_back(std::move(file));
    }
    return group_files(std::move(files), kResolutionThresholdMbps);
}

const Namer& package_namer() {
    static const Namer namer = [] {
        NamingConfig config;
        config.mode = NamingMode::PackageName;
        config.date_format = "YYMMDD";
        config.slash_mode = SlashMode::Combine;
        config.slash_separator = " - ";
        return *Namer::create(config);
    }();
    return namer;
}

std::vector<RenameOp> plan_in_place(benchmark::State& state, const std::vector<PackageGroup>& groups) {
    auto plan = plan_run(groups, package_namer(), std::nullopt, true);
    if (!plan) state.SkipWithError("plan_run failed");
    return plan ? std::move(*plan) : std::vector<RenameOp>{};
}

// What the process job does with a checked plan.
// Returns what the program keeps of the run, for its undo (as the process job hands it over).
UndoScope run_plan(benchmark::State& state, const fs::path& folder, const std::vector<RenameOp>& plan,
                   RunOperation operation) {
    if (!validate_plan(plan).empty()) state.SkipWithError("plan has problems");
    auto performed = ovik::testing::perform_run_in(folder, plan, operation);
    if (!performed) state.SkipWithError("the run could not start");
    else if (!performed->problems.empty()) state.SkipWithError("run does not check out");
    return performed ? UndoScope{.known = {performed->known}} : UndoScope{};
}

// An in-place run of 10,000 files in a fresh folder whose history already holds
// `earlier_entries` entries of earlier runs; only the planning and the run are timed.
void in_place_runs_of_10000_files(benchmark::State& state, std::size_t earlier_entries) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = make_scratch_folder("ovik-bench-run");
        const std::vector<PackageGroup> groups = make_groups(folder, 10000);
        if (earlier_entries > 0) ovik::bench::write_real_history(folder / "rollback.ovik", earlier_entries);
        state.ResumeTiming();
        const std::vector<RenameOp> plan = plan_in_place(state, groups);
        run_plan(state, folder, plan, RunOperation::Move);
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
}

void BM_InPlaceRunOf10000Files(benchmark::State& state) { in_place_runs_of_10000_files(state, 0); }
BENCHMARK(BM_InPlaceRunOf10000Files)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The 25th run of 10,000 files in one folder: its history already holds 240,000 entries, which every
// save of this run writes whole again.
void BM_InPlaceRunOf10000FilesAfter24Runs(benchmark::State& state) { in_place_runs_of_10000_files(state, 240000); }
BENCHMARK(BM_InPlaceRunOf10000FilesAfter24Runs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UndoOfAnInPlaceRunOf10000Files(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = make_scratch_folder("ovik-bench-undo");
        const std::vector<RenameOp> plan = plan_in_place(state, make_groups(folder, 10000));
        run_plan(state, folder, plan, RunOperation::Move);
        state.ResumeTiming();
        auto outcomes = rollback_run(folder, 0);
        if (!outcomes || outcomes->size() != plan.size()) {
            state.SkipWithError("undo failed");
            break;  // a skipped benchmark's timer must not be paused again
        }
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoOfAnInPlaceRunOf10000Files)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The undo of a copy run of 500 small files into a destination: each copy is compared with its
// original before it is deleted, so what one comparison costs beyond reading the bytes shows here.
void BM_UndoOfACopyRunOf500SmallFiles(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path source = make_scratch_folder("ovik-bench-undo-source");
        const fs::path destination = make_scratch_folder("ovik-bench-undo-copies");
        auto plan = plan_run(make_groups(source, 500), package_namer(), destination, false);
        if (!plan) state.SkipWithError("plan_run failed");
        // A copy is deleted only on the word of the program's own record of the run.
        const UndoScope scope = run_plan(state, destination, plan ? *plan : std::vector<RenameOp>{}, RunOperation::Copy);
        state.ResumeTiming();
        auto outcomes = rollback_run(destination, 0, scope);
        if (!outcomes || outcomes->size() != 500 ||
            std::any_of(outcomes->begin(), outcomes->end(), [](const RollbackOutcome& o) { return o.error.has_value(); })) {
            state.SkipWithError("undo failed");
            break;  // a skipped benchmark's timer must not be paused again
        }
        state.PauseTiming();
        fs::remove_all(source);
        fs::remove_all(destination);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoOfACopyRunOf500SmallFiles)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// A camera card of `folders` clip folders (CLIP0000, CLIP0001, ...) holding `files_per_folder` small
// files each, and an empty destination; the plan moves every file of the card into the destination
// under a new name of its own. Unlike an in-place run, the files leave many folders that are not the
// run folder, and its undo has to reach each of them again to put the files back.
struct CardIntoDestination {
    fs::path card = make_scratch_folder("ovik-bench-card");
    fs::path destination = make_scratch_folder("ovik-bench-destination");
    std::vector<RenameOp> plan;

    CardIntoDestination(int folders, int files_per_folder) {
        plan.reserve(static_cast<std::size_t>(folders) * static_cast<std::size_t>(files_per_folder));
        for (int f = 0; f < folders; ++f) {
            char clip[16];
            std::snprintf(clip, sizeof clip, "CLIP%04d", f);
            const fs::path folder = card / clip;
            fs::create_directory(folder);
            for (int i = 0; i < files_per_folder; ++i) {
                const fs::path source = folder / (std::string(clip) + "_" + std::to_string(i) + ".mxf");
                std::ofstream(source) << "mxf";
                plan.push_back(ovik::testing::rename_op(
                    source, destination / ("Show_" + std::to_string(plan.size()) + ".mxf")));
            }
        }
    }
    ~CardIntoDestination() {
        std::error_code ignored;
        fs::remove_all(card, ignored);
        fs::remove_all(destination, ignored);
    }
    CardIntoDestination(const CardIntoDestination&) = delete;
    CardIntoDestination& operator=(const CardIntoDestination&) = delete;

    CoreResult<PerformedRun> move() const {
        // As the process job hands it over: the destination and the card's folder, as they were chosen.
        return perform_run(
            RunFolders{NamedFolder(destination, identity_of(destination)), {NamedFolder(card, identity_of(card))}}, plan,
            RunOperation::Move);
    }
};

// What is wrong with a run that should have moved every file of its plan, if anything.
std::optional<std::string> run_failure(const CoreResult<PerformedRun>& performed, std::size_t planned) {
    if (!performed) return "the run could not start: " + performed.error().text();
    if (!performed->failed.empty()) {
        return std::to_string(performed->failed.size()) + " files failed, the first: " + performed->failed.front().second;
    }
    if (!performed->problems.empty()) return "run does not check out: " + performed->problems.front();
    if (performed->succeeded.size() != planned) return "the run moved " + std::to_string(performed->succeeded.size()) + " files";
    return std::nullopt;
}

// What is wrong with an undo that should have put every file of the run back, if anything.
std::optional<std::string> undo_failure(const CoreResult<std::vector<RollbackOutcome>>& outcomes,
                                        const std::vector<RenameOp>& plan) {
    if (!outcomes) return "undo failed: " + outcomes.error().text();
    if (outcomes->size() != plan.size()) return "the undo gave " + std::to_string(outcomes->size()) + " outcomes";
    const auto failed = std::count_if(outcomes->begin(), outcomes->end(),
                                      [](const RollbackOutcome& o) { return o.error.has_value(); });
    if (failed > 0) {
        const auto first = std::find_if(outcomes->begin(), outcomes->end(),
                                        [](const RollbackOutcome& o) { return o.error.has_value(); });
        return std::to_string(failed) + " files not put back, the first: " + *first->error;
    }
    for (const RenameOp& op : plan) {
        if (!fs::exists(op.file.path)) return "not back in its folder: " + op.file.path.string();
    }
    return std::nullopt;
}

// The move of a card's files into a destination; only the run is timed.
void moves_of_a_card_into_a_destination(benchmark::State& state, int folders, int files_per_folder) {
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<CardIntoDestination> card(std::in_place, folders, files_per_folder);
        state.ResumeTiming();
        const CoreResult<PerformedRun> performed = card->move();
        state.PauseTiming();
        if (const auto failure = run_failure(performed, card->plan.size())) {
            state.SkipWithError(failure->c_str());
            break;
        }
        card.reset();
        state.ResumeTiming();
    }
}

// A project memory of its own, in a scratch folder, where a run is recorded and its undo looks it up
// and notes what it brings back, as the program does.
struct ScratchMemory {
    fs::path folder = make_scratch_folder("ovik-bench-memory");
    MemoryConnection connection = open_in(folder);

    ScratchMemory() = default;
    static MemoryConnection open_in(const fs::path& folder) {
        ovik::testing::EnvScope env;
        env.set("OVIK_MEMORY_DB", (folder / "ovik.db").string());
        auto opened = open_memory();
        if (!opened) std::abort();
        return std::move(*opened);
    }
    ~ScratchMemory() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    ScratchMemory(const ScratchMemory&) = delete;
    ScratchMemory& operator=(const ScratchMemory&) = delete;

    UndoScope scope() {
        UndoScope scope;
        scope.recorded_in = [this](const FolderIdentity& folder, const std::vector<RunKey>& keys) {
            auto found = known_runs_in(connection, folder, keys);
            return found ? std::move(*found) : std::vector<KnownRun>{};
        };
        scope.spend = [this](const std::vector<SpentEntries>& spent) { return spend_known_runs(connection, spent); };
        return scope;
    }
};

// The undo of that move, trusted as the run the program just made: as the process job hands it the
// run it kept in hand, or, `in_memory`, as recorded in the project memory, where the undo notes
// every entry it brings back before it moves the first file; only the undo is timed.
void undos_of_a_move_of_a_card(benchmark::State& state, int folders, int files_per_folder, bool in_memory = false) {
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<CardIntoDestination> card(std::in_place, folders, files_per_folder);
        const CoreResult<PerformedRun> performed = card->move();
        if (const auto failure = run_failure(performed, card->plan.size())) {
            state.SkipWithError(failure->c_str());
            break;
        }
        std::optional<ScratchMemory> memory;
        UndoScope scope;
        if (in_memory) {
            memory.emplace();
            if (!remember_known_run(memory->connection, performed->known)) std::abort();
            scope = memory->scope();
        } else {
            scope.known.push_back(performed->known);
        }
        state.ResumeTiming();
        const auto outcomes = rollback_run(card->destination, 0, scope);
        state.PauseTiming();
        if (const auto failure = undo_failure(outcomes, card->plan)) {
            state.SkipWithError(failure->c_str());
            break;
        }
        card.reset();
        state.ResumeTiming();
    }
}

void BM_MoveOf10000FilesFrom1000FoldersIntoADestination(benchmark::State& state) {
    moves_of_a_card_into_a_destination(state, 1000, 10);
}
BENCHMARK(BM_MoveOf10000FilesFrom1000FoldersIntoADestination)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UndoOfAMoveOf10000FilesFrom1000Folders(benchmark::State& state) { undos_of_a_move_of_a_card(state, 1000, 10); }
BENCHMARK(BM_UndoOfAMoveOf10000FilesFrom1000Folders)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UndoOfAMoveOf10000FilesFrom1000FoldersNotedInTheProjectMemory(benchmark::State& state) {
    undos_of_a_move_of_a_card(state, 1000, 10, true);
}
BENCHMARK(BM_UndoOfAMoveOf10000FilesFrom1000FoldersNotedInTheProjectMemory)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// More folders, fewer files in each: what grows with the number of folders rather than of files.
void BM_MoveOf9000FilesFrom3000FoldersIntoADestination(benchmark::State& state) {
    moves_of_a_card_into_a_destination(state, 3000, 3);
}
BENCHMARK(BM_MoveOf9000FilesFrom3000FoldersIntoADestination)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UndoOfAMoveOf9000FilesFrom3000Folders(benchmark::State& state) { undos_of_a_move_of_a_card(state, 3000, 3); }
BENCHMARK(BM_UndoOfAMoveOf9000FilesFrom3000Folders)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A crafted history of 110 entries whose paths run to 500,000 components (110 MB, within the
// reader's bounds): its undo must cost no more than reading it, which the first benchmark times
// alone. Such an undo once walked every path and took minutes and a gigabyte.
const fs::path& hostile_history_folder() {
    static const fs::path& folder = *new fs::path([] {
        const fs::path made = make_scratch_folder("ovik-bench-hostile");
        std::string deep = made.string();
        deep.reserve(deep.size() + 1000001);
        for (int i = 0; i < 500000; ++i) deep += "/d";
        RollbackRecord run{"2026-01-01T00:00:00Z", RunOperation::Move, {}};
        for (int i = 0; i < 110; ++i) {
            const std::string n = std::to_string(i);
            run.entries.push_back(RollbackEntry{deep + "/old" + n + ".mxf", (made / ("new" + n + ".mxf")).string(),
                                                RollbackStatus::Done, std::nullopt});
        }
        if (!save_history(made, RollbackHistory{{run}})) std::abort();
        return made;
    }());
    static const int removed_at_exit = std::atexit([] { fs::remove_all(hostile_history_folder()); });
    (void)removed_at_exit;
    return folder;
}

void BM_ReadingAHistoryOf110EntriesWithPathsOf500000Components(benchmark::State& state) {
    const fs::path& folder = hostile_history_folder();
    for (auto _ : state) {
        if (!load_history(folder)) state.SkipWithError("the history was not read");
    }
}
BENCHMARK(BM_ReadingAHistoryOf110EntriesWithPathsOf500000Components)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UndoOfAHistoryOf110EntriesWithPathsOf500000Components(benchmark::State& state) {
    const fs::path& folder = hostile_history_folder();
    for (auto _ : state) {
        const auto outcomes = rollback_run(folder, 0);
        if (!outcomes || outcomes->size() != 110) state.SkipWithError("the undo did not refuse every entry");
    }
}
BENCHMARK(BM_UndoOfAHistoryOf110EntriesWithPathsOf500000Components)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

constexpr int large_files = 3;
constexpr std::size_t large_size = std::size_t{256} * 1024 * 1024;

const fs::path& large_sources() {
    // Never destroyed: a static path was destroyed before the removal registered inside its own
    // initialisation ran, so nothing was removed and every run left 768 MiB behind.
    static const fs::path& folder = *new fs::path([] {
        const fs::path made = make_scratch_folder("ovik-bench-large");
        std::vector<char> block(std::size_t{1} << 20);
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 24);
        for (int f = 0; f < large_files; ++f) {
            std::ofstream out(made / ("clip" + std::to_string(f) + ".mxf"), std::ios::binary);
            for (std::size_t written = 0; written < large_size; written += block.size()) out.write(block.data(), block.size());
        }
        return made;
    }());
    static const int removed_at_exit = std::atexit([] { fs::remove_all(large_sources()); });
    (void)removed_at_exit;
    return folder;
}

void copy_large_files(benchmark::State& state, bool with_cp) {
    const fs::path& sources = large_sources();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dest = make_scratch_folder("ovik-bench-dest");
        state.ResumeTiming();
        for (int f = 0; f < large_files; ++f) {
            const fs::path source = sources / ("clip" + std::to_string(f) + ".mxf");
            const fs::path target = dest / ("Show_V0" + std::to_string(f) + ".mxf");
            if (with_cp) {
                const std::string command = "cp '" + source.string() + "' '" + target.string() + "'";
                if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
            } else if (!apply_operation(source, target, RunOperation::Copy)) {
                state.SkipWithError("copy failed");
            }
        }
        state.PauseTiming();
        fs::remove_all(dest);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * large_files *
                            static_cast<std::int64_t>(large_size));
}

void BM_CopyOf3LargeFiles(benchmark::State& state) { copy_large_files(state, false); }
void BM_CpOf3LargeFiles(benchmark::State& state) { copy_large_files(state, true); }
BENCHMARK(BM_CpOf3LargeFiles)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CopyOf3LargeFiles)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

// The benchmark binary's main() is in naming_bench.cpp.
