// libFuzzer target: any byte string read as an MXF file ends in a metadata record or an error value,
// and a record keeps the promises of MxfMetadata. It takes both roads from the open file to the
// record: the converter's whole text read by the RegXML walk (parse_regxml), and the one
// read_mxf_metadata takes (the walk's tree built straight from the converter, the dictionary of
// definitions unwritten), which must end where the text written with the same options ends.
//
// Build and run as the converter's target (see README, "Fuzzing the MXF reading"):
//   cmake --build build-fuzz --target morva_ovik_core_read_fuzz
//   build-fuzz/morva-ovik-core/morva_ovik_core_read_fuzz -max_total_time=600 -max_len=300000 corpus/ seeds/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <unordered_set>

#include "mxf/records.hpp"
#include "mxf/regxml_tree.hpp"
#include "mxf/smpte_dictionary.hpp"
#include "mxf_regxml/converter.hpp"
#include "mxf_regxml/readers.hpp"

namespace {

// Hours are not wrapped: from 100 hours on they take three or more digits.
bool is_timecode_text(const std::string& text) {
    if (text.size() < 8) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

void check(const ovik::MxfMetadata& m) {
    if (m.package_name.empty()) std::abort();
    if (m.codec.has_value() != m.picture.has_value()) std::abort();
    if (!m.codec && m.bitrate) std::abort();
    if (m.codec && m.sound_bitrate) std::abort();
    if (m.start_timecode && !is_timecode_text(*m.start_timecode)) std::abort();
    std::unordered_set<std::string> references;
    for (const std::string& id : m.referenced_package_ids) {
        if (!references.insert(id).second) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ovik::SmpteDictionary::Cell& dictionary = ovik::SmpteDictionary::get();
    if (!dictionary) std::abort();
    mxf_regxml::MemoryReader reader(std::span<const std::uint8_t>(data, size));
    mxf_regxml::Options options;
    options.partition_search_limit = 65'536;
    options.max_output_bytes = 8 * 1024 * 1024;
    std::string xml;
    if (!mxf_regxml::convert(reader, xml, *dictionary, options)) return 0;
    const auto metadata = ovik::parse_regxml(xml, size);
    if (metadata) check(*metadata);
    else if (metadata.error().text().empty()) std::abort();

    mxf_regxml::MemoryReader again(std::span<const std::uint8_t>(data, size));
    const auto direct = ovik::metadata_from_reader(again, *dictionary, size);
    mxf_regxml::MemoryReader once_more(std::span<const std::uint8_t>(data, size));
    std::string reader_text;
    if (mxf_regxml::convert(once_more, reader_text, *dictionary, ovik::reader_options())) {
        if (direct != ovik::parse_regxml(reader_text, size)) std::abort();
    } else if (direct) {
        std::abort();
    }
    return 0;
}
