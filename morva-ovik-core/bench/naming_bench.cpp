// Grouping and naming one large job: 10,000 files in 1,000 packages, as the analysis does on every
// change of the job or the settings.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "naming/grouping.hpp"
#include "naming/namer.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

// Builds the records in memory, package by package: track 0 is the video track and the others are
// audio. The same arguments give the same job, so the benchmarks below work on equal input.
std::vector<MxfFile> make_job(std::size_t packages, std::size_t tracks_per_package) {
    std::vector<MxfFile> files;
    files.reserve(packages * tracks_per_package);
    for (std::size_t p = 0; p < packages; ++p) {
        // Package 5 becomes "EP005_CamB_0506_000005-T5_x". The six digits of p keep the names
        // distinct, although the episode repeats after 200 packages and the camera after four.
        const std::string package = fmt::format("EP{:03}_Cam{}_0506_{:06}-T{}_x", p % 200, "ABCD"[p % 4], p, p % 9);
        const std::string folder = p % 2 == 0 ? "/media/Avid MediaFiles/MXF/1" : "/media/Avid MediaFiles/MXF/Proxy";
        for (std::size_t t = 0; t < tracks_per_package; ++t) {
            const bool is_video = t == 0;
            // The video track and the first audio track both get number 1, so ten tracks become
            // V01 and A01 to A09.
            const unsigned number = is_video ? 1 : static_cast<unsigned>(t);
            // Sixteen identifiers are set aside for each package, so they stay distinct only up to
            // 16 tracks per package; package 1, track 2 gives 18, written 00000012.
            const std::string media_id = fmt::format("{:08X}", p * 16 + t);
            std::vector<std::string> references;
            // A track refers to every essence of its package, its own included, in the same format
            // as .essence below, so each reference names a file of the job.
            for (std::size_t r = 0; r < tracks_per_package; ++r) {
                references.push_back(fmt::format("urn:smpte:umid:{:08x}.{:04x}", p, r));
            }
            files.push_back(ovik::testing::make_file({
                .path = fmt::format("{}/{}.{}{:02}.{}.mxf", folder, package, is_video ? 'V' : 'A', number, media_id),
                .package = package,
                .kind = is_video ? TrackKind::Video : TrackKind::Audio,
                .number = number,
                .codec = is_video ? std::optional<std::string>("DNxHD 145") : std::nullopt,
                .bitrate = is_video ? std::optional<std::uint64_t>(145'000'000) : std::nullopt,
                .references = std::move(references),
                .essence = fmt::format("urn:smpte:umid:{:08x}.{:04x}", p, t),
                .last_modified = "2024-05-06 10:30:15.000",
                .start_timecode = "10003012",
                .media_id = media_id,
            }));
        }
    }
    return files;
}

NamingConfig config_for(NamingMode mode) {
    NamingConfig config;
    config.mode = mode;
    config.date_format = "YYMMDD";
    config.slash_mode = SlashMode::Combine;
    config.slash_separator = " - ";
    if (mode == NamingMode::Variables) config.pattern = "{prefix}_{date}_{camera}_{resolution}_{track}";
    config.res_marker = true;
    config.audio_labels = {{"CamA", {{"A01", "Boom"}, {"A02", "Lav"}}}};
    config.use_audio_labels = true;
    return config;
}

// Times grouping plus one new name per file. The job and the Namer are made once before the loop,
// so their cost is left out.
void group_and_name(benchmark::State& state, NamingMode mode) {
    const std::vector<MxfFile> job = make_job(1'000, 10);
    const auto namer = Namer::create(config_for(mode));
    if (!namer) {
        state.SkipWithError(namer.error().text().c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<PackageGroup> groups = group_files(job, kResolutionThresholdMbps);
        std::size_t bytes = 0;
        for (const PackageGroup& group : groups) {
            for (const MxfFile& file : group.files) {
                auto name = build_new_name(*namer, file, group.resolution);
                // A name that cannot be built adds nothing and is not reported. The sum depends on
                // every name, which keeps the compiler from dropping the work.
                bytes += name ? name->size() : 0;
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * job.size()));
}

// Uses the same job and threshold as group_and_name, so the difference between the two times is
// roughly the cost of naming.
void group_only(benchmark::State& state) {
    const std::vector<MxfFile> job = make_job(1'000, 10);
    for (auto _ : state) benchmark::DoNotOptimize(group_files(job, kResolutionThresholdMbps));
}

// The groups are made before the loop, so only the search for gaps is timed.
void find_gaps(benchmark::State& state) {
    const std::vector<MxfFile> job = make_job(1'000, 10);
    const std::vector<PackageGroup> groups = group_files(job, kResolutionThresholdMbps);
    for (auto _ : state) benchmark::DoNotOptimize(find_essence_gaps(groups, job));
}

BENCHMARK_CAPTURE(group_and_name, variables, NamingMode::Variables)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(group_and_name, package_name, NamingMode::PackageName)->Unit(benchmark::kMillisecond);
BENCHMARK(group_only)->Unit(benchmark::kMillisecond);
BENCHMARK(find_gaps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ovik

