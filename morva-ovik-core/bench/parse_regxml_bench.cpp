// The RegXML walk of one file's header metadata, on the shared reference documents.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mxf/records.hpp"
#include "test_support/mxf_samples.hpp"

namespace {

// Reads the file as raw bytes, without converting line ends. A file that cannot be opened gives an
// empty string, which parse_reference reports as a missing document.
std::string reference_document(const char* name) {
    std::ifstream in(ovik::testing::mxf_samples_folder() / "regxml" / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void parse_reference(benchmark::State& state, const char* name) {
    const std::string xml = reference_document(name);
    if (xml.empty()) {
        state.SkipWithError("reference document missing: set OVIK_MXF_SAMPLES");
        return;
    }
    // Build the dictionary outside the timed loop.
    (void)ovik::parse_regxml(xml, 1'000'000);
    // Parses the same text in memory each time, so reading the file is not part of the result.
    for (auto _ : state) {
        auto metadata = ovik::parse_regxml(xml, 1'000'000);
        benchmark::DoNotOptimize(metadata);
    }
    // Counts the size of the XML text once per iteration, so the reported rate is bytes of XML
    // parsed per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

BENCHMARK_CAPTURE(parse_reference, indirect, "indirect.xml");
BENCHMARK_CAPTURE(parse_reference, utf8_embedded_text, "utf8_embedded_text.xml");

}  // namespace

