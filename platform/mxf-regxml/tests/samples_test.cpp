// Samples without a reference document still convert, and both readers give the same document.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mxf_regxml/converter.hpp"
#include "mxf_regxml/readers.hpp"
#include "support/test_dictionary.hpp"

namespace {

namespace fs = std::filesystem;
using mxf_regxml::testing::dictionary;

// The first path is listed without a check that it exists, so the caller has to test it. The rest
// come in whatever order directory_iterator yields, and a missing "avid-style" folder makes that
// iterator throw.
std::vector<fs::path> samples_without_reference(const fs::path& folder) {
    std::vector<fs::path> out = {folder / "open-incomplete-header.mxf"};
    for (const auto& entry : fs::directory_iterator(folder / "avid-style")) {
        if (entry.path().extension() == ".mxf") out.push_back(entry.path());
    }
    return out;
}

TEST(Samples, FilesWithoutReferencesConvertToWellFormedDocumentsWithPackages) {
    std::string why;
    const fs::path folder = mxf_regxml::testing::samples_folder(why);
    ASSERT_FALSE(folder.empty()) << why;
    const auto samples = samples_without_reference(folder);
    // The fixed first entry counts as one, so this needs five .mxf files in "avid-style" and keeps
    // the loop from passing over an almost empty folder.
    ASSERT_GE(samples.size(), 6u) << "expected open-incomplete-header.mxf and the avid-style files in " << folder;
    for (const fs::path& sample : samples) {
        // A failed ASSERT below ends the whole test, so samples after the failing one are not
        // tried; the trace tells which one it was.
        SCOPED_TRACE(sample.filename().string());
        ASSERT_TRUE(fs::exists(sample));
        auto reader = mxf_regxml::FileReader::open(sample.string());
        ASSERT_TRUE(reader) << reader.error();
        std::string xml;
        auto converted = mxf_regxml::convert(*reader, xml, dictionary());
        ASSERT_TRUE(converted) << converted.error().message;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size()));
        EXPECT_STREQ(doc.document_element().name(), "r0:Preface");
        EXPECT_NE(xml.find("Package r"), std::string::npos) << "a package with its uid attribute";
        EXPECT_NE(xml.find("PackageID>urn:smpte:umid:"), std::string::npos);
    }
}

TEST(Samples, FileAndMemoryReadersGiveTheSameDocument) {
    std::string why;
    const fs::path folder = mxf_regxml::testing::samples_folder(why);
    ASSERT_FALSE(folder.empty()) << why;
    const fs::path sample = folder / "avid-style" / "A001C005_230415_R1AB.V01.A95D2D36.mxf";
    std::ifstream in(sample, std::ios::binary);
    ASSERT_TRUE(in) << sample;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. Stream buffer iterators do not skip whitespace, so the bytes arrive unchanged.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    mxf_regxml::MemoryReader memory(bytes);
    auto file = mxf_regxml::FileReader::open(sample.string());
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->size(), bytes.size());
    std::string from_memory, from_file;
    ASSERT_TRUE(mxf_regxml::convert(memory, from_memory, dictionary()));
    ASSERT_TRUE(mxf_regxml::convert(*file, from_file, dictionary()));
    EXPECT_EQ(from_memory, from_file);
    // Two equally wrong documents would also compare equal, so one known value from the sample is
    // checked too.
    EXPECT_NE(from_file.find("<r1:PackageName>A001C005_230415_R1AB</r1:PackageName>"), std::string::npos);
}

}  // namespace
