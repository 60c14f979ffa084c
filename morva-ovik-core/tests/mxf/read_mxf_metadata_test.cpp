// Reads real MXF files end to end: the ffmpeg fixtures of tests/fixtures/mxf, the Avid-style samples
// of the shared sample folder, and bad input on disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "mxf/records.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_samples.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;

fs::path fixture_dir() { return fs::path(OVIK_SOURCE_DIR) / "morva-ovik-core/tests/fixtures/mxf"; }

fs::path fixture(const std::string& name) { return fixture_dir() / name; }

fs::path samples_dir() { return testing::mxf_samples_folder(); }

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The ffmpeg UMIDs of every fixture (bit-exact mode writes fixed identifiers).
constexpr const char* kMaterialUmid =
    "urn:smpte:umid:060a2b34.01010105.01010d00.13000000.00000000.00000000.00000000.00000000";
constexpr const char* kFileUmid =
    "urn:smpte:umid:060a2b34.01010105.01010d00.13000000.00000000.00000000.00000000.00000001";

struct FixtureFacts {
    const char* file;
    const char* operational_pattern;
    const char* package_name;
    std::optional<std::string> codec;
    const char* start_timecode;
    std::optional<double> sample_rate;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::optional<std::uint32_t> depth;
    bool has_bitrate;
    std::optional<std::uint64_t> sound_bitrate;
    const char* track;
    const char* media_id;
};

constexpr double k23976 = 24000.0 / 1001.0;
constexpr double k2997 = 30000.0 / 1001.0;
constexpr double k5994 = 60000.0 / 1001.0;
constexpr auto none = std::nullopt;

