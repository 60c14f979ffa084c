#include "mxf/regxml_tree.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace ovik {
namespace {

// The white space of XML; a text of nothing else is not kept by the XML reader either.
bool only_xml_space(std::string_view text) {
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

// Bytes 0x20 to 0x7e, which the document holds as they are. Identifiers of 86 characters are
// common, so eight bytes are tested at a time: a byte below 0x20 sets its top bit when 0x20 is taken
// from it, 0x7f when 1 is added, and those above by themselves (what borrows or carries into the
// next byte comes only from a byte found already).
bool only_printable_ascii(std::string_view text) {
    constexpr std::uint64_t ones = 0x0101'0101'0101'0101ULL;
    constexpr std::uint64_t tops = 0x8080'8080'8080'8080ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        if (((w - 0x20 * ones) | (w + ones) | w) & tops) return false;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) - 0x20u > 0x7eu - 0x20u) return false;
    }
    return true;
}

// Every element whose text the walk reads (find_text and its number forms, element_text): the
// package walk, the essence descriptor's facts, the codec and the start timecode. The others come
// as empty elements, so the converter does not format their values.
constexpr std::array<std::string_view, 22> text_read_by_the_walk = {
    "OperationalPattern", "PackageName",    "PackageID",         "PackageLastModified", "SourcePackageID",
    "EditRate",           "ComponentLength", "StartPosition",    "StartTimecode",       "FramesPerSecond",
    "DropFrame",          "EssenceLength",  "SampleRate",        "PictureCompression",  "PictureEssenceCoding",
    "StoredWidth",        "StoredHeight",   "SampledWidth",      "SampledHeight",       "FrameLayout",
    "ComponentDepth",     "AverageBytesPerSecond",
};

// takes_text files them by length.
static_assert(std::ranges::all_of(text_read_by_the_walk,
                                  [](std::string_view name) { return !name.empty() && name.size() < 32; }));

// Elements the walk looks for by name without reading their text: the packages, the essence
// description, timecode components and every element whose name ends with "Track".
bool looked_for_by_name(std::string_view name) {
    return name == "MaterialPackage" || name == "SourcePackage" || name == "EssenceDescription" ||
           name == "Timecode" || (name.size() >= 5 && name.ends_with("Track"));
}

}  // namespace

bool RegxmlTreeSink::takes_text(std::string_view name) const {
    // Asked once per name and conversion, tens of times a file: the names of one length are few,
    // so they are compared after the length alone rather than hashed.
    static const auto by_length = [] {
        std::array<std::vector<std::string_view>, 32> table;
        for (const std::string_view read : text_read_by_the_walk) table[read.size()].push_back(read);
        return table;
    }();
    if (name.size() >= by_length.size()) return false;
    for (const std::string_view read : by_length[name.size()]) {
        if (read.front() == name.front() && read == name) return true;
    }
    return false;
}

void RegxmlTreeSink::start_element(std::string_view, std::string_view name, std::size_t,
                                   std::span<const Attribute>) {
    tree_.open(name);
    size_ += name.size() + 2;
}

// An empty element that the walk neither reads nor looks for by name can change nothing it finds,
// and most elements are such leaf values: the converter does not hand them over.
bool RegxmlTreeSink::takes_empty(std::string_view name) const { return takes_text(name) || looked_for_by_name(name); }

const void* RegxmlTreeSink::answers_by_name() const { return &text_read_by_the_walk; }

void RegxmlTreeSink::empty_element(std::string_view, std::string_view name, std::size_t) {
    tree_.open(name);
    tree_.close();
    size_ += name.size() + 2;
}

void RegxmlTreeSink::text(std::string_view utf8) {
    // Printable ASCII, most of a header's text (numbers, labels, identifiers), is held as the
    // document holds it: only other text needs making safe first.
    if (only_printable_ascii(utf8)) {
        if (only_xml_space(utf8)) return;
        tree_.set_text(utf8);
        size_ += utf8.size();
        return;
    }
    scratch_.clear();
    mxf_regxml::append_document_text(scratch_, utf8);
    if (only_xml_space(scratch_)) return;
    const std::string_view text(scratch_);
    tree_.set_text(text.substr(0, text.find('\0')));
    size_ += scratch_.size();
}

void RegxmlTreeSink::end_element(std::string_view, std::string_view, std::size_t) { tree_.close(); }

void RegxmlTreeSink::comment(std::string_view, std::size_t) {}

std::size_t RegxmlTreeSink::mark() {
    marks_.push_back(Mark{tree_.mark(), size_});
    return marks_.size() - 1;
}

void RegxmlTreeSink::rewind(std::size_t mark) {
    const Mark back = marks_[mark];
    marks_.resize(mark);
    tree_.rewind(back.tree);
    size_ = back.size;
}

}  // namespace ovik
