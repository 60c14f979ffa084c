// Reading whole MXF files: conversion, the walk, the file name and the track.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "mxf/records.hpp"
#include "mxf/smpte_dictionary.hpp"
#include "mxf_regxml/converter.hpp"
#include "mxf_regxml/readers.hpp"
#include "samples.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

// One row of avid-style/facts.tsv, by column name.
using FactsRow = std::map<std::string, std::string>;

// The first line that is not empty names the columns, and each later line becomes a row keyed by
// those names. A file that cannot be opened gives no rows, which the caller has to check.
std::vector<FactsRow> read_facts(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<FactsRow> rows;
    std::vector<std::string> columns;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream stream(line);
        for (std::string cell; std::getline(stream, cell, '\t');) cells.push_back(cell);
        if (columns.empty()) {
            columns = cells;
            continue;
        }
        FactsRow row;
        // getline gives no last cell after a trailing tab, so "a\tb\t" yields two cells; the third
        // column is then filled with "" and row.at() still finds it. Cells beyond the header are
        // dropped.
        for (std::size_t i = 0; i < columns.size(); ++i) row[columns[i]] = i < cells.size() ? cells[i] : "";
        rows.push_back(std::move(row));
    }
    return rows;
}

// The facts write a timecode with colons and the record holds the bare digits: "01:00:00:00"
// becomes "01000000".
std::string without_colons(std::string text) {
    std::erase(text, ':');
    return text;
}

// Each row marked present names one file, built from its clip, track and media id, and the other
// columns are what reading that file must give. A column missing from the table makes row.at()
// throw, which fails the test.
TEST(ReadMxfMetadata, AvidStyleClipsMatchTheirFacts) {
    const auto facts_path = test::mxf_sample("avid-style/facts.tsv");
    ASSERT_TRUE(facts_path);
    const std::vector<FactsRow> rows = read_facts(*facts_path);
    ASSERT_FALSE(rows.empty());
    int files = 0;
    for (const FactsRow& row : rows) {
        if (row.at("present") != "1") continue;
        const std::string name =
            fmt::format("{}.{}.{}.mxf", row.at("clip_name"), row.at("track"), row.at("media_id"));
        SCOPED_TRACE(name);
        const auto path = test::mxf_sample(std::filesystem::path("avid-style") / name);
        // A sample without a path is passed over here, but the count after the loop then falls
        // short.
        if (!path) continue;
        ++files;
        const auto file = read_mxf_metadata(*path);
        ASSERT_TRUE(file) << file.error().text();
        const MxfMetadata& m = file->metadata;
        EXPECT_EQ(file->path, *path);
        EXPECT_EQ(file->file_name, name);
        EXPECT_EQ(file->track.label(), row.at("track"));
        EXPECT_EQ(file->track.media_id, row.at("media_id"));
        EXPECT_EQ(m.operational_pattern, "OP-Atom");
        // The clip's name first, then the tape or camera source it was captured from.
        const std::string source_name = row.at("clip_name").starts_with("DV_Tape") ? "TAPE 042" : "A001";
        EXPECT_EQ(m.package_name, row.at("clip_name") + " / " + source_name);
        EXPECT_EQ(m.material_package_id, row.at("material_package_umid"));
        EXPECT_EQ(m.start_timecode, without_colons(row.at("start_timecode")));
        ASSERT_TRUE(m.essence_package_id);
        // The material package must reference the very package that holds this file's essence;
        // this ties the two identifiers together without listing the essence's id in the facts.
        EXPECT_NE(std::ranges::find(m.referenced_package_ids, *m.essence_package_id), m.referenced_package_ids.end());
        EXPECT_EQ(m.source_package_ids.size(), 2u);  // the file's own package and its source
        // Picture and sound facts exclude each other: a V track has a codec, a picture and a
        // bitrate, any other track only a sound bitrate. Width and height are converted in this
        // branch alone, because stoul throws on a cell that holds no number.
        if (row.at("track").starts_with("V")) {
            ASSERT_TRUE(m.codec);
            // The codec column may hold just the start of the name that the reader gives.
            EXPECT_TRUE(m.codec->starts_with(row.at("codec"))) << *m.codec;
            ASSERT_TRUE(m.picture);
            EXPECT_EQ(m.picture->width, std::stoul(row.at("width")));
            EXPECT_EQ(m.picture->height, std::stoul(row.at("height")));
            EXPECT_TRUE(m.bitrate);
            EXPECT_FALSE(m.sound_bitrate);
        } else {
            EXPECT_FALSE(m.codec);
            EXPECT_FALSE(m.picture);
            EXPECT_FALSE(m.bitrate);
            EXPECT_TRUE(m.sound_bitrate);
        }
    }
    // This must be raised or lowered when rows marked present are added to or taken from the
    // facts.
    EXPECT_EQ(files, 5);
}