// Expected facts, checked against ffprobe (timecode, sizes, field order) and the descriptors'
// stored values. Heights are the stored heights (ffmpeg stores 1088 for 1080-line codecs); an
// interlaced file stores the field height, which reads as the frame height. Non-drop timecodes keep
// their frame count at 23.976, 29.97 and 59.94; drop-frame ones are counted the drop-frame way.
const FixtureFacts kFixtures[] = {
    {"DNXHD_36_23976.V01.0A1B2C01.mxf", "OP-Atom", "DNXHD_36_23976", "DNxHD 36", "14400200", k23976,
     1920, 1088, 8, true, none, "V01", "0A1B2C01"},
    {"DNXHD_145_2997DF_I.V01.0A1B2C02.mxf", "OP-Atom", "DNXHD_145_2997DF_I", "DNxHD 145", "01000000",
     k2997, 1920, 1088, 8, true, none, "V01", "0A1B2C02"},
    {"DNXHR_HQ_25.V01.0A1B2C03.mxf", "OP-Atom", "DNXHR_HQ_25 / DNXHR_HQ_25_SOURCE", "DNxHR HQ",
     "10003012", 25.0, 256, 128, 8, true, none, "V01", "0A1B2C03"},
    {"PRORES_HQ_2997NDF.V01.0A1B2C04.mxf", "OP-Atom", "PRORES_HQ_2997NDF", "ProRes 422 HQ", "01000000",
     k2997, 256, 128, 10, true, none, "V01", "0A1B2C04"},
    {"AVCI50_1080_2997DF.V01.0A1B2C05.mxf", "OP-Atom", "AVCI50_1080_2997DF", "AVC-Intra 50", "10234510",
     k2997, 1440, 1088, 10, true, none, "V01", "0A1B2C05"},
    {"AVCI50_720_5994.V01.0A1B2C06.mxf", "OP-Atom", "AVCI50_720_5994", "AVC-Intra 50", "00001000", k5994,
     960, 720, 10, true, none, "V01", "0A1B2C06"},
    {"AVCI100_1080_25.V01.0A1B2C07.mxf", "OP-Atom", "AVCI100_1080_25", "AVC-Intra 100", "23595924", 25.0,
     1920, 1088, 10, true, none, "V01", "0A1B2C07"},
    {"AVCI100_720_50.V01.0A1B2C08.mxf", "OP-Atom", "AVCI100_720_50", "AVC-Intra 100", "01020304", 50.0,
     1280, 720, 10, true, none, "V01", "0A1B2C08"},
    // ffmpeg labels class 200 with the generic High 4:2:2 Intra label (...01323001), which names no
    // class: the class then follows from the width (up to 1,440 pixels 50, else 100).
    {"AVCI200_1080_5994.V01.0A1B2C09.mxf", "OP-Atom", "AVCI200_1080_5994", "AVC-Intra 100", "00001000",
     k5994, 1920, 1088, 10, true, none, "V01", "0A1B2C09"},
    {"AVCI200_720_5994.V01.0A1B2C0A.mxf", "OP-Atom", "AVCI200_720_5994", "AVC-Intra 50", "00001000",
     k5994, 1280, 720, 10, true, none, "V01", "0A1B2C0A"},
    // Sound: AverageBytesPerSecond times 8, whatever the file's size.
    {"PCM24_25.A01.0A1B2C0B.mxf", "OP-Atom", "PCM24_25", none, "10003012", none, none, none, none, false,
     1'152'000, "A01", "0A1B2C0B"},
    {"PCM16_23976.A02.0A1B2C0C.mxf", "OP-Atom", "PCM16_23976", none, "14400200", none, none, none, none,
     false, 768'000, "A02", "0A1B2C0C"},
    // OP1a: one MultipleDescriptor over the picture and the sound descriptor.
    {"OP1A_PRORES_PCM_25.V01.0A1B2C0D.mxf", "OP1a", "OP1A_PRORES_PCM", "ProRes 422 HQ", "00123410", 25.0,
     256, 128, 10, true, none, "V01", "0A1B2C0D"},
    // Written to a pipe: header partition open and incomplete, every duration unknown, so there is
    // no length to compute a bitrate from.
    {"OPEN_HEADER.V01.0A1B2C0F.mxf", "OP-Atom", "OPEN_HEADER", "DNxHR HQ", "10003012", 25.0, 256, 128, 8,
     false, none, "V01", "0A1B2C0F"},
};

TEST(ReadMxfMetadata, FixturesGiveTheirFacts) {
    for (const FixtureFacts& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const fs::path path = fixture(f.file);
        ASSERT_TRUE(fs::is_regular_file(path)) << "fixture missing: " << path;
        const auto file = read_mxf_metadata(path);
        ASSERT_TRUE(file.has_value()) << file.error().text();
        const MxfMetadata& m = file->metadata;

        EXPECT_EQ(file->path, path);
        EXPECT_EQ(file->file_name, f.file);
        EXPECT_EQ(file->track.label(), f.track);
        EXPECT_EQ(file->track.media_id, std::optional<std::string>(f.media_id));

        EXPECT_EQ(m.operational_pattern, f.operational_pattern);
        EXPECT_EQ(m.package_name, f.package_name);
        EXPECT_EQ(m.codec, f.codec);
        EXPECT_EQ(m.start_timecode, std::optional<std::string>(f.start_timecode));

        if (f.codec) {
            ASSERT_TRUE(m.picture.has_value());
            ASSERT_TRUE(m.picture->sample_rate.has_value());
            EXPECT_DOUBLE_EQ(*m.picture->sample_rate, *f.sample_rate);
            EXPECT_EQ(m.picture->width, f.width);
            EXPECT_EQ(m.picture->height, f.height);
            EXPECT_EQ(m.picture->depth, f.depth);
            EXPECT_FALSE(m.sound_bitrate.has_value());
        } else {
            EXPECT_FALSE(m.picture.has_value());
        }
        EXPECT_EQ(m.bitrate.has_value(), f.has_bitrate) << m.bitrate.value_or(0);
        EXPECT_EQ(m.sound_bitrate, f.sound_bitrate);
    }
}

// The package identifiers and the reference from the material package to the file's own essence.
TEST(ReadMxfMetadata, OpAtomFileReferencesItsOwnEssence) {
    const auto file = read_mxf_metadata(fixture("DNXHR_HQ_25.V01.0A1B2C03.mxf"));
    ASSERT_TRUE(file.has_value()) << file.error().text();
    const MxfMetadata& m = file->metadata;
    EXPECT_EQ(m.material_package_id, std::optional<std::string>(kMaterialUmid));
    EXPECT_EQ(m.source_package_ids, std::vector<std::string>{kFileUmid});
    EXPECT_EQ(m.referenced_package_ids, std::vector<std::string>{kFileUmid});
    EXPECT_EQ(m.essence_package_id, std::optional<std::string>(kFileUmid));
}

// The bitrate is the whole file's size over the duration of the material package's first track.
TEST(ReadMxfMetadata, BitrateIsTheFileAverage) {
    // DNxHD 36 at 23.976: 195,641 bytes for one frame; ffprobe reports 37,525 kb/s.
    const auto dnxhd = read_mxf_metadata(fixture("DNXHD_36_23976.V01.0A1B2C01.mxf"));
    ASSERT_TRUE(dnxhd.has_value()) << dnxhd.error().text();
    EXPECT_EQ(dnxhd->metadata.bitrate, std::optional<std::uint64_t>(37'525'546));

    // The interlaced DNxHD 145: 613,433 bytes at 29.97, about 147 Mbit/s.
    const auto interlaced = read_mxf_metadata(fixture("DNXHD_145_2997DF_I.V01.0A1B2C02.mxf"));
    ASSERT_TRUE(interlaced.has_value()) << interlaced.error().text();
    ASSERT_TRUE(interlaced->metadata.bitrate.has_value());
    EXPECT_NEAR(static_cast<double>(*interlaced->metadata.bitrate), 147'076'843.0, 2.0);
}

// A run-in before the header partition is passed over while it is short enough.
TEST(ReadMxfMetadata, AcceptsARunInBeforeTheHeaderPartition) {
    testing::ScratchFolder dir;
    const std::string bytes = read_bytes(fixture("DNXHR_HQ_25.V01.0A1B2C03.mxf"));
    ASSERT_FALSE(bytes.empty());

    const fs::path short_run_in = dir.path() / "RUNIN.V01.0A1B2C03.mxf";
    testing::write_file(short_run_in, std::string(1000, '\0') + bytes);
    const auto file = read_mxf_metadata(short_run_in);
    ASSERT_TRUE(file.has_value()) << file.error().text();
    EXPECT_EQ(file->metadata.package_name, "DNXHR_HQ_25 / DNXHR_HQ_25_SOURCE");
    EXPECT_EQ(file->metadata.codec, std::optional<std::string>("DNxHR HQ"));
    EXPECT_EQ(file->metadata.start_timecode, std::optional<std::string>("10003012"));

    // The partition pack key is looked for up to byte 65,536 only.
    const fs::path long_run_in = dir.path() / "LONGRUNIN.V01.0A1B2C03.mxf";
    testing::write_file(long_run_in, std::string(70'000, '\0') + bytes);
    const auto late = read_mxf_metadata(long_run_in);
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().kind(), CoreError::Kind::MxfNative);
}

TEST(ReadMxfMetadata, FileWithoutPackageNameFails) {
    const auto file = read_mxf_metadata(fixture("NONAME_DNXHR.V01.0A1B2C0E.mxf"));
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().kind(), CoreError::Kind::MissingField);
    EXPECT_EQ(file.error().text(), "Missing required metadata field: PackageName");
}

TEST(ReadMxfMetadata, MissingFileOrFolderIsAnIoError) {
    testing::ScratchFolder dir;
    for (const fs::path& path : {dir.path() / "GONE.V01.0A1B2C03.mxf", dir.path()}) {
        SCOPED_TRACE(path.string());
        const auto file = read_mxf_metadata(path);
        ASSERT_FALSE(file.has_value());
        EXPECT_EQ(file.error().kind(), CoreError::Kind::Io);
        EXPECT_TRUE(file.error().text().starts_with("IO error: ")) << file.error().text();
    }
}

// Files that are no MXF, or whose header metadata was cut off, fail in the conversion; none of
// them may crash or hang the reader.
TEST(ReadMxfMetadata, BrokenFilesFailInTheConversion) {
    testing::ScratchFolder dir;
    const std::string bytes = read_bytes(fixture("DNXHR_HQ_25.V01.0A1B2C03.mxf"));
    // The header metadata runs from the primer pack at byte 512 to byte 5,120 (the header byte
    // count); the picture descriptor runs from byte 4,621 to 4,897.
    ASSERT_GT(bytes.size(), 5120u);

    struct BrokenCase {
        const char* what;
        std::string content;
    };
    const BrokenCase cases[] = {
        {"empty", ""},
        {"text", "This is not an MXF file.\n"},
        {"partial partition key", bytes.substr(0, 10)},
        {"partition pack only", bytes.substr(0, 200)},
        {"header metadata cut in the middle", bytes.substr(0, 3000)},
        {"descriptor cut in the middle", bytes.substr(0, 4700)},
        {"zeros", std::string(100'000, '\0')},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir.path() / "BROKEN.V01.0A1B2C03.mxf";
        testing::write_file(path, c.content);
        const auto file = read_mxf_metadata(path);
        ASSERT_FALSE(file.has_value()) << "read a package named " << file->metadata.package_name;
        EXPECT_EQ(file.error().kind(), CoreError::Kind::MxfNative);
        EXPECT_TRUE(file.error().text().starts_with("MXF native parse failed: MXF to RegXML conversion: "))
            << file.error().text();
    }
}

// The header byte count of this file says the header metadata ends at byte 5,120 (counted from the
// primer pack) or at byte 4,732 (counted from the end of the partition pack, as some writers do).
// Cut before 4,732 the header is incomplete by either count and the file fails in the conversion;
// cut inside the essence the header reads whole. In between a reader may fail or read the sets that
// are whole, but whatever it reads must be the file's true facts, never a picture without its
// descriptor or a shortened name.
TEST(ReadMxfMetadata, EveryCutOfTheHeaderFailsOrGivesTheTrueFacts) {
    testing::ScratchFolder dir;
    const fs::path source = fixture("DNXHR_HQ_25.V01.0A1B2C03.mxf");
    const std::string bytes = read_bytes(source);
    ASSERT_GT(bytes.size(), 6000u);
    const auto whole = read_mxf_metadata(source);
    ASSERT_TRUE(whole.has_value()) << whole.error().text();

    const fs::path path = dir.path() / "CUT.V01.0A1B2C03.mxf";
    for (std::size_t size = 0; size <= 6000; ++size) {
        testing::write_file(path, bytes.substr(0, size));
        const auto file = read_mxf_metadata(path);
        if (size < 4732) {
            ASSERT_FALSE(file.has_value()) << "cut at " << size << " read " << file->metadata.package_name;
        } else if (size >= 5120) {
            ASSERT_TRUE(file.has_value()) << "cut at " << size << ": " << file.error().text();
        }
        if (!file) {
            ASSERT_EQ(file.error().kind(), CoreError::Kind::MxfNative) << "cut at " << size;
            continue;
        }
        MxfMetadata got = file->metadata;
        MxfMetadata want = whole->metadata;
        got.bitrate.reset();  // the average over a shorter file
        want.bitrate.reset();
        ASSERT_EQ(got, want) << "cut at " << size;
    }
}

// Each byte of the header metadata inverted in turn: the reader answers with facts or an error,
// never a crash or a hang.
TEST(ReadMxfMetadata, CorruptedHeaderBytesNeverCrash) {
    testing::ScratchFolder dir;
    const std::string original = read_bytes(fixture("PCM24_25.A01.0A1B2C0B.mxf"));
    ASSERT_GT(original.size(), 5120u);
    const fs::path path = dir.path() / "CORRUPT.A01.0A1B2C0B.mxf";
    int failures = 0;
    for (std::size_t at = 0; at < 5120; ++at) {
        std::string bytes = original;
        bytes[at] = static_cast<char>(~static_cast<unsigned char>(bytes[at]));
        testing::write_file(path, bytes);
        const auto file = read_mxf_metadata(path);
        if (!file) ++failures;
    }
    EXPECT_GT(failures, 0);  // a broken partition pack or primer cannot read
}

// The track comes from the name, and only after the metadata was read.
TEST(ReadMxfMetadata, NameWithoutTrackFailsAfterTheMetadata) {
    testing::ScratchFolder dir;
    const fs::path path = dir.path() / "clip.mxf";
    testing::copy_fixtures(fixture_dir(), dir.path(), {{"DNXHR_HQ_25.V01.0A1B2C03.mxf", "clip.mxf"}});

    const auto file = read_mxf_metadata(path);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().kind(), CoreError::Kind::Metadata);
    EXPECT_EQ(file.error().text(), "Failed to parse metadata: Cannot parse track info from filename: clip.mxf");

    // A file that is no MXF fails on its content first, whatever its name.
    const fs::path junk = dir.path() / "junk.mxf";
    testing::write_file(junk, "junk");
    const auto junk_file = read_mxf_metadata(junk);
    ASSERT_FALSE(junk_file.has_value());
    EXPECT_EQ(junk_file.error().kind(), CoreError::Kind::MxfNative);
}

// A camera-card clip name holds an earlier "A" and two digits; the dotted track is the file's track.
TEST(ReadMxfMetadata, TrackComesFromTheDottedPartOfTheName) {
    testing::ScratchFolder dir;
    const fs::path path = dir.path() / "A001C005_230415_R1AB.V02.0A1B2C03.mxf";
    testing::copy_fixtures(fixture_dir(), dir.path(),
                           {{"DNXHR_HQ_25.V01.0A1B2C03.mxf", "A001C005_230415_R1AB.V02.0A1B2C03.mxf"}});

    const auto file = read_mxf_metadata(path);
    ASSERT_TRUE(file.has_value()) << file.error().text();
    EXPECT_EQ(file->file_name, "A001C005_230415_R1AB.V02.0A1B2C03.mxf");
    EXPECT_EQ(file->track.kind, TrackKind::Video);
    EXPECT_EQ(file->track.label(), "V02");
    EXPECT_EQ(file->track.media_id, std::optional<std::string>("0A1B2C03"));
}

// Several threads reading at once in a fresh process: the first build of the dictionary is shared,
// and every thread gets the same facts.
TEST(ReadMxfMetadata, ThreadsReadingAtOnceAgree) {
    const fs::path path = fixture("PRORES_HQ_2997NDF.V01.0A1B2C04.mxf");
    constexpr int kThreads = 6;
    std::vector<std::optional<CoreResult<MxfFile>>> results(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&results, &path, i] { results[i] = read_mxf_metadata(path); });
        }
    }
    const auto sequential = read_mxf_metadata(path);
    ASSERT_TRUE(sequential.has_value()) << sequential.error().text();
    for (const auto& result : results) {
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->has_value()) << (*result).error().text();
        EXPECT_EQ(**result, *sequential);
    }
}

