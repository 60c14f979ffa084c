// Reading one MXF file: its header metadata through the RegXML converter, then its name and track.

#include <fmt/format.h>

#include "mxf/records.hpp"
#include "mxf/regxml_tree.hpp"
#include "mxf/smpte_dictionary.hpp"
#include "mxf_regxml/readers.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

// The Preface's Dictionary of definitions: an editing system writes hundreds of definitions there,
// most of its header, and nothing the record is made of lies inside it.
constexpr smpte::UL dictionary_property{
    {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x02, 0x06, 0x01, 0x01, 0x04, 0x02, 0x02, 0x00, 0x00}};

}  // namespace

mxf_regxml::Options reader_options() {
    mxf_regxml::Options options;
    options.partition_search_limit = 65'536;
    options.unwritten_properties = {dictionary_property};
    return options;
}

CoreResult<MxfMetadata> metadata_from_reader(mxf_regxml::Reader& reader, const smpte::Dictionary& dictionary,
                                             std::uint64_t file_size) {
    // The document goes straight into the tree the walk reads: no text is written or parsed.
    ElementTree tree;
    RegxmlTreeSink sink(tree);
    static const mxf_regxml::Options options = reader_options();
    if (auto converted = mxf_regxml::convert(reader, sink, dictionary, options); !converted) {
        return std::unexpected(
            CoreError::mxf_native(fmt::format("MXF to RegXML conversion: {}", converted.error().message)));
    }
    return metadata_from_tree(tree.root(), file_size);
}

CoreResult<MxfFile> read_mxf_metadata(const std::filesystem::path& path) {
    // The file is opened first and its size taken from the open file: one lookup of the path where
    // asking the path for its size first took two. Only when the open fails is the path asked, so
    // that the failure reads as it always has (a missing file, a folder, something not a file).
    auto file = mxf_regxml::FileReader::open(path.string());
    if (!file) {
        std::error_code error;
        [[maybe_unused]] const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error) return std::unexpected(CoreError(error));
    }

    const SmpteDictionary::Cell& dictionary = SmpteDictionary::get();
    if (!dictionary) return std::unexpected(CoreError::mxf_native(dictionary.error()));

    if (!file) return std::unexpected(CoreError::io(file.error()));
    // The converter reads through a window of its own, and the file reader fills every request.
    auto metadata = metadata_from_reader(*file, *dictionary, file->size());
    if (!metadata) return std::unexpected(std::move(metadata.error()));

    // The name after the path's last separator, as path::filename() gives it, without building a path.
    const std::string_view full = path.native();
    const std::string file_name(full.substr(full.rfind('/') + 1));
    if (file_name.empty() || !is_valid_utf8(file_name)) return std::unexpected(CoreError::metadata("Invalid filename"));
    auto track = track_from_filename(file_name);
    if (!track) return std::unexpected(std::move(track.error()));

    return MxfFile{std::move(*metadata), path, file_name, std::move(*track)};
}

}  // namespace ovik
