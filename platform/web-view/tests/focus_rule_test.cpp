// A text field being typed in is written only when its value in the state changed since the last
// render: a progress render, a trimming action or a value the page itself just reported never
// moves the caret or eats what was typed.

#include <gtest/gtest.h>

#include "web_view/headless_host.hpp"

namespace web_view {
namespace {

// A form whose field holds `name`; typing runs `on_type`; `progress` is shown beside it.
struct Form {
    std::string name;
    int progress = 0;
    std::function<std::string(std::string)> on_type = [](std::string v) { return v; };
    std::function<void()> changed = [] {};

    std::vector<Node> render() {
        std::vector<Node> out;
        out.push_back(element("div").add(element("input")
                                             .with_key("name")
                                             .with_value(name)
                                             .on(EventType::Input,
                                                 [this](const UiEvent& e) {
                                                     name = on_type(e.value);
                                                     changed();
                                                 }))
                                  .add(element("span").add_text(std::to_string(progress))));
        return out;
    }
};

// The value properties written to the page by the last render.
std::vector<std::string> written_values(const std::vector<Operation>& ops) {
    std::vector<std::string> out;
    for (const auto& o : ops) {
        if (auto* p = std::get_if<op::SetProperty>(&o); p != nullptr && p->name == "value") out.push_back(p->value.value_or("(cleared)"));
    }
    return out;
}

// Records what each render sent to the document.
class RecordingSurface final : public Surface {
public:
    void apply(std::span<const Operation> operations) override {
        last.assign(operations.begin(), operations.end());
        document.apply(operations);
    }
    std::vector<Operation> last;
    HeadlessDocument document;
};

TEST(FocusRule, ProgressRendersNeverRewriteTheField) {
    Form form;
    RecordingSurface surface;
    Root root([&] { return form.render(); }, surface, nullptr);
    root.render();
    form.name = "Show";
    root.render();
    EXPECT_EQ(written_values(surface.last), std::vector<std::string>{"Show"});
    for (int i = 1; i <= 50; ++i) {
        form.progress = i;
        surface.last.clear();
        root.render();
        EXPECT_TRUE(written_values(surface.last).empty()) << "progress " << i;
    }
}

TEST(FocusRule, AValueThePageReportedIsNotWrittenBack) {
    Form form;
    HeadlessHost host([&] { return form.render(); });
    form.changed = [&] { host.root().request_render(); };
    const NodeId field = host.by_key("name");
    // The user types faster than the renders come: each reported value is already on the page.
    host.input(field, "a");
    host.input(field, "ab");
    EXPECT_EQ(form.name, "ab");
    EXPECT_EQ(host.document().node(field).value, "ab");
}

TEST(FocusRule, ATrimmingActionDoesNotEatATypedSpace) {
    Form form;
    form.on_type = [](std::string v) {
        while (!v.empty() && v.back() == ' ') v.pop_back();
        return v;
    };
    RecordingSurface surface;
    Root root([&] { return form.render(); }, surface, nullptr);
    root.render();
    form.name = "My";
    root.render();
    const NodeId field = root.tree().front().children.front().id;

    // The page shows "My " while the state keeps "My": unchanged from the last render, not written.
    surface.document.set_user_value(field, "My ");
    root.deliver(field, UiEvent{EventType::Input, "My "});
    surface.last.clear();
    root.render();
    EXPECT_TRUE(written_values(surface.last).empty());
    EXPECT_EQ(surface.document.node(field).value, "My ");

    // Typing on: "My S" is the state's new value and the page already shows it.
    surface.document.set_user_value(field, "My S");
    root.deliver(field, UiEvent{EventType::Input, "My S"});
    surface.last.clear();
    root.render();
    EXPECT_TRUE(written_values(surface.last).empty());
    EXPECT_EQ(form.name, "My S");
}

TEST(FocusRule, AValueThatReallyChangedIsWritten) {
    Form form;
    HeadlessHost host([&] { return form.render(); });
    form.changed = [&] { host.root().request_render(); };
    const NodeId field = host.by_key("name");
    host.input(field, "draft");
    form.name = "";  // an action clears the field (a project was created from it)
    host.root().request_render();
    host.flush();
    EXPECT_EQ(host.document().node(field).value, "");
}

}  // namespace
}  // namespace web_view
