// Conversion speed of real OP-Atom headers, from memory (the conversion alone) and from the file.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mxf_regxml/converter.hpp"
#include "mxf_regxml/readers.hpp"
#include "smpte/embedded_dictionary.hpp"
#include "test_support/mxf_samples.hpp"

namespace {

// Without a dictionary no benchmark here can run, so a failed build of it ends the program.
const smpte::Dictionary& bench_dictionary() {
    const auto& built = smpte::embedded_dictionary();
    if (!built) std::abort();
    return *built;
}

std::filesystem::path sample(const char* name) { return ovik::testing::mxf_samples_folder() / name; }

// The file is read before the timed loop starts. One that cannot be opened yields no bytes, and
// the benchmark is then skipped with an error instead of timing an empty input.
void convert_from_memory(benchmark::State& state, const char* name) {
    std::ifstream in(sample(name), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        state.SkipWithError("sample not found");
        return;
    }
    const auto& dictionary = bench_dictionary();
    // Declared outside the loop so that the last document's size is still there for the
    // output_bytes counter.
    std::string xml;
    for (auto _ : state) {
        // Made anew for each iteration at almost no cost, as it holds only a span over bytes.
        mxf_regxml::MemoryReader reader(bytes);
        auto result = mxf_regxml::convert(reader, xml, dictionary);
        if (!result) state.SkipWithError(result.error().message.c_str());
        benchmark::DoNotOptimize(xml.data());
    }
    state.counters["output_bytes"] = static_cast<double>(xml.size());
}

// Opening is inside the timed loop, so each iteration pays for the open, the reads and the close
// as well as the conversion.
void convert_from_file(benchmark::State& state, const char* name) {
    const std::string path = sample(name).string();
    const auto& dictionary = bench_dictionary();
    std::string xml;
    for (auto _ : state) {
        auto reader = mxf_regxml::FileReader::open(path);
        if (!reader) {
            state.SkipWithError(reader.error().c_str());
            // SkipWithError does not leave a range-based loop by itself, and the code below needs
            // an open reader.
            return;
        }
        auto result = mxf_regxml::convert(*reader, xml, dictionary);
        if (!result) state.SkipWithError(result.error().message.c_str());
        benchmark::DoNotOptimize(xml.data());
    }
}

// The middle argument becomes part of the reported name, as in convert_from_memory/video1; the
// last is passed as name.
BENCHMARK_CAPTURE(convert_from_memory, video1, "video1.mxf");
BENCHMARK_CAPTURE(convert_from_memory, audio1, "audio1.mxf");
BENCHMARK_CAPTURE(convert_from_memory, indirect, "indirect.mxf");
BENCHMARK_CAPTURE(convert_from_memory, avid_dnxhd_v01, "avid-style/A001C005_230415_R1AB.V01.A95D2D36.mxf");
BENCHMARK_CAPTURE(convert_from_file, video1, "video1.mxf");
BENCHMARK_CAPTURE(convert_from_file, avid_dnxhd_v01, "avid-style/A001C005_230415_R1AB.V01.A95D2D36.mxf");

}  // namespace

