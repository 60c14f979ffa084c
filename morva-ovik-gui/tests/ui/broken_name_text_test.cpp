// A file name that is not valid UTF-8 reads the same wherever it is shown: in the core's messages
// (display_path) and in the window, which makes every text and attribute valid before the page
// sees it. The two once replaced broken bytes by different rules, so one name showed two ways.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pipeline/path_text.hpp"
#include "web_view/headless_host.hpp"

namespace ovik::ui {
namespace {

const std::string r = "\xEF\xBF\xBD";  // U+FFFD

struct BrokenName {
    std::string bytes;
    std::string shown;
    const char* why;
};

TEST(BrokenNameText, TheWindowShowsWhatTheCoreWrites) {
    const BrokenName cases[] = {
        {"caf\xC3\xA9 \xF0\x9F\x8E\xAC.mxf", "caf\xC3\xA9 \xF0\x9F\x8E\xAC.mxf", "valid text is kept as it is"},
        {"clip\xFF.mxf", "clip" + r + ".mxf", "a byte that starts nothing"},
        {"clip\xFF\xC3(.mxf", "clip" + r + r + "(.mxf", "a lead byte whose next byte does not continue it"},
        {"a\xE2\x82", "a" + r, "a character cut short at the end is one replacement"},
        {"\xE2\x82" "b.mxf", r + "b.mxf", "and so is one cut short by the next character"},
        {"\xF0\x9F\x98.mxf", r + ".mxf", "three bytes of a four-byte character"},
        {"\xC0\xAF", r + r, "an overlong \"/\" is not a \"/\""},
        {"\xED\xA0\x80", r + r + r, "a surrogate"},
        {"\xF4\x90\x80\x80", r + r + r + r, "beyond U+10FFFF"},
        {"\x80\x80.mxf", r + r + ".mxf", "lone continuation bytes, one each"},
    };
    for (const BrokenName& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(display_path(std::filesystem::path(c.bytes)), c.shown);

        web_view::HeadlessHost window(
            [&] { return std::vector<web_view::Node>{web_view::element("span").attr("title", c.bytes).add_text(c.bytes)}; });
        const web_view::NodeId span = window.document().by_tag("span").at(0);
        EXPECT_EQ(window.document().text_content(span), c.shown);
        EXPECT_EQ(*window.document().node(span).attribute("title"), c.shown);
    }
}

}  // namespace
}  // namespace ovik::ui
