#pragma once

// Appends an indented XML document to one string. Namespaces get the prefixes r0, r1, ... in the order
// of first use; their declarations are placed on the root element when the document is finished.
// Every text written is made safe: characters XML 1.0 cannot hold become U+FFFD. An element with
// text closes on the same line; one with child elements, or with nothing at all, on a line of its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mxf_regxml/converter.hpp"

namespace mxf_regxml::detail {

class XmlWriter final : public DocumentSink {
public:
    explicit XmlWriter(std::string& out) : out_(out) {}

    void begin_document();
    // Places the namespace declarations on the root element.
    void finish_document();

    void start_element(std::string_view name_space, std::string_view name, std::size_t depth,
                       std::span<const Attribute> attributes) override;
    void empty_element(std::string_view name_space, std::string_view name, std::size_t depth) override;
    void text(std::string_view utf8) override;
    void end_element(std::string_view name_space, std::string_view name, std::size_t depth) override;
    void comment(std::string_view text, std::size_t depth) override;
    std::size_t size() const override { return out_.size(); }
    std::size_t mark() override { return out_.size(); }
    // Marks lie between elements, never after text.
    void rewind(std::size_t mark) override {
        out_.resize(mark);
        after_text_ = false;
    }

private:
    const std::string& prefix(std::string_view name_space);
    void indent(std::size_t depth);
    // "<rN:name" on a new line at the given depth, with its attributes.
    void open_start(std::string_view name_space, std::string_view name, std::size_t depth,
                    std::span<const Attribute> attributes);

    std::string& out_;
    bool after_text_ = false;  // the last thing written was text, so the end tag follows on its line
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
