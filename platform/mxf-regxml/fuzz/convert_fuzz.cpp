// libFuzzer target: any byte string given to the converter ends in a document or an error value.
//
// Build and run (clang with libFuzzer whose C++ library has std::expected, e.g. Debian's clang-19
// and libclang-rt-19-dev), seeding the corpus with the MXF samples cut after their header:
//   CC=clang-19 CXX=clang++-19 cmake -S . -B build-fuzz -G Ninja -DOVIK_BUILD_FUZZERS=ON
//   cmake --build build-fuzz --target mxf_regxml_convert_fuzz
//   build-fuzz/platform/mxf-regxml/mxf_regxml_convert_fuzz -fork=6 -max_total_time=600 \
//       -max_len=300000 corpus/ seeds/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mxf_regxml/converter.hpp"
#include "mxf_regxml/readers.hpp"
#include "smpte/embedded_dictionary.hpp"

namespace {

const smpte::Dictionary& fuzz_dictionary() {
    const auto& built = smpte::embedded_dictionary();
    if (!built) std::abort();
    return *built;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mxf_regxml::MemoryReader reader(std::span<const std::uint8_t>(data, size));
    mxf_regxml::Options options;
    options.max_output_bytes = 8 * 1024 * 1024;
    std::string xml;
    auto result = mxf_regxml::convert(reader, xml, fuzz_dictionary(), options);
    if (result && xml.size() > options.max_output_bytes) std::abort();
    if (!result && result.error().message.empty()) std::abort();
    return 0;
}
