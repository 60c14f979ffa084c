// What the user is doing survives the program's own work: a field being typed in keeps its focus,
// caret and text through a stream of progress events from a worker thread; and a dropped folder
// reaches the drop handler with its real path from GTK's drag data.

#include <gtest/gtest.h>

#include <thread>

#include "event_channel/channel.hpp"
#include "support/page_harness.hpp"
#include "web_view_gtk/main_loop_wake.hpp"

namespace web_view_gtk {
namespace {

using namespace web_view;
using testing::PageHarness;
using testing::give_drag_data;
using testing::spin_until;

struct Form {
    std::string name = "Show";
    std::uint64_t progress = 0;
    std::function<void()> changed;
    std::vector<Node> render() {
        return {element("div")
                    .add(element("input")
                             .attr("id", "name")
                             .with_value(name)
                             .on(EventType::Input,
                                 [this](const UiEvent& e) {
                                     // The action trims, as the settings actions do.
                                     std::string v = e.value;
                                     while (!v.empty() && v.back() == ' ') v.pop_back();
                                     name = v;
                                     changed();
                                 }))
                    .add(element("span").attr("id", "progress").add_text(std::to_string(progress)))};
    }
};

TEST(Caret, FocusCaretAndATypedSpaceSurviveAStreamOfProgressEvents) {
    Form form;
    PageHarness page([&] { return form.render(); });
    form.changed = [&] { page.host().root().request_render(); };

    // The user types "Show day", then a space (which the action trims from the state), then
    // moves the caret into the middle of the text.
    const std::string type = "const f = document.getElementById('name'); f.focus(); f.value = arg;"
                             "f.dispatchEvent(new Event('input', {bubbles: true})); return '';";
    page.run(type, "Show day");
    ASSERT_TRUE(spin_until([&] { return form.name == "Show day"; }));
    page.settle();
    page.run(type, "Show day ");
    page.settle();
    page.run("document.getElementById('name').setSelectionRange(4, 4); return '';");

    // A worker thread sends 200 progress events; the main loop is woken for them, never blocked.
    auto [sender, receiver] = event_channel::channel<std::uint64_t>();
    MainLoopWake wake([&] {
        receiver.drain([&](std::uint64_t done) {
            form.progress = done;
            page.host().root().request_render();
        });
    });
    receiver.set_wake(wake.waker());
    std::thread worker([sender = std::move(sender)] {
        for (std::uint64_t i = 1; i <= 200; ++i) {
            sender.send(i);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    ASSERT_TRUE(spin_until([&] { return form.progress == 200; }));
    worker.join();
    page.settle();

    EXPECT_EQ(page.run("return document.getElementById('progress').textContent;"), "200");
    EXPECT_EQ(page.run("const f = document.getElementById('name');"
                       "return [document.activeElement === f, f.value, f.selectionStart, f.selectionEnd].join('|');"),
              "true|Show day |4|4");
}

// A field that a render brings with "autofocus" takes the focus (the page's own autofocus acts only
// at load); renders that bring none leave the focus where the user put it.
TEST(Caret, AFieldThatArrivesWithAutofocusTakesTheFocus) {
    bool open = false;
    std::uint64_t progress = 0;
    PageHarness page([&] {
        Node box = element("div");
        box.add(element("input").attr("id", "other"));
        box.add(element("span").add_text(std::to_string(progress)));
        if (open) box.add(element("input").attr("id", "rename").attr("autofocus", ""));
        return std::vector<Node>{std::move(box)};
    });
    page.run("document.getElementById('other').focus(); return '';");
    progress = 1;
    page.host().root().request_render();
    page.settle();
    EXPECT_EQ(page.run("return document.activeElement.id;"), "other");

    open = true;
    page.host().root().request_render();
    page.settle();
    EXPECT_EQ(page.run("return document.activeElement.id;"), "rename");

    // Still there, it does not take the focus back from a field the user chose after it.
    page.run("document.getElementById('other').focus(); return '';");
    progress = 2;
    page.host().root().request_render();
    page.settle();
    EXPECT_EQ(page.run("return document.activeElement.id;"), "other");
}

TEST(Drop, TheDropHandlerGetsTheRealPathsFromGtkDragData) {
    std::vector<std::filesystem::path> dropped;
    PageHarness page([&] {
        return std::vector<Node>{element("div")
                                     .attr("id", "zone")
                                     .on(EventType::DragOver, nullptr, {.prevent_default = true})
                                     .on(EventType::Drop, [&](const UiEvent& e) { dropped = e.paths; },
                                         {.prevent_default = true})};
    });

    // A synthetic GTK drag cannot be driven under Xvfb without an input generator, so the drag
    // data that GTK hands to the view's drag-data-received is made here, the way a file manager
    // offers it: a text/uri-list, read back through a clipboard we own.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ovik drop test \xC3\xA9";
    std::filesystem::create_directories(folder);
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    const std::string uri_list = std::string(uri) + "\r\nhttps://example.org/not-a-file\r\n";
    g_free(uri);
    give_drag_data(page.host(), uri_list);
    if (::testing::Test::HasFatalFailure()) return;

    // The page's drop event on the zone carries them to the handler, once.
    page.run("document.getElementById('zone').dispatchEvent(new Event('drop', {bubbles: true, cancelable: true}));"
             "return '';");
    ASSERT_TRUE(spin_until([&] { return !dropped.empty(); }));
    EXPECT_EQ(dropped, std::vector<std::filesystem::path>{folder});
    EXPECT_TRUE(page.host().pending_drop().empty());
    std::filesystem::remove(folder);
}

TEST(Drop, ADropWithoutNativeDataGivesNoPath) {
    bool called = false;
    std::vector<std::filesystem::path> dropped{"/sentinel"};
    PageHarness page([&] {
        return std::vector<Node>{element("div").attr("id", "zone").on(EventType::Drop, [&](const UiEvent& e) {
            called = true;
            dropped = e.paths;
        }, {.prevent_default = true})};
    });
    page.run("document.getElementById('zone').dispatchEvent(new Event('drop', {bubbles: true})); return '';");
    ASSERT_TRUE(spin_until([&] { return called; }));
    EXPECT_TRUE(dropped.empty());
}

}  // namespace
}  // namespace web_view_gtk
