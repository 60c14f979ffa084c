// The header: when Wizard and Learn may be pressed, what the project button says, and that the
// buttons reach their actions (a disabled one does not).

#include <gtest/gtest.h>

#include "ui/header.hpp"
#include "ui_test_support.hpp"

namespace ovik::ui {
namespace {

using testing::AppHarness;
using testing::job;

struct ButtonCase {
    const char* name;
    std::vector<SourceJob> jobs;
    std::optional<JobId> selected;
    TextChoice<NamingMode> mode;
    HeaderButtons expected;
};

class HeaderButtonCases : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(HeaderButtonCases, EnableWizardAndLearnOnlyForAReadySelectedJob) {
    const auto& c = GetParam();
    AppState state;
    state.jobs = c.jobs;
    state.selected_job = c.selected;
    state.settings.mode = c.mode;
    EXPECT_EQ(header_buttons(state), c.expected);

    // The page shows the same: the disabled attribute on the buttons.
    AppHarness app(state);
    const auto& doc = app.doc();
    EXPECT_EQ(doc.node(app.titled("Naming convention wizard")).attribute("disabled") == nullptr, c.expected.wizard_enabled);
    EXPECT_EQ(doc.node(app.titled("Learn audio channel labels")).attribute("disabled") == nullptr, c.expected.learn_enabled);
}

using namespace job_status;
const testing::JobParts scanned{.scanned = true};
INSTANTIATE_TEST_SUITE_P(
    Table, HeaderButtonCases,
    ::testing::Values(
        ButtonCase{"no_job", {}, std::nullopt, NamingMode::Variables, {false, false}},
        ButtonCase{"analysing", {job(1, Analyzing{3, 9})}, 1, NamingMode::Variables, {false, false}},
        ButtonCase{"ready_package_name", {job(1, Ready{}, scanned)}, 1, NamingMode::PackageName, {false, true}},
        ButtonCase{"ready_variables", {job(1, Ready{}, scanned)}, 1, NamingMode::Variables, {true, true}},
        // "variables" exactly: another spelling is not the variables mode.
        ButtonCase{"ready_other_mode", {job(1, Ready{}, scanned)}, 1, naming_mode_from_text("Variables"), {false, true}},
        // Ready without a scan result is not ready for the dialogs.
        ButtonCase{"ready_without_scan", {job(1, Ready{})}, 1, NamingMode::Variables, {false, false}},
        ButtonCase{"processing", {job(1, Processing{1, 2}, scanned)}, 1, NamingMode::Variables, {false, false}},
        ButtonCase{"done", {job(1, Done{}, scanned)}, 1, NamingMode::Variables, {false, false}},
        ButtonCase{"rolled_back", {job(1, RolledBack{}, scanned)}, 1, NamingMode::Variables, {false, false}},
        ButtonCase{"failed", {job(1, Failed{"unreadable"}, scanned)}, 1, NamingMode::Variables, {false, false}},
        // The selected job was removed: the number names no job.
        ButtonCase{"selected_job_gone", {job(1, Ready{}, scanned)}, 2, NamingMode::Variables, {false, false}},
        // A ready job that is not the selected one does not count.
        ButtonCase{"other_job_ready", {job(1, Ready{}, scanned), job(2, Analyzing{})}, 2, NamingMode::Variables, {false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Header, ShowsDefaultOrTheProjectName) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, "Default"}, {"_default", "Default"}, {"Wedding 2026", "Wedding 2026"},
        {"<b>Show</b>", "<b>Show</b>"}};  // a project name is text, never markup
    for (const auto& [project, shown] : cases) {
        AppState state;
        state.current_project = project;
        AppHarness app(state);
        const auto button = app.titled("Switch project");
        EXPECT_EQ(app.doc().text_content(button), shown + "expand_more") << shown;
        EXPECT_TRUE(app.doc().by_tag("b").empty());
    }
}

TEST(Header, TheBrandAndTheAboutButtonShowTheirTextsAndIcon) {
    AppHarness app(AppState{});
    const auto& doc = app.doc();
    const auto brand = doc.by_class("brand-row").at(0);
    EXPECT_EQ(doc.text_content(brand), "Morva|Ovik|Defaultexpand_more");
    const auto about = app.titled("About Morva | Ovik");
    EXPECT_EQ(*doc.node(about).attribute("aria-label"), "About Morva | Ovik");
    EXPECT_EQ(*doc.node(about).attribute("class"), "header-btn icon-btn");
    const auto img = doc.by_tag("img").at(0);
    EXPECT_EQ(*doc.node(img).attribute("alt"), "Ovik");
    EXPECT_EQ(*doc.node(img).attribute("src"), "data:image/png;base64,iVBORw==");
}

TEST(Header, ButtonsReachTheirActionsAndADisabledOneDoesNot) {
    AppState state;
    state.jobs = {job(1, job_status::Ready{}, scanned)};
    state.selected_job = 1;
    state.settings.mode = NamingMode::PackageName;
    AppHarness app(state);

    EXPECT_FALSE(app.host.click_text("Wizard").delivered);  // disabled in the package-name mode
    EXPECT_FALSE(app.runtime.store().read().wizard_dialog.has_value());

    app.host.click(app.titled("About Morva | Ovik"));
    EXPECT_TRUE(app.runtime.shell().about_open);

    app.host.click(app.titled("Switch project"));
    EXPECT_TRUE(app.runtime.store().read().project_dialog.has_value());
}

}  // namespace
}  // namespace ovik::ui