// A link named `name` in the folder to `target`, so a shared sample can be read under another name.
std::filesystem::path link_in(const testing::ScratchFolder& folder, const std::string& name,
                              const std::filesystem::path& target) {
    // The name must be new in the folder, since an existing link is not replaced. The target
    // should be absolute: a relative one would be looked up from the link's folder, not from the
    // working directory.
    const std::filesystem::path link = folder / name;
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
    EXPECT_FALSE(error) << error.message();
    return link;
}

TEST(ReadMxfMetadata, ConvertedFilesGiveTheReferenceDocumentsFacts) {
    const testing::ScratchFolder folder;
    for (const char* sample : {"indirect", "utf8_embedded_text"}) {
        SCOPED_TRACE(sample);
        const auto mxf = test::mxf_sample(fmt::format("{}.mxf", sample));
        const auto xml = test::mxf_sample(fmt::format("regxml/{}.xml", sample));
        if (!mxf || !xml) continue;
        const std::string name = fmt::format("{}.V01.0A1B2C3D.mxf", sample);
        // The sample's own name holds no track and would fail, so it is read through a link that
        // has one. The record's file name is the link's, not the target's.
        const auto file = read_mxf_metadata(link_in(folder, name, *mxf));
        ASSERT_TRUE(file) << file.error().text();
        // The size passed is that of the MXF file, not of the XML document, so that values
        // computed from the file's size agree on both sides.
        const auto reference = parse_regxml(test::read_file(*xml), std::filesystem::file_size(*mxf));
        ASSERT_TRUE(reference) << reference.error().text();
        EXPECT_EQ(file->metadata, *reference);
        EXPECT_EQ(file->file_name, name);
        // V01 gives the kind and the number 1, and the part after it gives the media id.
        EXPECT_EQ(file->track, (TrackInfo{"0A1B2C3D", TrackKind::Video, 1}));
    }
}

// The reader builds its tree straight from the converter and leaves the Preface's Dictionary of
// definitions unwritten; the record (or the failure) must be the one the converter's whole text
// gives when parsed, for every file at hand: the shared samples, the editing-system ones among them,
// and the ffmpeg fixtures.
TEST(ReadMxfMetadata, TheDirectTreeGivesWhatTheWholeDocumentTextGives) {
    const testing::ScratchFolder folder;
    std::vector<std::filesystem::path> files;
    // The iterator does not go into subfolders, so avid-style is listed on its own.
    for (const auto& dir : {testing::mxf_samples_folder(), testing::mxf_samples_folder() / "avid-style",
                            std::filesystem::path(OVIK_SOURCE_DIR) / "morva-ovik-core/tests/fixtures/mxf"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() == ".mxf") files.push_back(entry.path());
        }
    }
    // Guards against a pass over folders that hold few or no samples.
    ASSERT_GE(files.size(), 20U);
    const auto& dictionary = SmpteDictionary::get();
    ASSERT_TRUE(dictionary);
    std::size_t read = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        auto source = mxf_regxml::FileReader::open(path.string());
        ASSERT_TRUE(source);
        std::string text;
        const auto converted = mxf_regxml::convert(*source, text, *dictionary);
        const std::uint64_t size = std::filesystem::file_size(path);
        // Read under a name with a track, so that only the metadata decides.
        const auto file = read_mxf_metadata(link_in(folder, fmt::format("{}.V01.0A1B2C3D.mxf", read++), path));
        // Three outcomes are compared. A failed conversion must give the same message behind the
        // reader's prefix, a text that converts but does not parse must give the equal error, and
        // otherwise the whole records must be equal.
        if (!converted) {
            ASSERT_FALSE(file);
            EXPECT_EQ(file.error().text(), "MXF native parse failed: MXF to RegXML conversion: " + converted.error().message);
            continue;
        }
        const auto expected = parse_regxml(text, size);
        if (!expected) {
            ASSERT_FALSE(file);
            EXPECT_EQ(file.error(), expected.error());
            continue;
        }
        ASSERT_TRUE(file) << file.error().text();
        EXPECT_EQ(file->metadata, *expected);
    }
}

