// The About dialog and its licences dialog drawn from their properties into the headless document.

#include "about_page/about_page.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "link_opener/link_opener.hpp"
#include "web_view/headless_host.hpp"

namespace sorvel {
namespace {

using web_view::HeadlessHost;
using web_view::NodeId;

// Mixes an entry on one line, split by a bar, with one whose name and licence take two lines. The
// properties hold only a view of it, so it has to outlive every dialog drawn from it, as a literal
// does.
constexpr std::string_view licences = "alpha | MIT\nbeta\nApache-2.0\n";

// Plays the part of the dialog's owner: it holds the open flags and properties, and `show` mounts
// a new host that draws from them. Tests change the properties first and then call `show`.
class AboutPage : public ::testing::Test {
protected:
    bool open = true;
    bool licenses_open = false;
    link_opener::RecordingLinkOpener opener;
    AboutPageProps props;
    // Declared last so that it is destroyed first, while the flags, properties and opener its
    // closures use still exist.
    std::unique_ptr<HeadlessHost> host;

    AboutPage() {
        props.title = "About Morva | Ovik";
        props.app_name = "Morva | Ovik";
        props.version = "0.1.6";
        props.links = {{"morva.example", "https://www.morva.example"}};
    }

    // The closure reads flags and properties anew on each render, so a setter needs to do no more
    // than store the value and request a render. The setters reach the host through the member,
    // which is assigned after construction; during construction it is still null or the previous
    // host, so they are meant for events, not for the first draw.
    void show() {
        host = std::make_unique<HeadlessHost>([this] {
            AboutPageProps p = props;
            p.open = {open, [this](bool v) { open = v, host->root().request_render(); }};
            p.licenses_open = {licenses_open, [this](bool v) { licenses_open = v, host->root().request_render(); }};
            p.open_link = [this](const std::string& url) { (void)opener.open(url); };
            return AboutPageComponent(p, default_theme(), "https://www.morva.example");
        });
    }
    // The reference belongs to the current host, so it must not be kept across another `show`.
    const web_view::HeadlessDocument& doc() const { return host->document(); }
    // Joins the text of all nodes without separators, which is why the expected strings below run
    // words together, as in "closeMorva".
    std::string text() const { return doc().text_content(web_view::mount_id); }
    NodeId box() const { return doc().by_class("about-dialog").at(0); }
    std::size_t count(std::string_view tag) const { return doc().by_tag(tag).size(); }
};

// An empty document means that not even the overlay is left, which would otherwise cover the page.
TEST_F(AboutPage, ClosedItDrawsNothing) {
    open = false;
    show();
    EXPECT_TRUE(doc().all().empty());
}

TEST_F(AboutPage, TheRequiredPartsAloneMakeTheSmallestDialog) {
    props.labels.show_licenses = true;  // no licence text: no licences button all the same
    show();
    // In order: title, close button, app name, version, site link, the two policy links and the OK
    // button.
    EXPECT_EQ(text(), "About Morva | OvikcloseMorva | OvikVersion 0.1.6morva.examplePrivacy PolicyEULAOK");
    EXPECT_EQ(count("hr"), 2U) << "the two separators around the links are always there";
    EXPECT_EQ(count("ul"), 0U);
    EXPECT_EQ(count("img"), 0U);
    const auto& overlay = doc().node(doc().by_class("about-overlay").at(0));
    EXPECT_TRUE(overlay.attribute("style")->ends_with("justify-content:center; z-index: 1001;"));
    // The style has two max-height declarations, and in CSS the later one wins, so the box is
    // limited to 85vh. The exact comparison also pins that order.
    EXPECT_EQ(*doc().node(box()).attribute("style"),
              "background:#1a1a1c;color:#f0f0f2;padding:16px;border-radius:8px;width:560px;max-width:90vw;"
              "max-height:90vh;overflow-y:auto;box-shadow:0 24px 64px rgba(0,0,0,0.7); max-height: 85vh;");
}

TEST_F(AboutPage, OptionalSectionsShowOnlyWhenGiven) {
    struct Case {
        std::function<void(AboutPageProps&)> given;
        std::string shown;  // what appears between the version and the links
        std::size_t rules;  // separators in all
        const char* why;
    };
    // Two separators are there in any case; a description, a feature list or a why text adds one
    // each, while a tagline adds none. So a description alone gives 2 + 1 = 3.
    const std::vector<Case> cases = {
        {[](AboutPageProps& p) { p.tagline = "Tag"; }, "Tag", 2, "tagline under the version"},
        {[](AboutPageProps& p) { p.description = "Desc"; }, "Desc", 3, "description after a separator"},
        {[](AboutPageProps& p) { p.features = {"One", "Two"}; }, "Key Features:OneTwo", 3, "the default heading"},
        {[](AboutPageProps& p) {
             p.features = {"One"};
             p.features_heading = "Highlights";
         },
         "HighlightsOne", 3, "its own heading"},
        {[](AboutPageProps& p) { p.features_heading = "Highlights"; }, "", 2, "a heading without features: no section"},
        {[](AboutPageProps& p) { p.why_heading = "Why"; }, "", 2, "a why heading without text: no section"},
        {[](AboutPageProps& p) { p.why_text = "Because"; }, "Why this app?Because", 3, "the default why heading"},
        {[](AboutPageProps& p) { p.description = ""; }, "", 3, "a present empty text is an empty element"},
        {[](AboutPageProps& p) { p.footer_extra = "never shown"; }, "", 2, "footer_extra changes nothing"},
    };
    for (const auto& c : cases) {
        // Starts from empty properties so that no case inherits a field from the one before. This
        // also drops the fixture's site link, so the policy links follow the case's own text
        // directly.
        props = AboutPageProps{};
        props.title = "T";
        props.app_name = "A";
        props.version = "1";
        c.given(props);
        show();
        // For the two features this expects "TcloseAVersion 1Key Features:OneTwoPrivacy
        // PolicyEULAOK".
        EXPECT_EQ(text(), "TcloseAVersion 1" + c.shown + "Privacy PolicyEULAOK") << c.why;
        EXPECT_EQ(count("hr"), c.rules) << c.why;
    }
}

TEST_F(AboutPage, TheBottomBlockHoldsContentLinksCopyrightAndNote) {
    props.footer_content = web_view::element("em").add_text("Extra");
    props.links.push_back({"Docs", "https://docs.morva.example/"});
    props.copyright = "(c) 2026 Morva";
    props.footer_note = "Made with care";
    props.icon = web_view::element("img").attr("src", "data:image/png;base64,AA").attr("width", "64px");
    show();
    EXPECT_EQ(text(), "About Morva | OvikcloseMorva | OvikVersion 0.1.6Extramorva.exampleDocs(c) 2026 MorvaMade with "
                      "carePrivacy PolicyEULAOK");
    ASSERT_EQ(count("img"), 1U);
    const auto anchors = doc().by_tag("a");
    // Two links from the properties plus privacy and EULA. An ASSERT, because the indexing below
    // needs all four.
    ASSERT_EQ(anchors.size(), 4U);
    EXPECT_EQ(*doc().node(anchors[0]).attribute("href"), "https://www.morva.example");
    EXPECT_EQ(*doc().node(anchors[0]).attribute("style"), "color:#2dd4bf;text-decoration:none; margin: 0 8px; font-size: 12px;");
    // The policy addresses are the base address given to the component in `show`, followed by
    // "/privacy" and "/eula".
    EXPECT_EQ(*doc().node(anchors[2]).attribute("href"), "https://www.morva.example/privacy");
    EXPECT_EQ(*doc().node(anchors[3]).attribute("href"), "https://www.morva.example/eula");
    for (NodeId a : anchors) EXPECT_EQ(*doc().node(a).attribute("target"), "_blank");
}

// The labels follow different rules: a privacy label of nothing but blanks removes its link,
// whereas an empty OK label leaves the button in place.
TEST_F(AboutPage, ButtonLabelsDecideTheButtonRow) {
    props.labels.privacy_label = " \t ";
    props.labels.eula_label = " Terms ";
    props.labels.ok_label = "";
    show();
    EXPECT_EQ(count("a"), 2U) << "the site link and the EULA link";
    EXPECT_TRUE(doc().by_text("Privacy Policy").empty());
    // The EULA link moves up to index 1 because the privacy link is not drawn.
    EXPECT_EQ(doc().text_content(doc().by_tag("a").at(1)), " Terms ") << "shown untrimmed";
    const auto buttons = doc().by_tag("button");
    ASSERT_EQ(buttons.size(), 2U) << "the close button and an OK button without text";
    EXPECT_EQ(doc().text_content(buttons[1]), "");
}

TEST_F(AboutPage, ClosesByItsButtonsAndTheBackdropButNotByAClickInside) {
    const std::vector<std::string> closers = {"close", "OK", "backdrop"};
    for (const auto& closer : closers) {
        // The round before has closed the dialog, so each way of closing starts from an open one
        // in a new host.
        open = true;
        show();
        host->click(box());
        host->click_text("Morva | Ovik");
        host->click_text("Version 0.1.6");
        EXPECT_TRUE(open) << "clicks inside the box stay inside";
        // The backdrop has no text to look for, so the click goes to the overlay node itself.
        if (closer == "backdrop") {
            host->click(doc().by_class("about-overlay").at(0));
        } else {
            host->click_text(closer);
        }
        // The flag shows that the setter ran; the empty document shows that the render it
        // requested took place as well.
        EXPECT_FALSE(open) << closer;
        EXPECT_TRUE(doc().all().empty()) << closer;
    }
}

TEST_F(AboutPage, ALinkGoesToTheOpenerAndTheDialogStaysOpen) {
    // The file address is drawn and clicked like the others, yet must be missing from what the
    // opener recorded.
    props.links.push_back({"bad", "file:///etc/passwd"});
    show();
    const auto result = host->click_text("morva.example");
    EXPECT_TRUE(result.default_prevented) << "the web view must not follow the link itself";
    host->click_text("Privacy Policy");
    host->click_text("EULA");
    host->click_text("bad");
    // Comparing whole lists also checks the order of the clicks and that nothing else was opened.
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://www.morva.example", "https://www.morva.example/privacy",
                                                       "https://www.morva.example/eula"}))
        << "only https addresses are opened";
    EXPECT_TRUE(open);
}

