// How fast the core reads MXF files: read_mxf_metadata over a folder of OP-Atom files (copies of the
// small ffmpeg fixtures) with a warm cache on one thread, and the dictionary build that the first
// reading of a process pays.
//
//   ./build/morva-ovik-core/morva_ovik_core_bench --benchmark_filter=ReadMxf

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "assets/embedded_registers.hpp"
#include "mxf/mod.hpp"
#include "mxf/smpte_dictionary.hpp"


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
        dir_ = fs::temp_directory_path(ec) / ("ovik-read-mxf-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_, ec);
        if (ec) {
            error_ = "cannot create " + dir_.string() + ": " + ec.message();
            return;
        }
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
    ~MediaFolder() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    const std::vector<fs::path>& files() const { return files_; }
    const std::string& error() const { return error_; }

private:
    fs::path dir_;
    std::vector<fs::path> files_;
    std::string error_;
};

const MediaFolder& media_folder() {
    static const MediaFolder folder;
    return folder;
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
    std::size_t next = 0;
    for (auto _ : state) {
        auto result = ovik::read_mxf_metadata(folder.files()[next]);
        benchmark::DoNotOptimize(result);
        if (++next == folder.files().size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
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
    for (auto _ : state) {
        std::size_t read = 0;
        for (const fs::path& file : folder.files()) read += ovik::read_mxf_metadata(file).has_value() ? 1 : 0;
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(folder.files().size()));
}
BENCHMARK(BM_ReadMxfMetadataFolder)->Unit(benchmark::kMillisecond);

// Avid's own OP-Atom files carry a large header (their dictionary of definitions): the shared
// Avid-style samples, read in place.
void BM_ReadMxfMetadataAvidSamples(benchmark::State& state) {
    const char* env = std::getenv("OVIK_MXF_SAMPLES");
    const fs::path dir = fs::path(env != nullptr && *env != '\0' ? env : OVIK_DEFAULT_MXF_SAMPLES) / "avid-style";
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".mxf") files.push_back(it->path());
    }
    if (files.empty()) {
        state.SkipWithError(("no MXF samples in " + dir.string()).c_str());
        return;
    }
    for (const fs::path& file : files) benchmark::DoNotOptimize(ovik::read_mxf_metadata(file));
    std::size_t next = 0;
    for (auto _ : state) {
        auto result = ovik::read_mxf_metadata(files[next]);
        benchmark::DoNotOptimize(result);
        if (++next == files.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadMxfMetadataAvidSamples)->Unit(benchmark::kMicrosecond);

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