// Opening comes first, then the conversion, then the required fields, and the file name last. The
// later cases are built to have one cause each: the nameless sample gets a link with a track, and
// indirect.mxf, whose metadata reads, is used for both bad names.
TEST(ReadMxfMetadata, FailuresInTheOrderTheyAreMet) {
    const auto video = test::mxf_sample("video1.mxf");
    const auto indirect = test::mxf_sample("indirect.mxf");
    ASSERT_TRUE(video && indirect);
    const testing::ScratchFolder folder;
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before it is read.
        std::ofstream(folder.path() / "not-mxf.V01.mxf") << "plain text, no partition pack here";
    }
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
    // reader that opened it that way would hang the test instead of failing it. Mode 0600 lets the
    // owner read it, so the error is not one of permissions.
    ASSERT_EQ(::mkfifo((folder.path() / "fifo.V01.mxf").c_str(), 0600), 0);
    const struct {
        const char* what;
        std::filesystem::path path;
        CoreError::Kind kind;
        std::string text_start;
    } cases[] = {
        {"missing file", folder.path() / "gone.V01.mxf", CoreError::Kind::Io, "IO error: No such file or directory"},
        {"a folder", folder.path(), CoreError::Kind::Io, "IO error: Is a directory"},
        {"a FIFO, not waited on", folder.path() / "fifo.V01.mxf", CoreError::Kind::Io, "IO error: Operation not supported"},
        {"no MXF", folder.path() / "not-mxf.V01.mxf", CoreError::Kind::MxfNative,
         "MXF native parse failed: MXF to RegXML conversion: "},
        {"no package name", link_in(folder, "Clip.V01.mxf", *video), CoreError::Kind::MissingField,
         "Missing required metadata field: PackageName"},
        {"no track in the name", *indirect, CoreError::Kind::Metadata,
         "Failed to parse metadata: Cannot parse track info from filename: indirect.mxf"},
        {"name not UTF-8", link_in(folder, "Clip\xff.V01.mxf", *indirect), CoreError::Kind::Metadata,
         "Failed to parse metadata: Invalid filename"},
    };
    for (const auto& c : cases) {
        const auto file = read_mxf_metadata(c.path);
        ASSERT_FALSE(file) << c.what;
        EXPECT_EQ(file.error().kind(), c.kind) << c.what << ": " << file.error().text();
        // Only the start is compared, because the conversion error goes on with the converter's
        // own message.
        EXPECT_TRUE(file.error().text().starts_with(c.text_start)) << c.what << ": " << file.error().text();
    }
}

TEST(ReadMxfMetadata, OpenIncompleteHeaderGivesAValueNotACrash) {
    const auto path = test::mxf_sample("open-incomplete-header.mxf");
    ASSERT_TRUE(path);
    const testing::ScratchFolder folder;
    const auto file = read_mxf_metadata(link_in(folder, "Open.V01.mxf", *path));
    // Either outcome is accepted. The test asks that the call returns and that an error, if there
    // is one, carries a text.
    if (!file) {
        EXPECT_FALSE(file.error().text().empty());
    }
}

}  // namespace
}  // namespace ovik
