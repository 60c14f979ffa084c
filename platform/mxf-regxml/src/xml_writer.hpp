#pragma once

// Appends an indented XML document to one string. Namespaces get the prefixes r0, r1, ... in the order
// of first use; their declarations are placed on the root element when the document is finished.
// Every text written is made safe: characters XML 1.0 cannot hold become U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mxf_regxml::detail {

class XmlWriter {
public:
    explicit XmlWriter(std::string& out) : out_(out) {}

    std::size_t size() const { return out_.size(); }
    // Drops everything written after `size` (used to replace a malformed value by a comment).
    void truncate(std::size_t size) { out_.resize(size); }

    void begin_document();
    // "<rN:name" on a new line at the given depth.
    void open_start(std::string_view name_space, std::string_view name, std::size_t depth);
    void attribute(std::string_view name_space, std::string_view name, std::string_view value);
    void close_start() { out_.push_back('>'); }
    void close_empty() { out_ += "/>"; }
    void end(std::string_view name_space, std::string_view name);
    void end_on_new_line(std::string_view name_space, std::string_view name, std::size_t depth);
    // Character data (UTF-8; invalid sequences and characters XML cannot hold become U+FFFD).
    void text(std::string_view utf8);
    void comment(std::string_view text, std::size_t depth);
    // Places the namespace declarations on the root element.
    void finish_document();

private:
    const std::string& prefix(std::string_view name_space);
    void indent(std::size_t depth);

    std::string& out_;
    struct Namespace {
        const char* source;  // the caller's text, compared by address first
        std::string uri;
        std::string prefix;  // "r0:"
    };
    std::vector<Namespace> namespaces_;
    std::size_t root_declarations_at_ = std::string::npos;
};

// Appends `utf8` to `out`, escaped for XML character data or attribute values, replacing invalid
// UTF-8 and characters outside XML 1.0 with U+FFFD.
void append_escaped(std::string& out, std::string_view utf8, bool attribute);

}  // namespace mxf_regxml::detail