// Puts markup into a name, a feature, a link label and a link address. Had any of it been parsed,
// one of the tag counts would be above zero.
TEST_F(AboutPage, OutsideTextShowsAsText) {
    props.app_name = "<script>alert(1)</script>";
    props.features = {"<img src=x onerror=alert(1)>"};
    props.links = {{"<b>site</b>", "https://www.morva.example/\"><script>"}};
    show();
    EXPECT_EQ(count("script"), 0U);
    EXPECT_EQ(count("img"), 0U);
    EXPECT_EQ(count("b"), 0U);
    // The lookup throws when no node has this text, so passing means the characters arrived
    // unchanged.
    EXPECT_NO_THROW(host->by_text("<script>alert(1)</script>"));
}

TEST_F(AboutPage, TheLicencesButtonNeedsBothTheSwitchAndAText) {
    struct Case {
        bool show_licenses;
        bool text;
        bool button;
    };
    // Both fields are set in every round, so the rounds do not affect each other; the button is
    // expected in the first alone.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        props.labels.show_licenses = c.show_licenses;
        props.license_text = c.text ? std::optional<std::string_view>(licences) : std::nullopt;
        show();
        EXPECT_EQ(doc().by_text("Third-Party Licenses").size(), c.button ? 1U : 0U)
            << c.show_licenses << " " << c.text;
    }
}

