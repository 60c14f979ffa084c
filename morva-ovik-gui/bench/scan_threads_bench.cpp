// The scan job over a mixed media folder, reading on 1 to 8 threads: files per second (real time,
// warm cache) of the whole job, events included. The folder mixes editing-system files (the shared
// Avid-style samples, large headers) with ffmpeg-written ones (the core's fixtures, small headers),
// one of each kind in turn.
//
//   ./build/morva-ovik-gui/morva_ovik_gui_controller_bench --benchmark_filter=ScanMixedFolder
//
// BM_ScanTenThousandFiles scans 10,000 such files once with the scan's own thread count; run it
// alone under /usr/bin/time -v to see the peak memory of a scan of that size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "jobs/background_jobs.hpp"
#include "test_support/mxf_samples.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> mixed_sources() {
    const fs::path samples = testing::mxf_samples_folder() / "avid-style";
    const fs::path fixtures = fs::path(OVIK_SOURCE_DIR) / "morva-ovik-core/tests/fixtures/mxf";
    std::vector<fs::path> avid;
    for (const auto& entry : fs::directory_iterator(samples)) {
        if (entry.path().extension() == ".mxf") avid.push_back(entry.path());
    }
    std::sort(avid.begin(), avid.end());
    const std::vector<fs::path> ffmpeg = {fixtures / "DNXHR_HQ_25.V01.0A1B2C03.mxf",
                                          fixtures / "PRORES_HQ_2997NDF.V01.0A1B2C04.mxf",
                                          fixtures / "PCM24_25.A01.0A1B2C0B.mxf", fixtures / "PCM16_23976.A02.0A1B2C0C.mxf"};
    std::vector<fs::path> mixed;
    for (std::size_t i = 0; i < std::max(avid.size(), ffmpeg.size()); ++i) {
        mixed.push_back(avid[i % avid.size()]);
        mixed.push_back(ffmpeg[i % ffmpeg.size()]);
    }
    return mixed;
}

// `count` files named CLIPnnnnn.<track>.<id>.mxf in a temporary folder, removed at exit. Each source
// is copied into the folder once and the other names are hard links to that copy: a scan opens
// names, and the page cache then holds each source once, as the warm-cache figures assume. With
// OVIK_BENCH_COPY set every name is a copy of its own (a few hundred megabytes for 2,000 files), so
// that threads reading one file each share no inode.
class MixedFolder {
public:
    explicit MixedFolder(std::size_t count) {
        const std::vector<fs::path> sources = mixed_sources();
        const fs::path originals = path_ / "originals";
        fs::create_directories(originals);
        const fs::path media = path_ / "media";
        fs::create_directories(media);
        for (std::size_t i = 0; i < sources.size(); ++i) {
            fs::copy_file(sources[i], originals / fmt::format("{}_{}", i, sources[i].filename().string()));
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t which = i % sources.size();
            const fs::path original = originals / fmt::format("{}_{}", which, sources[which].filename().string());
            // The track ("V01", "A02") is the name's second part.
            const std::string name = sources[which].filename().string();
            const std::string track = name.substr(name.find('.') + 1, 3);
            const fs::path target = media / fmt::format("CLIP{:05}.{}.{:08X}.mxf", i, track, 0x0C000000 + i);
            std::error_code ec;
            if (std::getenv("OVIK_BENCH_COPY")) fs::copy_file(original, target, ec);
            else fs::create_hard_link(original, target, ec);
            if (ec) fs::copy_file(original, target);
        }
        media_ = media;
    }
    const fs::path& media() const { return media_; }

private:
    ovik::testing::ScratchFolder scratch_;
    const fs::path path_ = scratch_.path();
    fs::path media_;
};

const fs::path& mixed_folder(std::size_t count) {
    static std::map<std::size_t, std::unique_ptr<MixedFolder>> folders;
    auto& folder = folders[count];
    if (!folder) folder = std::make_unique<MixedFolder>(count);
    return folder->media();
}

// One whole scan; false when it did not end with every file read.
bool scan_once(const fs::path& folder, std::size_t threads, std::size_t count) {
    auto [sender, receiver] = event_channel::channel<JobEvent>();
    run_scan_job(sender, 0, {folder}, threads);
    std::size_t progress = 0;
    bool complete = false;
    receiver.drain([&](JobEvent event) {
        if (std::holds_alternative<job_event::ScanProgress>(event)) ++progress;
        if (const auto* finished = std::get_if<job_event::ScanFinished>(&event)) {
            const auto* output = std::get_if<ScanOutput>(&finished->result);
            complete = output != nullptr && output->files.size() == count && output->failures.empty();
        }
    });
    return complete && progress == count;
}

void BM_ScanMixedFolder(benchmark::State& bench) {
    const auto threads = static_cast<std::size_t>(bench.range(0));
    constexpr std::size_t count = 2'000;
    const fs::path& folder = mixed_folder(count);
    if (!scan_once(folder, threads, count)) {  // warms the cache and builds the dictionary
        bench.SkipWithError("the scan did not read every file");
        return;
    }
    for (auto _ : bench) {
        if (!scan_once(folder, threads, count)) bench.SkipWithError("the scan did not read every file");
    }
    bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(count));
    bench.counters["threads"] = static_cast<double>(threads);
}
BENCHMARK(BM_ScanMixedFolder)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanTenThousandFiles(benchmark::State& bench) {
    constexpr std::size_t count = 10'000;
    const fs::path& folder = mixed_folder(count);
    for (auto _ : bench) {
        if (!scan_once(folder, reading_threads(), count)) bench.SkipWithError("the scan did not read every file");
    }
    bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_ScanTenThousandFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace ovik
