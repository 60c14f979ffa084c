#pragma once

// Writes the header metadata, starting from the Preface, as a RegXML document into a sink.

#include <expected>
#include <string>

#include "header_metadata.hpp"
#include "mxf_regxml/converter.hpp"
#include "smpte/dictionary.hpp"

namespace mxf_regxml::detail {

std::expected<void, ConvertError> write_document(const HeaderMetadata& header, const smpte::Dictionary& dictionary,
                                                 const Options& options, DocumentSink& output);

}  // namespace mxf_regxml::detail
