// What reading a folder's rollback history costs: real histories of growing size, up to 25 runs of
// 10,000 files, and hostile ones at the bounds the reader allows. Besides the time, each reports the
// most heap the read held at once ("peak_MB"), counted by this program's own operator new, which is
// why this benchmark is a program of its own. The histories are written a run at a time, so that
// run alone (--benchmark_filter=BM_ReadRealHistory/250000) under /usr/bin/time -v, its peak
// resident size is the reading's.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <string_view>

#include "rollback/history_files.hpp"
#include "rollback/history_io.hpp"
#include "rollback/history_json.hpp"
#include "rollback/strict_json.hpp"
#include "support/real_history.hpp"
#include "test_support/files.hpp"
#include "test_support/scratch_folder.hpp"

namespace {

std::atomic<long long> heap_now{0};
std::atomic<long long> heap_peak{0};

void count(long long bytes) {
    const long long now = heap_now.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = heap_peak.load(std::memory_order_relaxed);
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    count(static_cast<long long>(::malloc_usable_size(block)));
    return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    count(-static_cast<long long>(::malloc_usable_size(block)));
    std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }

namespace {

namespace fs = std::filesystem;
using namespace ovik;
using ovik::testing::make_scratch_folder;
using ovik::testing::write_file;
using ovik::bench::write_real_history;

// Fills up to `bytes` with `head`, then `unit` again and again, then `tail`.
std::string filled(const std::string& head, const std::string& unit, const std::string& tail, std::size_t bytes) {
    std::string text = head;
    text.reserve(bytes);
    while (text.size() + unit.size() + tail.size() <= bytes) text += unit;
    text += tail;
    return text;
}

// Reads the folder's history again and again; "loaded" tells whether it was read or refused.
void read_folder(benchmark::State& state, const fs::path& folder) {
    long long peak = 0;
    bool loaded = false;
    for (auto _ : state) {
        heap_peak.store(heap_now.load());
        const long long base = heap_now.load();
        auto history = load_history(folder);
        loaded = history.has_value();
        benchmark::DoNotOptimize(history);
        peak = std::max(peak, heap_peak.load() - base);
    }
    state.counters["loaded"] = loaded ? 1 : 0;
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
    state.counters["text_MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
    fs::remove_all(folder);
}

void BM_ReadRealHistory(benchmark::State& state) {
    const fs::path folder = make_scratch_folder("ovik-history-real");
    write_real_history(folder / "rollback.ovik", static_cast<std::size_t>(state.range(0)));
    read_folder(state, folder);
}
BENCHMARK(BM_ReadRealHistory)->Arg(1000)->Arg(10000)->Arg(25000)->Arg(250000)->Unit(benchmark::kMillisecond);

// Hostile histories, each as large as the reader allows, or of as many files: what the worst of
// each shape costs before it is read whole or refused.
enum Hostile {
    DeepNesting,
    ManyScalars,
    ManyKeys,
    LongKeys,
    TinyEntries,
    TinyRuns,
    ManyPathParts,
    ManyFiles,
    WhiteSpace,
    TooLarge
};

void BM_ReadHostileHistory(benchmark::State& state, Hostile kind) {
    const fs::path folder = make_scratch_folder("ovik-history-hostile");
    const std::size_t cap = max_history_bytes;
    const fs::path file = folder / "rollback.ovik";
    switch (kind) {
        case DeepNesting: write_file(file, std::string(cap, '[')); break;
        case ManyScalars:
            write_file(file, filled(R"({"runs": [], "x": [0)", ",0", "]}", cap));
            break;
        case ManyKeys: {
            std::string text = R"({"runs": [], "x": {"k": 0)";
            for (std::size_t i = 0; text.size() < cap - 64; ++i) text += R"(, "k)" + std::to_string(i) + R"(": 0)";
            write_file(file, text + "}}");
            break;
        }
        case LongKeys: {
            // Every level of nesting holds seven distinct keys as long as a value may be, all kept
            // until their object ends.
            const std::size_t key_length = max_json_stretch - 64;
            std::string text = R"({"runs": [])";
            for (int level = 1; level < 16; ++level) {
                text += R"(, "x": {"a": 0)";
                for (char k = 'b'; k < 'b' + 7; ++k) text += ", \"" + std::string(key_length, k) + "\": 0";
            }
            write_file(file, text + std::string(15, '}') + "}");
            break;
        }
        case TinyEntries:
            write_file(file, filled(R"({"runs": [{"created_utc": "", "entries": [{"original_path":"","new_path":"","status":"Done"})",
                                    R"(,{"original_path":"","new_path":"","status":"Done"})", "]}]}", cap));
            break;
        case TinyRuns:
            write_file(file, filled(R"({"runs": [{"created_utc":"","entries":[]})", R"(,{"created_utc":"","entries":[]})",
                                    "]}", cap));
            break;
        case ManyPathParts: {
            const std::string parts = "/a" + filled("", "/a", "", 2000) + ".mxf";
            const std::string entry = R"({"original_path":")" + parts + R"(","new_path":")" + parts + R"(","status":"Done"})";
            write_file(file, filled(R"({"runs": [{"created_utc": "", "entries": [)" + entry, "," + entry, "]}]}", cap));
            break;
        }
        case ManyFiles:
            for (std::size_t i = 0; i < max_history_files; ++i) {
                write_file(folder / ("rollback-" + std::to_string(i) + ".ovik"),
                           filled(R"({"created_utc":"","entries":[)", R"({"original_path":"","new_path":"","status":"Done"},)",
                                  R"({"original_path":"","new_path":"","status":"Done"}]})", cap / max_history_files));
            }
            break;
        case WhiteSpace: write_file(file, "{\"runs\": []" + std::string(cap - 16, ' ') + "}"); break;
        case TooLarge:
            write_file(file, "");
            fs::resize_file(file, std::uintmax_t{1} << 30);
            break;
    }
    read_folder(state, folder);
}
BENCHMARK_CAPTURE(BM_ReadHostileHistory, deep_nesting, DeepNesting)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadHostileHistory, many_scalars, ManyScalars)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadHostileHistory, many_keys, ManyKeys)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadHostileHistory, long_keys, LongKeys)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadHostileHistory, tiny_entries, TinyEntries)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadHostileHistory, tiny_runs, TinyRuns)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadHostileHistory, many_path_parts, ManyPathParts)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadHostileHistory, many_files, ManyFiles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadHostileHistory, white_space, WhiteSpace)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadHostileHistory, too_large, TooLarge)->Unit(benchmark::kMillisecond);

}  // namespace
