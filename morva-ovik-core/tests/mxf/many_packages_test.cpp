// A header with very many packages and references reads whole: its repeats are found by hashing, so
// the reading time grows with the header's size, not with its square.

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "mxf/records.hpp"
#include "mxf_builder.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

TEST(ReadMxfMetadata, HeaderWithManyPackagesAndReferences) {
    namespace mxf = mxf_regxml::testing;
    // Distinct references and names, so that every one of them is compared with all earlier ones.
    constexpr std::uint32_t references = 40'000;
    constexpr std::uint32_t named_sources = 15'000;
    mxf::MxfBuilder builder = mxf::minimal_file();
    mxf::add_package_references(builder, references, named_sources);
    const mxf::Bytes bytes = builder.build();
    testing::ScratchFolder folder;
    const auto path = folder / "MANY.V01.0A1B2C3D.mxf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    const auto file = read_mxf_metadata(path);
    ASSERT_TRUE(file) << file.error().text();
    const MxfMetadata& m = file->metadata;
    ASSERT_EQ(m.referenced_package_ids.size(), references);
    ASSERT_EQ(m.source_package_ids.size(), named_sources);
    // The file's source packages are the first ones its clips reference, in the same order.
    EXPECT_EQ(std::vector(m.referenced_package_ids.begin(), m.referenced_package_ids.begin() + named_sources),
              m.source_package_ids);
    EXPECT_TRUE(m.package_name.starts_with("CAM_A_0001 / SRC_0 / SRC_1 / SRC_2 / ")) << m.package_name.substr(0, 80);
    EXPECT_TRUE(m.package_name.ends_with(" / SRC_14998 / SRC_14999"));
    std::size_t separators = 0;
    for (std::size_t at = m.package_name.find(" / "); at != std::string::npos; at = m.package_name.find(" / ", at + 3)) {
        ++separators;
    }
    EXPECT_EQ(separators, named_sources);
}

}  // namespace
}  // namespace ovik