TEST_F(AboutPage, TheLicencesDialogOpensAboveAndClosesAlone) {
    // The switch is left as it is by default, so this test also relies on show_licenses being on
    // from the start.
    props.license_text = licences;
    show();
    EXPECT_TRUE(doc().by_class("licenses-overlay").empty());
    host->click_text("Third-Party Licenses");
    ASSERT_EQ(doc().by_class("licenses-overlay").size(), 1U);
    EXPECT_TRUE(open);
    // This reference is used up before the next click, since a click can redraw the document.
    const auto& dialog = doc().node(doc().by_class("licenses-dialog").at(0));
    EXPECT_NE(dialog.attribute("style")->find("width:900px;"), std::string::npos);
    EXPECT_TRUE(dialog.attribute("style")->ends_with(" height: 500px; display: flex; flex-direction: column;"));
    // One above the About overlay's 1001, so the licences dialog covers it.
    EXPECT_TRUE(doc().node(doc().by_class("licenses-overlay").at(0)).attribute("style")->ends_with(" z-index: 1002;"));
    EXPECT_NO_THROW(host->by_text("Third-Party Software Licenses"));
    EXPECT_NO_THROW(host->by_text("alpha"));
    EXPECT_NO_THROW(host->by_text("License: Apache-2.0"));

    host->click(doc().by_class("licenses-dialog").at(0));
    EXPECT_TRUE(licenses_open) << "a click inside the licences box stays there";
    host->click(doc().by_class("licenses-overlay").at(0));
    EXPECT_FALSE(licenses_open);
    EXPECT_TRUE(open) << "the About box absorbs the click that closed the licences dialog";
    EXPECT_TRUE(doc().by_class("licenses-overlay").empty());

    host->click_text("Third-Party Licenses");
    // The capital letter matters: "Close" is the licences dialog's button, while "close" is the
    // one in the About box.
    host->click_text("Close");
    EXPECT_FALSE(licenses_open);
    host->click_text("Third-Party Licenses");
    host->click(host->by_text("OK"));  // hidden under the licences backdrop on screen; the flag still clears
    EXPECT_FALSE(open);
    EXPECT_FALSE(licenses_open) << "closing the About dialog closes its licences dialog for the next opening";
}

TEST_F(AboutPage, ALicenceTextWithNoEntriesSaysSo) {
    // Neither a line starting with "#" nor the heading counts as an entry, so a text can be
    // present and still list nothing. The flag is set before `show`, so the dialog is open from
    // the first draw.
    props.license_text = "# nothing here\nThird-party notices\n";
    licenses_open = true;
    show();
    EXPECT_NO_THROW(host->by_text("No license data available."));
}

}  // namespace
}  // namespace sorvel
