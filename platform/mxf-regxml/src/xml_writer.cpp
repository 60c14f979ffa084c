/*
 * Builds an indented XML document by appending to a string, replacing or escaping whatever XML
 * cannot hold. Namespace prefixes are handed out as elements and attributes first need them, so
 * their declarations are not known when the root is opened. The writer therefore remembers the
 * place just after the root's name, and finish_document inserts the declarations there once
 * everything else is written. Text passes through append_safe, which copies runs of plain bytes
 * and handles the rest one character at a time.
 */
#include "xml_writer.hpp"

namespace mxf_regxml::detail {
namespace {

constexpr std::string_view replacement = "\xef\xbf\xbd";

// The characters XML 1.0 allows: among the controls below 0x20 only tab, line feed and carriage
// return.
bool xml_char(std::uint32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0a || c == 0x0d;
    if (c >= 0xd800 && c <= 0xdfff) return false;
    if (c == 0xfffe || c == 0xffff) return false;
    return c <= 0x10ffff;
}

// Decodes one UTF-8 sequence at `pos`; returns its length, or 0 when it is invalid.
std::size_t decode_utf8(std::string_view s, std::size_t pos, std::uint32_t& c) {
    const auto b0 = static_cast<std::uint8_t>(s[pos]);
    std::size_t n;
    // The smallest value that needs a sequence of this length; anything lower is an overlong form.
    std::uint32_t min;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if ((b0 & 0xe0) == 0xc0) {
        n = 2, c = b0 & 0x1f, min = 0x80;
    } else if ((b0 & 0xf0) == 0xe0) {
        n = 3, c = b0 & 0x0f, min = 0x800;
    } else if ((b0 & 0xf8) == 0xf0) {
        n = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (pos + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<std::uint8_t>(s[pos + i]);
        if ((b & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac.
        c = (c << 6) | (b & 0x3f);
    }
    // Rejects overlong forms such as c0 80, which would decode to 0, and surrogates, which UTF-8
    // may not encode.
    if (c < min || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return 0;
    return n;
}

enum class Markup { Text, Attribute, None };

// True for the bytes that are copied as they are: printable ASCII, other than the markup characters
// where markup is escaped.
struct PlainTable {
    bool text[256]{};
    bool attribute[256]{};
    bool none[256]{};
    constexpr PlainTable() {
        for (int c = 0x20; c < 0x80; ++c) {
            none[c] = true;
            // Tab, line feed and carriage return are not plain here, so that append_safe can
            // decide how to write them.
            text[c] = attribute[c] = c != '&' && c != '<' && c != '>';
        }
        attribute[static_cast<int>('"')] = false;
        // Without escaping, line breaks and tabs are copied unchanged, carriage returns included.
        none['\t'] = none['\n'] = none['\r'] = true;
    }
};
constexpr PlainTable plain_table;

bool plain(unsigned char c, Markup markup) {
    switch (markup) {
        case Markup::Text: return plain_table.text[c];
        case Markup::Attribute: return plain_table.attribute[c];
        case Markup::None: return plain_table.none[c];
    }
    return false;
}

// Copies `s` with every byte run that XML cannot hold replaced by U+FFFD, and the markup characters
// escaped unless `markup` is None.
void append_safe(std::string& out, std::string_view s, Markup markup) {
    const bool attribute = markup == Markup::Attribute;
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t run = pos;
        while (run < s.size() && plain(static_cast<unsigned char>(s[run]), markup)) ++run;
        // Ordinary text is copied in whole runs, so only the byte that ends a run takes the slower
        // path below.
        if (run > pos) {
            out.append(s.data() + pos, run - pos);
            pos = run;
            if (pos == s.size()) break;
        }
        const char ch = s[pos];
        if (static_cast<unsigned char>(ch) < 0x80) {
            switch (ch) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"':
                    if (attribute) out += "&quot;";
                    else out.push_back(ch);
                    break;
                case '\r':
                    // A reader folds a literal carriage return into a line feed; the character
                    // reference keeps the text as the file holds it.
                    out += "&#xD;";
                    break;
                case '\t':
                case '\n':
                    // Attribute values fold these into spaces unless they are written as references.
                    if (attribute) out += ch == '\t' ? "&#x9;" : "&#xA;";
                    else out.push_back(ch);
                    break;
                default:
                    // The control characters that XML forbids arrive here and are replaced.
                    if (xml_char(static_cast<unsigned char>(ch))) out.push_back(ch);
                    else out += replacement;
            }
            ++pos;
            continue;
        }
        std::uint32_t c = 0;
        const std::size_t n = decode_utf8(s, pos, c);
        if (n == 0) {
            out += replacement;
            // Moves on by a single byte, so that a valid character right after a broken sequence
            // is kept: e2 82 41 gives two replacements and then "A".
            ++pos;
            continue;
        }
        // U+FFFE and U+FFFF decode properly but are not XML characters, so the whole sequence
        // becomes one replacement.
        if (xml_char(c)) out.append(s.substr(pos, n));
        else out += replacement;
        pos += n;
    }
}

}  // namespace

void append_escaped(std::string& out, std::string_view s, bool attribute) {
    append_safe(out, s, attribute ? Markup::Attribute : Markup::Text);
}

void XmlWriter::begin_document() { out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"; }

// Finds the prefix of a namespace, colon included, or makes the next one: "r0:", then "r1:".
const std::string& XmlWriter::prefix(std::string_view name_space) {
    for (const Namespace& n : namespaces_) {
        // Compares address and length only, which spares comparing the text for each name. The
        // caller's namespace text must therefore stay in place and unchanged while the writer is
        // in use.
        if (n.source == name_space.data() && n.uri.size() == name_space.size()) return n.prefix;
    }
    for (Namespace& n : namespaces_) {
        if (n.uri == name_space) {
            // The same namespace came from another address; remembering it lets the next lookup
            // match at once.
            n.source = name_space.data();
            return n.prefix;
        }
    }
    namespaces_.push_back({name_space.data(), std::string(name_space), "r" + std::to_string(namespaces_.size()) + ":"});
    return namespaces_.back().prefix;
}

// The line break comes before the item rather than after it, which is why begin_document writes
// none.
void XmlWriter::indent(std::size_t depth) {
    out_.push_back('\n');
    out_.append(depth * 2, ' ');
}

void XmlWriter::open_start(std::string_view name_space, std::string_view name, std::size_t depth,
                           std::span<const Attribute> attributes) {
    indent(depth);
    out_.push_back('<');
    out_ += prefix(name_space);
    out_ += name;
    // Set by the first element only. It is an offset, so it stays right as the string grows,
    // provided nothing before it changes.
    if (root_declarations_at_ == std::string::npos) root_declarations_at_ = out_.size();
    for (const Attribute& attribute : attributes) {
        out_.push_back(' ');
        out_ += prefix(attribute.name_space);
        out_ += attribute.name;
        out_ += "=\"";
        append_escaped(out_, attribute.value, true);
        out_.push_back('"');
    }
}

void XmlWriter::start_element(std::string_view name_space, std::string_view name, std::size_t depth,
                              std::span<const Attribute> attributes) {
    open_start(name_space, name, depth, attributes);
    out_.push_back('>');
    after_text_ = false;
}

void XmlWriter::empty_element(std::string_view name_space, std::string_view name, std::size_t depth) {
    open_start(name_space, name, depth, {});
    out_ += "/>";
    after_text_ = false;
}

void XmlWriter::end_element(std::string_view name_space, std::string_view name, std::size_t depth) {
    // An element that holds text is closed on the same line, because a line break and indentation
    // would become part of its value. After child elements the closing tag gets a line of its own.
    if (!after_text_) indent(depth);
    out_ += "</";
    out_ += prefix(name_space);
    out_ += name;
    out_.push_back('>');
    after_text_ = false;
}

void XmlWriter::text(std::string_view utf8) {
    append_escaped(out_, utf8, false);
    // Set even for empty text, so such an element still closes on the same line.
    after_text_ = true;
}

void XmlWriter::comment(std::string_view text, std::size_t depth) {
    indent(depth);
    out_ += "<!--";
    std::string safe;
    append_escaped(safe, text, false);
    // "--" may not appear inside a comment, nor may it end with "-".
    for (std::size_t i = 0; i < safe.size(); ++i) {
        out_.push_back(safe[i]);
        // A space after the hyphen separates it from the next one or from the closing mark:
        // "a--b-" becomes "a- -b- ".
        if (safe[i] == '-' && (i + 1 == safe.size() || safe[i + 1] == '-')) out_.push_back(' ');
    }
    out_ += "-->";
    after_text_ = false;
}

void XmlWriter::finish_document() {
    out_.push_back('\n');
    // No element was opened, so there is nowhere to declare a namespace.
    if (root_declarations_at_ == std::string::npos) return;
    std::string declarations;
    for (std::size_t i = 0; i < namespaces_.size(); ++i) {
        declarations += " xmlns:";
        // Drops the colon at the end of the stored prefix: "r0:" is declared as xmlns:r0.
        declarations.append(namespaces_[i].prefix, 0, namespaces_[i].prefix.size() - 1);
        declarations += "=\"";
        append_escaped(declarations, namespaces_[i].uri, true);
        declarations.push_back('"');
    }
    // One insertion of the complete list moves the document's tail only once. On the root, the
    // declarations are in scope for every element.
    out_.insert(root_declarations_at_, declarations);
}

}  // namespace mxf_regxml::detail

namespace mxf_regxml {

// Leaves markup characters as they are, so the text may itself contain markup; only what XML
// cannot hold is replaced.
void append_document_text(std::string& out, std::string_view utf8) {
    detail::append_safe(out, utf8, detail::Markup::None);
}

}  // namespace mxf_regxml
