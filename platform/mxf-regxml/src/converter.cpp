#include "mxf_regxml/converter.hpp"

#include "document_writer.hpp"
#include "header_metadata.hpp"

namespace mxf_regxml {

std::expected<void, ConvertError> convert(Reader& reader, std::string& output, const smpte::Dictionary& dictionary,
                                          const Options& options) {
    output.clear();
    auto header = detail::read_header_metadata(reader, options);
    if (!header) return std::unexpected(header.error());
    auto written = detail::write_document(*header, dictionary, options, output);
    if (!written) {
        output.clear();
        return std::unexpected(written.error());
    }
    return {};
}

}  // namespace mxf_regxml
