#pragma once

// A dialog drawn in a real WebKitGTK page (under the private Xvfb of the WebKit tests), with the
// program's stylesheet, over a controller on a fresh project database. Clicks and keys are sent
// by the page's own DOM calls, so the browser's rules apply: a click on a label also clicks its
// checkbox, a checkbox toggles before its change event, keys go to the focused field.

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/embedded_ui_assets.hpp"
#include "support/dialog_harness.hpp"
#include "support/page_harness.hpp"
#include "ui/dialog_action.hpp"
#include "ui/dialog_slots.hpp"
#include "ui/dialogs.hpp"

namespace ovik::ui::testing {

using Component = std::function<std::vector<web_view::Node>(const AppState&, const DialogEmit&)>;

class DialogWebPage : public ovik::testing::DialogTest {
protected:
    // Draws the component in the page, made on the first call. A later call empties the same page
    // and draws the new component there anew: a page of its own for each started a web process
    // each time, which made DialogsFit's ten dialogs outlast their time limit on a busy machine.
    // Emptied first, so that no element of the old dialog is patched into the new one, where it
    // would still be in its colour transition (PlainButtonsReadAgainstTheirBackground).
    void show(Component component) {
        if (page_) {
            component_ = [](const AppState&, const DialogEmit&) { return std::vector<web_view::Node>{}; };
            page_->rerender();
            component_ = std::move(component);
            page_->rerender();
            return;
        }
        component_ = std::move(component);
        page_ = std::make_unique<web_view_gtk::testing::PageHarness>([this] {
            std::vector<web_view::Node> out;
            out.push_back(web_view::element("style").add_text(ovik::assets::icon_font_style()));
            out.push_back(web_view::element("style").add_text(ovik::assets::app_stylesheet()));
            for (auto& node : component_(h.state(), emit_)) out.push_back(std::move(node));
            return out;
        });
        h.store.subscribe([this] {
            if (page_) page_->host().root().request_render();
        });
        page_->settle();
    }
    // Every dialog, placed as the root component places them.
    void show_dialog_slots() {
        show([this](const AppState& state, const DialogEmit& emit) {
            const AppView view{.state = state, .shell = shell_, .resources = resources_,
                               .update_manager = update_manager_, .theme = theme_, .year = 2026,
                               .emit = [emit](UiAction action) {
                                   if (auto* dialog = std::get_if<DialogAction>(&action)) emit(*dialog);
                               }};
            return dialog_slots(view);
        });
    }
    web_view_gtk::testing::PageHarness& page() { return *page_; }
    // Runs the script in the page, then waits until what it caused is drawn there.
    std::string run(const std::string& body, const std::string& arg = "") {
        const std::string out = page_->run(body, arg);
        page_->settle();
        return out;
    }
    // `el.click()` on the element the selector finds at the position.
    void click(const std::string& selector, int at = 0) {
        EXPECT_EQ(run("const e = document.querySelectorAll(arg)[" + std::to_string(at) + "]; if (!e) return 'none'; e.click(); return 'ok';",
                      selector),
                  "ok")
            << selector;
    }
    // A key pressed in the element (focused first), as the browser sends it.
    void key(const std::string& selector, const std::string& key_name) {
        run("const e = document.querySelector(" + quoted(selector) + "); e.focus();"
            "e.dispatchEvent(new KeyboardEvent('keydown', {key: arg, bubbles: true})); return '';",
            key_name);
    }
    // Types the whole text into the focused field, one input event per character as a keyboard does.
    void type(const std::string& selector, const std::string& text) {
        for (std::size_t i = 1; i <= text.size(); ++i) {
            run("const e = document.querySelector(" + quoted(selector) + "); e.focus();"
                "e.value = arg; e.setSelectionRange(arg.length, arg.length);"
                "e.dispatchEvent(new Event('input', {bubbles: true})); return '';",
                text.substr(0, i));
        }
    }
    std::string text(const std::string& selector, int at = 0) {
        return run("const e = document.querySelectorAll(arg)[" + std::to_string(at) + "]; return e ? e.textContent : '<none>';",
                   selector);
    }
    std::string value(const std::string& selector, int at = 0) {
        return run("const e = document.querySelectorAll(arg)[" + std::to_string(at) + "]; return e ? e.value : '<none>';", selector);
    }
    std::size_t count(const std::string& selector) {
        return std::stoul(run("return String(document.querySelectorAll(arg).length);", selector));
    }
    // Saves what the view shows as a PNG in OVIK_SCREENSHOT_DIR, when that is set.
    void screenshot(const std::string& name) {
        const char* dir = std::getenv("OVIK_SCREENSHOT_DIR");
        if (dir == nullptr || *dir == '\0') return;
        page_->run("return document.fonts.load('700 14px Outfit').then(() => document.fonts.ready).then(() => 'ok');");
        struct Shot {
            cairo_surface_t* surface = nullptr;
            bool done = false;
        } shot;
        webkit_web_view_get_snapshot(
            page_->host().view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                auto* s = static_cast<Shot*>(data);
                s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
                s->done = true;
            },
            &shot);
        ASSERT_TRUE(web_view_gtk::testing::spin_until([&] { return shot.done; }));
        ASSERT_NE(shot.surface, nullptr);
        std::filesystem::create_directories(dir);
        const auto file = std::filesystem::path(dir) / (name + ".png");
        EXPECT_EQ(cairo_surface_write_to_png(shot.surface, file.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot.surface);
    }

    static std::string quoted(const std::string& s) {
        std::string out = "'";
        for (char c : s) {
            if (c == '\'' || c == '\\') out += '\\';
            out += c;
        }
        return out + "'";
    }

    std::vector<DialogAction> emitted;

private:
    Component component_;
    ShellState shell_;
    AppResources resources_;
    sorvel::UpdateManagerState update_manager_;
    sorvel::Theme theme_ = sorvel::default_theme();
    DialogEmit emit_ = [this](DialogAction action) {
        emitted.push_back(action);
        apply_dialog_action(h.controller, action);
    };
    std::unique_ptr<web_view_gtk::testing::PageHarness> page_;
};

}  // namespace ovik::ui::testing
