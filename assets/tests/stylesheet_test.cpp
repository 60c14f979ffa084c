// The embedded stylesheet: its line ends, its palette, and that every class the components carry
// has a rule.

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ascii_text/ascii_space.hpp"
#include "assets/embedded_ui_assets.hpp"
#include "ui_style/class_selectors.hpp"

namespace {

using ascii_text::trim_ascii_space;

// The view points into the embedded bytes, not into a temporary, so pieces cut from it stay usable
// throughout a test.
std::string_view stylesheet() { return ovik::assets::embedded_ui_assets().stylesheet; }

// The declarations of the rule whose selector list is exactly `selector`, as property -> value.
std::map<std::string, std::string, std::less<>> declarations_of(std::string_view css, std::string_view selector) {
    // The transparent comparator lets callers look up a property by string view or C string
    // without building a std::string.
    std::map<std::string, std::string, std::less<>> found;
    const std::string head = std::string(selector) + " {";
    // The line feed in front and the " {" behind keep ".column" from matching inside ".column-body
    // {" or at the end of ".app .column {". The rule must therefore start a line, with one space
    // before its brace. The first match is the one read.
    const auto at = css.find("\n" + head);
    if (at == std::string_view::npos) return found;
    // The match starts at the line feed, so one more is added to step over it. For ":root" the
    // head is 7 characters, and a match at 100 puts the body at 108.
    const auto body_start = at + 1 + head.size();
    const auto body = css.substr(body_start, css.find('}', body_start) - body_start);
    std::size_t from = 0;
    while (from < body.size()) {
        auto end = body.find(';', from);
        // The last declaration may lack its semicolon; it then runs to the end of the body. White
        // space left after a final semicolon holds no colon and is dropped below.
        if (end == std::string_view::npos) end = body.size();
        const auto declaration = body.substr(from, end - from);
        if (const auto colon = declaration.find(':'); colon != std::string_view::npos) {
            // Only the first colon splits, so a value may contain others. emplace keeps the first
            // value when a property is repeated.
            found.emplace(trim_ascii_space(declaration.substr(0, colon)), trim_ascii_space(declaration.substr(colon + 1)));
        }
        from = end + 1;
    }
    return found;
}

TEST(Stylesheet, EveryLineEndsWithCarriageReturnAndLineFeed) {
    const auto css = stylesheet();
    // An empty stylesheet would pass the loop below without a single check.
    ASSERT_FALSE(css.empty());
    EXPECT_TRUE(css.ends_with("\r\n"));
    // Both directions are needed: a line feed must follow a carriage return, and a carriage return
    // must precede a line feed. "\r\r\n" passes the first test but fails the second at its first
    // byte.
    for (std::size_t i = 0; i < css.size(); ++i) {
        if (css[i] == '\n') {
            ASSERT_TRUE(i > 0 && css[i - 1] == '\r') << "bare line feed at byte " << i;
        }
        if (css[i] == '\r') {
            ASSERT_TRUE(i + 1 < css.size() && css[i + 1] == '\n') << "bare carriage return at byte " << i;
        }
    }
}

TEST(Stylesheet, DefinesThePaletteOnRoot) {
    const std::map<std::string, std::string, std::less<>> palette = {
        {"--bg", "#1a1a1a"},
        {"--panel", "#242424"},
        {"--panel-raised", "#2e2e2e"},
        {"--border", "#333333"},
        {"--text", "#f0f0f2"},
        {"--text-muted", "#888890"},
        {"--accent", "#2f7e89"},
        {"--accent-dim", "rgba(47, 126, 137, 0.15)"},
        {"--blue", "#5b8def"},
        {"--orange", "#d05d28"},
        {"--amber", "var(--orange)"},
        {"--green", "#35c163"},
        {"--red", "#e05252"},
        {"--radius", "14px"},
    };
    // The whole maps are compared, so a missing, changed or additional declaration in :root fails
    // the test. A new custom property has to be added to the table as well.
    EXPECT_EQ(declarations_of(stylesheet(), ":root"), palette);
}

// Each var() that a rule uses must be one the palette defines: a misspelt name silently falls
// back to the property's initial value.
TEST(Stylesheet, UsesOnlyDefinedCustomProperties) {
    const auto palette = declarations_of(stylesheet(), ":root");
    const auto css = stylesheet();
    for (auto at = css.find("var("); at != std::string_view::npos; at = css.find("var(", at + 1)) {
        // The name starts after the 4 characters of "var(" and ends before the bracket. In
        // "var(--bg)" the bracket is 8 past the start, which leaves 8 - 4 = 4 characters. A
        // fallback, as in "var(--bg, red)", would count as part of the name and fail.
        const auto name = css.substr(at + 4, css.find(')', at) - at - 4);
        EXPECT_TRUE(palette.contains(name)) << name;
    }
}

// The component's name serves only the failure message. The lists are written out here, so a class
// that a component starts to use is checked once it is added to its list.
struct Carrier {
    const char* component;
    std::vector<std::string> classes;
};

// Every class that a component puts on its elements has a rule (modifier classes included).
TEST(Stylesheet, StylesEveryClassTheComponentsCarry) {
    const Carrier carriers[] = {
        {"root component",
         {"app", "header", "brand-row", "brand-morva", "brand-separator", "brand-app", "project-display",
          "project-caret", "header-actions", "header-btn", "icon-btn", "columns", "status-bar"}},
        {"all three columns", {"column", "column-header", "column-body"}},
        {"jobs column",
         {"dropzone", "dragging", "big", "small", "analysis-empty", "job-card", "selectable", "selected",
          "analyzing", "ready", "processing", "done", "rolledback", "failed", "job-remove", "job-title",
          "job-sub", "chip"}},
        {"analysis column",
         {"settings-bar", "header-btn", "icon-btn", "group-card", "group-header", "package-name", "res-badge",
          "hires", "lores", "unknown", "codec", "essence-warning", "rename-row", "conflict", "track", "old-name",
          "arrow", "new-name", "banner", "amber", "red", "banner-title", "summary-line", "action-bar", "btn",
          "primary", "danger", "analysis-empty"}},
        {"processed column",
         {"job-card", "chip", "processed-header", "job-title", "collapse-toggle", "progress-track",
          "progress-fill", "summary-line", "banner", "red", "amber", "banner-title", "result-row", "mark", "ok",
          "err", "path", "arrow", "rollback-path", "result-actions", "btn", "danger", "processed-empty",
          "history-section", "history-header", "history-list", "history-entry", "history-entry-main",
          "history-entry-meta"}},
        {"dialog frame and buttons",
         {"modal-overlay", "modal", "modal-title", "modal-sub", "modal-note", "modal-actions", "btn", "primary",
          "danger", "small", "icon", "success", "option", "slash-option", "selected", "slash-preview"}},
        {"project dialog",
         {"project-option", "project-option-row", "project-option-name", "project-actions", "project-new",
          "project-rename-row", "project-delete-row", "project-delete-label"}},
        {"set-up dialog", {"wizard-angle-row", "setup-option-text", "project-option-name", "setup-option-sub"}},
        {"wizard dialog",
         {"wizard-angle-row", "project-option-name", "wizard-angle-count", "slash-option", "slash-preview"}},
        {"slash dialog", {"slash-option", "slash-preview"}},
        {"variables help dialog",
         {"modal-learn", "learn-field", "learn-channels-list", "learn-channel-row", "learn-hint"}},
        {"learn dialog",
         {"modal-learn", "modal-learn-progress", "modal-learn-progress-track", "modal-learn-progress-fill",
          "modal-learn-progress-label", "modal-learn-body", "learn-field", "learn-hint", "learn-channels",
          "learn-channels-header", "learn-channels-list", "learn-channel-row", "learn-channel-id",
          "learn-toggle"}},
        {"incomplete packages dialog", {"essence-gap", "essence-gap-name", "essence-gap-detail"}},
        {"rollback dialog",
         {"rollback-folder", "rollback-folder-dir", "rollback-point", "rollback-point-label",
          "rollback-point-sub", "slash-option"}},
    };
    // class_selectors returns its names sorted and without repeats, and the binary search below
    // relies on that order.
    const auto styled = ui_style::class_selectors(stylesheet());
    for (const auto& carrier : carriers) {
        for (const auto& name : carrier.classes) {
            // EXPECT rather than ASSERT lets one run report all the classes that have no rule. A
            // class shared by several components is reported once for each.
            EXPECT_TRUE(std::ranges::binary_search(styled, name)) << carrier.component << ": ." << name;
        }
    }
}

// A selected card keeps its state colour on the left edge only because the state rules come
// after the selection rule and weigh the same.
TEST(Stylesheet, JobStateColoursFollowTheSelectionRule) {
    const auto css = stylesheet();
    const auto selected = css.find("\n.job-card.selected {");
    ASSERT_NE(selected, std::string_view::npos);
    for (const char* state : {"analyzing", "ready", "processing", "done", "failed", "rolledback"}) {
        const auto rule = css.find("\n.job-card." + std::string(state) + " {");
        // Must come before the comparison: npos is the largest size_t, so a missing rule would
        // otherwise pass as one that stands after the selection rule.
        ASSERT_NE(rule, std::string_view::npos) << state;
        // Offsets in the text stand for cascade order. Both selectors carry two classes, so the
        // later rule wins.
        EXPECT_GT(rule, selected) << state;
        // The right position is not enough; the rule must also set the left edge itself.
        EXPECT_TRUE(declarations_of(css, ".job-card." + std::string(state)).contains("border-left-color")) << state;
    }
}

// The value is compared as text, with only the surrounding space trimmed, so "0" and "0px" would
// differ.
struct Declaration {
    const char* selector;
    const char* property;
    const char* value;
};

// The declarations that hold the window's layout and the dialogs' stacking together.
TEST(Stylesheet, KeepsTheLayoutAndTheDialogLayer) {
    // Grid and flex items do not shrink below their content by default. The zero minimums lift
    // that limit, so a long column scrolls in its body instead of stretching the page, and
    // flex-shrink 0 keeps the body's children at full height. The relative job card is what its
    // absolutely placed remove button is positioned against. A selector list that spans lines must
    // be given with the stylesheet's own CR LF, because declarations_of matches the text
    // literally.
    const Declaration expected[] = {
        {".columns", "grid-template-columns", "300px 1fr 340px"},
        {".columns", "grid-template-rows", "minmax(0, 1fr)"},
        {".columns", "min-height", "0"},
        {".column", "min-height", "0"},
        {".column-body", "overflow-y", "auto"},
        {".column-body > *", "flex-shrink", "0"},
        {"html,\r\nbody,\r\n#main", "overflow", "hidden"},
        {".app", "height", "100vh"},
        {".modal-overlay", "position", "fixed"},
        {".modal-overlay", "inset", "0"},
        {".modal-overlay", "z-index", "100"},
        {".modal-overlay", "background", "rgba(0, 0, 0, 0.65)"},
        {".job-card", "position", "relative"},
        {".job-remove", "position", "absolute"},
    };
    for (const auto& d : expected) {
        const auto rule = declarations_of(stylesheet(), d.selector);
        const auto found = rule.find(d.property);
        // Guards the dereference below. A selector without a rule gives an empty map, so it is
        // reported here too.
        ASSERT_NE(found, rule.end()) << d.selector << " { " << d.property << " }";
        EXPECT_EQ(found->second, d.value) << d.selector << " { " << d.property << " }";
    }
}

// The dialogs are the stylesheet's only layer: the update window and the About dialog stack
// above them with z-index values of their own, which a second layer here could cover.
TEST(Stylesheet, HasNoOtherStackingLayer) {
    const auto css = stylesheet();
    std::size_t count = 0;
    // The colon keeps the count to declarations, leaving out a mere mention of the property's
    // name.
    for (auto at = css.find("z-index:"); at != std::string_view::npos; at = css.find("z-index:", at + 1)) ++count;
    EXPECT_EQ(count, 1U);
    // The first and last match are the same place when the text occurs once. They would also
    // agree, both npos, if it were absent; the layout test covers that by requiring it on
    // .modal-overlay.
    EXPECT_EQ(css.find("position: fixed"), css.rfind("position: fixed"));
}

}  // namespace
