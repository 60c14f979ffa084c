#pragma once

// One dialog drawn on the headless host over a controller on a fresh project database: the page's
// events become dialog actions, which run through the controller as the window runs them, and
// every state write renders the dialog again.

#include <functional>
#include <string>
#include <vector>

#include "support/dialog_harness.hpp"
#include "ui/dialog_action.hpp"
#include "ui/dialogs.hpp"
#include "web_view/headless_host.hpp"

namespace ovik::ui::testing {

using Component = std::function<std::vector<web_view::Node>(const AppState&, const DialogEmit&)>;

class DialogPage : public ovik::testing::DialogTest {
protected:
    // Draws the component; later writes of the state render it again.
    void show(Component component) {
        component_ = std::move(component);
        host_ = std::make_unique<web_view::HeadlessHost>([this] { return component_(h.state(), emit_); });
        h.store.subscribe([this] {
            if (host_) host_->root().request_render();
        });
    }
    web_view::HeadlessHost& host() { return *host_; }
    const web_view::HeadlessDocument& doc() { return host_->document(); }
    // Renders what the last writes asked for.
    void flush() { host_->flush(); }

    std::vector<web_view::NodeId> by_class(std::string_view name) {
        flush();
        return doc().by_class(name);
    }
    std::string text_of(web_view::NodeId id) { return doc().text_content(id); }
    // The texts of every element of the class, in order.
    std::vector<std::string> texts(std::string_view name) {
        std::vector<std::string> out;
        for (auto id : by_class(name)) out.push_back(text_of(id));
        return out;
    }
    std::string cls(web_view::NodeId id) {
        const auto* c = doc().node(id).attribute("class");
        return c ? *c : "";
    }
    bool disabled(web_view::NodeId id) { return doc().node(id).attribute("disabled") != nullptr; }
    bool shown() {
        flush();
        return !doc().by_class("modal-overlay").empty();
    }

    std::vector<DialogAction> emitted;  // every action the page asked for, run or dropped
    std::vector<bool> ran;

private:
    Component component_;
    DialogEmit emit_ = [this](DialogAction action) {
        emitted.push_back(action);
        ran.push_back(apply_dialog_action(h.controller, action));
    };
    std::unique_ptr<web_view::HeadlessHost> host_;
};

}  // namespace ovik::ui::testing