// ---- The shared Avid-style samples -------------------------------------------------------------

struct SampleFacts {
    std::string clip_name, track, codec, width, height, start_timecode, present, media_id, material_umid;
};

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

// Reads facts.tsv by its column names, so a reordered file still reads right.
std::vector<SampleFacts> read_facts(const fs::path& tsv) {
    std::ifstream in(tsv);
    std::string line;
    std::vector<SampleFacts> rows;
    if (!std::getline(in, line)) return rows;
    const auto header = split_tabs(line);
    auto column = [&header](const std::string& name) -> std::size_t {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return i;
        return header.size();
    };
    const std::size_t clip = column("clip_name"), track = column("track"), codec = column("codec"),
                      width = column("width"), height = column("height"), tc = column("start_timecode"),
                      present = column("present"), media = column("media_id"),
                      umid = column("material_package_umid");
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const auto f = split_tabs(line);
        auto at = [&f](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
        rows.push_back({at(clip), at(track), at(codec), at(width), at(height), at(tc), at(present), at(media),
                        at(umid)});
    }
    return rows;
}

std::string timecode_digits(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

TEST(ReadMxfMetadata, AvidStyleSamplesGiveTheirListedFacts) {
    const fs::path dir = samples_dir() / "avid-style";
    ASSERT_TRUE(fs::is_directory(dir))
        << "The MXF sample folder " << dir
        << " is missing. Set OVIK_MXF_SAMPLES to the folder that holds avid-style/ and facts.tsv.";
    const auto rows = read_facts(dir / "facts.tsv");
    ASSERT_FALSE(rows.empty()) << "no rows in " << dir / "facts.tsv";

    int read = 0;
    for (const SampleFacts& row : rows) {
        // The material package references the file package of every track of its clip, present or not.
        const auto tracks_of_clip = std::count_if(rows.begin(), rows.end(), [&row](const SampleFacts& other) {
            return other.clip_name == row.clip_name;
        });
        const fs::path path = dir / (row.clip_name + "." + row.track + "." + row.media_id + ".mxf");
        SCOPED_TRACE(path.filename().string());
        if (row.present != "1") {
            EXPECT_FALSE(fs::exists(path)) << "listed as missing";
            continue;
        }
        const auto file = read_mxf_metadata(path);
        ASSERT_TRUE(file.has_value()) << file.error().text();
        ++read;
        const MxfMetadata& m = file->metadata;

        EXPECT_EQ(m.operational_pattern, "OP-Atom");
        // The clip's name comes first (the material package), sources it was captured from may follow.
        EXPECT_EQ(m.package_name.substr(0, m.package_name.find(" / ")), row.clip_name) << m.package_name;
        EXPECT_EQ(file->track.label(), row.track);
        EXPECT_EQ(file->track.media_id, std::optional<std::string>(row.media_id));
        EXPECT_EQ(m.start_timecode, std::optional<std::string>(timecode_digits(row.start_timecode)));
        EXPECT_EQ(m.material_package_id, std::optional<std::string>(row.material_umid));
        EXPECT_EQ(m.referenced_package_ids.size(), static_cast<std::size_t>(tracks_of_clip));
        ASSERT_TRUE(m.essence_package_id.has_value());

        if (row.codec == "PCM") {
            EXPECT_FALSE(m.codec.has_value()) << *m.codec;
            EXPECT_FALSE(m.picture.has_value());
            EXPECT_TRUE(m.sound_bitrate.has_value());
        } else {
            ASSERT_TRUE(m.codec.has_value());
            EXPECT_TRUE(m.codec->starts_with(row.codec)) << *m.codec;
            ASSERT_TRUE(m.picture.has_value());
            EXPECT_EQ(m.picture->width, std::optional<std::uint32_t>(std::stoul(row.width)));
            EXPECT_EQ(m.picture->height, std::optional<std::uint32_t>(std::stoul(row.height)));
            EXPECT_TRUE(m.bitrate.has_value());
        }
    }
    EXPECT_GT(read, 0);
}

// The tracks of one clip share the material package: each file references its own essence and its
// package identifiers line up with the other tracks'.
TEST(ReadMxfMetadata, AvidStyleTracksShareTheirMaterialPackage) {
    const fs::path dir = samples_dir() / "avid-style";
    ASSERT_TRUE(fs::is_directory(dir))
        << "The MXF sample folder " << dir
        << " is missing. Set OVIK_MXF_SAMPLES to the folder that holds avid-style/ and facts.tsv.";
    const char* tracks[] = {"DV_Tape_042_Wedding.V01.B8BFB2B55C7.mxf", "DV_Tape_042_Wedding.A01.B8BFB2B55C8.mxf",
                            "DV_Tape_042_Wedding.A02.B8BFB2B55C9.mxf"};
    std::optional<std::string> material;
    std::vector<std::string> essences;
    for (const char* name : tracks) {
        SCOPED_TRACE(name);
        const auto file = read_mxf_metadata(dir / name);
        ASSERT_TRUE(file.has_value()) << file.error().text();
        const MxfMetadata& m = file->metadata;
        if (!material) material = m.material_package_id;
        EXPECT_EQ(m.material_package_id, material);
        ASSERT_TRUE(m.essence_package_id.has_value());
        EXPECT_NE(std::find(m.referenced_package_ids.begin(), m.referenced_package_ids.end(),
                            *m.essence_package_id),
                  m.referenced_package_ids.end());
        essences.push_back(*m.essence_package_id);
    }
    ASSERT_EQ(essences.size(), 3u);
    EXPECT_NE(essences[0], essences[1]);
    EXPECT_NE(essences[1], essences[2]);
    EXPECT_NE(essences[0], essences[2]);
}

}  // namespace
}  // namespace ovik
