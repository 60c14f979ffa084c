// The root component and its runtime: the page's outline, the footer's year, and job events
// applied one at a time, in arrival order, each re-rendering the page.

#include <gtest/gtest.h>

#include "ui/footer.hpp"
#include "ui_test_support.hpp"

namespace ovik::ui {
namespace {

using namespace std::chrono;
using testing::AppHarness;
using testing::job;

TEST(App, DrawsTheStylesheetsHeaderColumnsAndFooter) {
    AppHarness app(AppState{});
    const auto& doc = app.doc();
    const auto styles = doc.by_tag("style");
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(doc.text_content(styles[0]), ".material-icons {}");  // the icon font's, before AppStyle
    EXPECT_EQ(doc.text_content(styles[1]), "body { color: red; }");
    const auto columns = doc.node(doc.by_class("columns").at(0)).children;
    ASSERT_EQ(columns.size(), 3u);
    std::vector<std::string> titles;
    for (auto title : doc.by_tag("h2")) titles.push_back(doc.text_content(title));
    EXPECT_EQ(titles, (std::vector<std::string>{"Jobs", "Analysis", "Processed"}));
    EXPECT_EQ(doc.by_class("header").size(), 1u);
    EXPECT_EQ(doc.by_class("status-bar").size(), 1u);
}

// The text a screen reader gives an element: its text without the parts hidden from assistive
// technology (the icon glyphs, whose ligature names are no words).
std::string spoken_text(const web_view::HeadlessDocument& doc, web_view::NodeId id) {
    const auto& node = doc.node(id);
    if (node.tag.empty()) return node.text;
    if (const auto* hidden = node.attribute("aria-hidden"); hidden != nullptr && *hidden == "true") return {};
    std::string out;
    for (auto child : node.children) out += spoken_text(doc, child);
    return out;
}

// A screen reader hears each button by its own name (its text, else its aria-label or title), never
// an icon's ligature ("auto_fix_high Wizard"), and the Pattern field by its caption alone.
TEST(App, IconsAreHiddenFromScreenReadersAndEveryButtonHasAName) {
    AppState state;
    state.jobs.push_back(job(1, job_status::Ready{}, {.scanned = true}));
    state.selected_job = 1;
    state.settings.mode = NamingMode::Variables;
    AppHarness app(state);
    app.click(app.titled("About Morva | Ovik"));  // the maker's About dialog with its close icon
    const auto& doc = app.doc();

    auto icons = doc.by_class("material-icons");
    const auto maker_icons = doc.by_class("ms");
    icons.insert(icons.end(), maker_icons.begin(), maker_icons.end());
    ASSERT_GE(icons.size(), 6u) << "the header's four, the Pattern help's and the About dialog's close";
    for (auto icon : icons) {
        EXPECT_NE(doc.node(icon).attribute("aria-hidden"), nullptr) << doc.text_content(icon);
    }
    for (auto button : doc.by_tag("button")) {
        std::string name = spoken_text(doc, button);
        for (const char* attribute : {"aria-label", "title"}) {
            if (const auto* value = doc.node(button).attribute(attribute); name.empty() && value != nullptr) name = *value;
        }
        EXPECT_FALSE(name.empty()) << doc.serialize(button);
        EXPECT_EQ(name.find('_'), std::string::npos) << name;  // no ligature name
    }
    EXPECT_EQ(spoken_text(doc, app.titled("Naming convention wizard")), "Wizard");
    EXPECT_EQ(spoken_text(doc, app.titled("Learn audio channel labels")), "Learn");
    const auto help = app.titled("Variables help");
    EXPECT_EQ(spoken_text(doc, help), "");
    const auto pattern = doc.by_attribute("aria-label", "Pattern");
    ASSERT_EQ(pattern.size(), 1u);
    EXPECT_EQ(doc.node(pattern[0]).tag, "input");
    EXPECT_EQ(doc.node(pattern[0]).parent, doc.node(help).parent) << "the field beside the help button in the caption";
}

TEST(Footer, ShowsTheYearInUtcAndTheMakersSite) {
    AppHarness app(AppState{}, sys_days{year{2026} / January / 15} + hours{0} + minutes{30});
    const auto& doc = app.doc();
    const std::string line = doc.text_content(doc.by_class("status-bar").at(0));
    EXPECT_EQ(line, "\xC2\xA9 2026 " + app.runtime.resources().maker_name + " \xC2\xB7 " +
                        site_domain(app.runtime.resources().maker_site));
}

TEST(Footer, TheYearIsTheUtcCalendarYear) {
    EXPECT_EQ(utc_year(sys_days{year{2026} / January / 15}), 2026);
    EXPECT_EQ(utc_year(sys_days{year{2026} / January / 1}), 2026);  // midnight of New Year's Day
    EXPECT_EQ(utc_year(sys_days{year{2026} / January / 1} - seconds{1}), 2025);
    EXPECT_EQ(utc_year(system_clock::time_point{}), 1970);
    EXPECT_EQ(utc_year(system_clock::time_point{} - hours{24 * 400}), 1970);  // a clock before 1970
}

TEST(Footer, TheDomainOfTheSite) {
    EXPECT_EQ(site_domain("https://www.morva.example"), "www.morva.example");
    EXPECT_EQ(site_domain("https://morva.example:8443/about?x#y"), "morva.example");
}

TEST(JobEventLoop, AScanOfNFilesIsNStateChangesInTheOrderSent) {
    AppState state;
    state.jobs = {job(1, job_status::Analyzing{}), job(2, job_status::Analyzing{})};
    AppHarness app(state);

    std::vector<std::string> seen;
    app.runtime.store().subscribe([&] {
        std::string line;
        for (const auto& j : app.runtime.store().read().jobs) {
            const auto& a = std::get<job_status::Analyzing>(j.status);
            line += std::to_string(a.done) + "/" + std::to_string(a.total) + " ";
        }
        seen.push_back(line);
    });
    // Two jobs' threads interleave; each job's own events keep their order.
    JobSender sender = app.runtime.sender();
    sender.send(job_event::ScanProgress{1, 1, 3});
    sender.send(job_event::ScanProgress{2, 1, 2});
    sender.send(job_event::ScanProgress{1, 2, 3});
    sender.send(job_event::ScanProgress{1, 3, 3});
    sender.send(job_event::ScanProgress{2, 2, 2});
    const auto writes = app.runtime.store().completed_writes();
    EXPECT_EQ(app.drain(), 5u);
    EXPECT_EQ(app.runtime.store().completed_writes() - writes, 5u);  // nothing merged
    EXPECT_EQ(seen, (std::vector<std::string>{"1/3 0/0 ", "1/3 1/2 ", "2/3 1/2 ", "3/3 1/2 ", "3/3 2/2 "}));
}

TEST(JobEventLoop, AFinishedScanReRendersTheHeader) {
    AppState state;
    state.jobs = {job(1, job_status::Analyzing{})};
    state.selected_job = 1;
    AppHarness app(state);
    const auto learn = app.titled("Learn audio channel labels");
    EXPECT_NE(app.doc().node(learn).attribute("disabled"), nullptr);

    app.runtime.sender().send(job_event::ScanFinished{1, ScanOutput{}});
    app.drain();
    EXPECT_EQ(app.doc().node(learn).attribute("disabled"), nullptr);  // the same button, now enabled
}

TEST(JobEventLoop, AnEventForARemovedJobChangesNothingAndTheLoopGoesOn) {
    AppState state;
    state.jobs = {job(1, job_status::Analyzing{})};
    AppHarness app(state);
    app.runtime.sender().send(job_event::ScanProgress{9, 1, 1});
    app.runtime.sender().send(job_event::ScanProgress{1, 1, 4});
    EXPECT_EQ(app.drain(), 2u);
    EXPECT_EQ(std::get<job_status::Analyzing>(app.runtime.store().read().jobs[0].status).done, 1u);
}

}  // namespace
}  // namespace ovik::ui
