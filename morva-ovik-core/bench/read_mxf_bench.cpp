// How fast the core reads MXF files: read_mxf_metadata over a folder of OP-Atom files (copies of the
// small ffmpeg fixtures, and copies of the shared Avid-style samples) with a warm cache on one
// thread, and the dictionary build that the first reading of a process pays.
//
//   ./build/morva-ovik-core/morva_ovik_core_bench --benchmark_filter=ReadMxf

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assets/embedded_registers.hpp"
#include "mxf/records.hpp"
#include "mxf/smpte_dictionary.hpp"
#include "test_support/mxf_samples.hpp"
#include "test_support/scratch_folder.hpp"


namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileCount = 1'200;

// Small OP-Atom fixtures; their copies keep the track and get a media identifier of their own.
struct Source {
    const char* file;
    const char* track;
};
constexpr Source kSources[] = {
    {"DNXHR_HQ_25.V01.0A1B2C03.mxf", "V01"},
    {"PRORES_HQ_2997NDF.V01.0A1B2C04.mxf", "V01"},
    {"PCM24_25.A01.0A1B2C0B.mxf", "A01"},
    {"PCM16_23976.A02.0A1B2C0C.mxf", "A02"},
};

// A temporary folder of kFileCount copies, made once and removed at exit.
class MediaFolder {
public:
    MediaFolder() {
        std::error_code ec;
        const fs::path source_dir = fs::path(OVIK_SOURCE_DIR) / "morva-ovik-core/tests/fixtures/mxf";
        for (std::size_t i = 0; i < kFileCount; ++i) {
            const Source& source = kSources[i % std::size(kSources)];
            char media_id[16];
            std::snprintf(media_id, sizeof media_id, "%08zX", 0x1000'0000 + i);
            const fs::path target = dir_ / ("BENCH_" + std::to_string(i) + "." + source.track + "." + media_id + ".mxf");
            fs::copy_file(source_dir / source.file, target, ec);
            if (ec) {
                error_ = "cannot copy " + (source_dir / source.file).string() + ": " + ec.message();
                return;
            }
            files_.push_back(target);
        }
    }
    const std::vector<fs::path>& files() const { return files_; }
    const std::string& error() const { return error_; }

private:
    ovik::testing::ScratchFolder dir_;
    std::vector<fs::path> files_;
    std::string error_;
};

const MediaFolder& media_folder() {
    static const MediaFolder folder;
    return folder;
}

// One file read per iteration, going round the files.
void read_one_at_a_time(benchmark::State& state, const std::vector<fs::path>& files) {
    std::size_t next = 0;
    for (auto _ : state) {
        auto result = ovik::read_mxf_metadata(files[next]);
        benchmark::DoNotOptimize(result);
        if (++next == files.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// Every file read once per iteration, one after another as a scan reads a folder.
void read_all_in_turn(benchmark::State& state, const std::vector<fs::path>& files) {
    for (auto _ : state) {
        std::size_t read = 0;
        for (const fs::path& file : files) read += ovik::read_mxf_metadata(file).has_value() ? 1 : 0;
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}

// Files read per second, each file read whole as the scan reads it.
void BM_ReadMxfMetadata(benchmark::State& state) {
    const MediaFolder& folder = media_folder();
    if (!folder.error().empty()) {
        state.SkipWithError(folder.error().c_str());
        return;
    }
    // Warm the page cache and build the dictionary before timing.
    for (const fs::path& file : folder.files()) {
        const auto result = ovik::read_mxf_metadata(file);
        if (!result) {
            state.SkipWithError(result.error().text().c_str());
            return;
        }
    }
    read_one_at_a_time(state, folder.files());
    state.counters["files"] = static_cast<double>(folder.files().size());
}
BENCHMARK(BM_ReadMxfMetadata)->Unit(benchmark::kMicrosecond);

// One pass over the whole folder, as one scan of a media folder does it.
void BM_ReadMxfMetadataFolder(benchmark::State& state) {
    const MediaFolder& folder = media_folder();
    if (!folder.error().empty()) {
        state.SkipWithError(folder.error().c_str());
        return;
    }
    for (const fs::path& file : folder.files()) benchmark::DoNotOptimize(ovik::read_mxf_metadata(file));
    read_all_in_turn(state, folder.files());
}
BENCHMARK(BM_ReadMxfMetadataFolder)->Unit(benchmark::kMillisecond);

fs::path shared_samples() { return ovik::testing::mxf_samples_folder(); }

std::vector<fs::path> avid_samples() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(shared_samples() / "avid-style", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".mxf") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Avid's own OP-Atom files carry a large header (their dictionary of definitions): the shared
// Avid-style samples, read in place.
void BM_ReadMxfMetadataAvidSamples(benchmark::State& state) {
    const std::vector<fs::path> files = avid_samples();
    if (files.empty()) {
        state.SkipWithError(("no MXF samples in " + (shared_samples() / "avid-style").string()).c_str());
        return;
    }
    for (const fs::path& file : files) benchmark::DoNotOptimize(ovik::read_mxf_metadata(file));
    read_one_at_a_time(state, files);
}
BENCHMARK(BM_ReadMxfMetadataAvidSamples)->Unit(benchmark::kMicrosecond);

// A media folder of editing-system files: 1,000 copies of the shared Avid-style samples, made in a
// temporary folder once and removed at exit, read one after another as a scan reads them.
class AvidCopies {
public:
    static constexpr std::size_t count = 1'000;

    AvidCopies() {
        const std::vector<fs::path> samples = avid_samples();
        if (samples.empty()) {
            error_ = "no MXF samples in " + (shared_samples() / "avid-style").string();
            return;
        }
        std::error_code ec;
        for (std::size_t i = 0; i < count && !ec; ++i) {
            // "A001C005_230415_R1AB.V01.A95D2D36.mxf" keeps its track and gets a name of its own.
            const fs::path& sample = samples[i % samples.size()];
            const std::string name = sample.filename().string();
            const fs::path target = dir_ / ("COPY" + std::to_string(i) + "_" + name);
            fs::copy_file(sample, target, ec);
            files_.push_back(target);
        }
        if (ec) error_ = "cannot copy the samples to " + dir_.path().string() + ": " + ec.message();
    }

    const std::vector<fs::path>& files() const { return files_; }
    const std::string& error() const { return error_; }

private:
    ovik::testing::ScratchFolder dir_;
    std::vector<fs::path> files_;
    std::string error_;
};

void BM_ReadMxfMetadataAvidCopies(benchmark::State& state) {
    static const AvidCopies copies;
    if (!copies.error().empty()) {
        state.SkipWithError(copies.error().c_str());
        return;
    }
    for (const fs::path& file : copies.files()) {
        if (auto result = ovik::read_mxf_metadata(file); !result) {
            state.SkipWithError(result.error().text().c_str());
            return;
        }
    }
    read_all_in_turn(state, copies.files());
}
BENCHMARK(BM_ReadMxfMetadataAvidCopies)->Unit(benchmark::kMillisecond);

// The first reading of a process builds the dictionary from the four embedded registers.
void BM_FirstDictionaryBuild(benchmark::State& state) {
    const auto registers = ovik::assets::embedded_smpte_registers();
    for (auto _ : state) {
        auto cell = ovik::SmpteDictionary::build(registers.elements, registers.groups, registers.types,
                                                 registers.labels);
        if (!cell) {
            state.SkipWithError(cell.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(cell);
    }
}
BENCHMARK(BM_FirstDictionaryBuild)->Unit(benchmark::kMillisecond);

}  // namespace
