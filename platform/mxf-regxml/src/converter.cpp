/*
 * Converts an MXF header to an XML document in two stages: the header metadata is read first, then
 * written set by set into a sink. The string overload supplies an XmlWriter as that sink and
 * clears the string when either the conversion or the final size check fails, so a failed call
 * does not hand back half a document.
 */
#include "mxf_regxml/converter.hpp"

#include "document_writer.hpp"
#include "header_metadata.hpp"
#include "xml_writer.hpp"

namespace mxf_regxml {

std::expected<void, ConvertError> convert(Reader& reader, DocumentSink& sink, const smpte::Dictionary& dictionary,
                                          const Options& options) {
    auto header = detail::read_header_metadata(reader, options);
    if (!header) return std::unexpected(header.error());
    return detail::write_document(*header, dictionary, options, sink);
}

std::expected<void, ConvertError> convert(Reader& reader, std::string& output, const smpte::Dictionary& dictionary,
                                          const Options& options) {
    output.clear();
    detail::XmlWriter writer(output);
    writer.begin_document();
    auto written = convert(reader, writer, dictionary, options);
    if (!written) {
        output.clear();
        return written;
    }
    // Has to come before the size check, which must measure the completed text.
    writer.finish_document();
    // The namespace declarations may carry the document past the limit.
    if (output.size() > options.max_output_bytes) {
        output.clear();
        return std::unexpected(ConvertError{"document larger than the limit of " +
                                            std::to_string(options.max_output_bytes) + " bytes"});
    }
    return {};
}

}  // namespace mxf_regxml
