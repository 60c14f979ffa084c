#pragma once

// The RegXML document of a file built straight into the tree that the walk reads, without writing
// it as text and parsing it back. The tree holds what the walk reads of the text's tree: elements
// by their local names, in document order, and the text of each element as a reader of the written
// document gets it (made safe for XML; text of only white space left out, as the XML reader leaves
// it out; cut at a NUL character, as a C string ends there). Comments and attributes, which the walk never reads, are left out, and so is the text of
// every element the walk reads no text of, and the empty elements it neither reads nor looks for
// by name are left out altogether: a walk that comes to read another element's text, or to look
// for another name, names it in regxml_tree.cpp.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core_error.hpp"
#include "mxf/element_tree.hpp"
#include "mxf/records.hpp"
#include "mxf_regxml/converter.hpp"

namespace ovik {

class RegxmlTreeSink final : public mxf_regxml::DocumentSink {
public:
    // The tree of a typical file's header (a few hundred elements) is built without growing.
    explicit RegxmlTreeSink(ElementTree& tree) : tree_(tree) {
        tree_.reserve(1024, 16 * 1024);
        marks_.reserve(16);
    }

    bool takes_attributes() const override { return false; }
    bool takes_comments() const override { return false; }
    // Only the elements whose text the walk reads.
    bool takes_text(std::string_view name) const override;
    // Only the elements the walk reads or looks for by name.
    bool takes_empty(std::string_view name) const override;
    // Both answers are fixed by the name: a scan asks about each name once per thread.
    const void* answers_by_name() const override;

    void start_element(std::string_view name_space, std::string_view name, std::size_t depth,
                       std::span<const Attribute> attributes) override;
    void empty_element(std::string_view name_space, std::string_view name, std::size_t depth) override;
    void text(std::string_view utf8) override;
    void end_element(std::string_view name_space, std::string_view name, std::size_t depth) override;
    void comment(std::string_view text, std::size_t depth) override;
    std::size_t size() const override { return size_; }
    std::size_t mark() override;
    void rewind(std::size_t mark) override;

private:
    struct Mark {
        ElementTree::Mark tree;
        std::size_t size = 0;
    };

    ElementTree& tree_;
    std::size_t size_ = 0;  // the names and texts held, in bytes
    std::vector<Mark> marks_;
    std::string scratch_;
};

// The walk of a RegXML document's tree from its root element: the MxfMetadata that parse_regxml
// reads from the same document's text.
CoreResult<MxfMetadata> metadata_from_tree(const Element& root, std::uint64_t file_size);

// The converter's options for reading a file's metadata: the partition pack sought up to byte
// 65,536, the Preface's Dictionary of definitions unwritten.
mxf_regxml::Options reader_options();

// The metadata of the MXF file behind `reader` (positioned anywhere; the converter seeks), as
// read_mxf_metadata reads it: the converter, with reader_options(), builds the walk's tree
// directly. Conversion failures are "MXF to RegXML conversion: {}".
CoreResult<MxfMetadata> metadata_from_reader(mxf_regxml::Reader& reader, const smpte::Dictionary& dictionary,
                                             std::uint64_t file_size);

}  // namespace ovik
