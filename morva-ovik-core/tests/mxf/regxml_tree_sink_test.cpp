// The tree sink holds each element's text as a reader of the written document gets it, whether the
// text is plain ASCII that it keeps as it comes or text that it makes safe first.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "mxf/element_tree.hpp"
#include "mxf/regxml_tree.hpp"

namespace ovik {
namespace {

// The text the tree holds for an element whose text the walk reads.
std::optional<std::string> held_text(std::string_view utf8) {
    ElementTree tree;
    RegxmlTreeSink sink(tree);
    sink.start_element("urn:x", "PackageName", 0, {});
    sink.text(utf8);
    sink.end_element("urn:x", "PackageName", 0);
    const auto text = tree.root().text();
    if (!text) return std::nullopt;
    return std::string(*text);
}

// What a reader of the document gets: the text made safe, cut at a NUL, left out when only white space.
std::optional<std::string> document_text(std::string_view utf8) {
    std::string safe;
    mxf_regxml::append_document_text(safe, utf8);
    safe = safe.substr(0, safe.find('\0'));
    if (safe.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
    return safe;
}

TEST(RegxmlTreeSink, HoldsTheTextTheDocumentHoldsForEveryByteAtEveryPlaceOfAWord) {
    // Bytes at the edges of printable ASCII and past it, each placed at every offset of two words
    // and of a short tail, among letters.
    const std::string_view odd_bytes[] = {
        std::string_view("\0", 1), "\t", "\n", "\r", "\x1f", " ", "~", "\x7f", "\x80", "\xc3\xa9", "\xff", "&", "<",
    };
    for (const std::string_view odd : odd_bytes) {
        for (std::size_t length : {3u, 8u, 16u, 19u}) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'a');
                text.replace(at, 1, odd);
                SCOPED_TRACE(testing::Message() << "byte " << static_cast<int>(static_cast<unsigned char>(odd[0]))
                                                << " at " << at << " of " << length);
                EXPECT_EQ(held_text(text), document_text(text));
            }
        }
    }
}

TEST(RegxmlTreeSink, LeavesOutTextOfOnlyWhiteSpace) {
    EXPECT_EQ(held_text("        "), std::nullopt);
    EXPECT_EQ(held_text(" \t\r\n"), std::nullopt);
    EXPECT_EQ(held_text(""), std::nullopt);
    EXPECT_EQ(held_text("  x  "), "  x  ");
}

}  // namespace
}  // namespace ovik
