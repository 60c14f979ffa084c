// Building the whole dictionary from the four embedded registers, as the first MXF read does.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "assets/embedded_registers.hpp"
#include "smpte/dictionary.hpp"
#include "smpte/embedded_dictionary.hpp"

namespace {

void BM_BuildDictionaryFromEmbeddedRegisters(benchmark::State& state) {
    // The register texts are fetched before the loop, so only building the dictionary from them is
    // timed, along with freeing it at the end of each round.
    const auto registers = ovik::assets::embedded_smpte_registers();
    for (auto _ : state) {
        auto dictionary = smpte::Dictionary::from_all_registers(registers.elements, registers.groups, registers.types,
                                                                registers.labels);
        if (!dictionary) {
            // SkipWithError does not leave the function by itself, so the return has to follow.
            state.SkipWithError("the embedded registers did not load");
            return;
        }
        benchmark::DoNotOptimize(dictionary);
    }
    // The size of all four texts times the rounds lets the report show bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(registers.elements.size() + registers.groups.size() +
                                                      registers.types.size() + registers.labels.size()));
}
BENCHMARK(BM_BuildDictionaryFromEmbeddedRegisters)->Unit(benchmark::kMillisecond);

void BM_LookupElement(benchmark::State& state) {
    const auto registers = ovik::assets::embedded_smpte_registers();
    // An element lookup needs no labels, so three registers are enough here.
    auto dictionary = smpte::Dictionary::from_registers(registers.elements, registers.groups, registers.types);
    if (!dictionary) {
        state.SkipWithError("the embedded registers did not load");
        return;
    }
    // from_urn gives nothing for malformed text and the result is dereferenced unchecked, so the
    // literal must stay a well-formed label.
    const auto instance_id = *smpte::UL::from_urn("urn:smpte:ul:060e2b34.01010101.01011502.00000000");
    for (auto _ : state) benchmark::DoNotOptimize(dictionary->element(instance_id));
}
BENCHMARK(BM_LookupElement);

// A label the register does not hold: the exact table and then every wildcard pattern are tried.
void BM_LookupUnknownLabel(benchmark::State& state) {
    // Taking the shared dictionary here makes any first build happen before the timed loop.
    const auto& dictionary = smpte::embedded_dictionary();
    if (!dictionary) {
        state.SkipWithError("the embedded registers did not load");
        return;
    }
    const auto unknown = *smpte::UL::from_urn("urn:smpte:ul:060e2b34.04010101.0d010201.7a000000");
    for (auto _ : state) benchmark::DoNotOptimize(dictionary->label(unknown));
}
BENCHMARK(BM_LookupUnknownLabel);

}  // namespace

