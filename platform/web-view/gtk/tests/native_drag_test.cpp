// A real drag and drop under Xvfb: a GTK drag source offering a folder as text/uri-list, the X
// pointer driven with XTest from the source to the page's drop zone. The drop handler must get
// the folder's real path from GTK's drag data, and the page must still be the interface.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "support/folder_drag_source.hpp"
#include "support/native_pointer.hpp"
#include "support/page_harness.hpp"

// After gtest: X11's macros (None, Bool) would break its templates.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace web_view_gtk {
namespace {

using namespace web_view;
using testing::PageHarness;
using testing::pause_ms;
using testing::move_pointer_to;
using testing::FolderDragSource;
using testing::press_and_drag_to;
using testing::press_and_start_drag;
using testing::release_button;
using testing::spin_until;

// A source window at the left edge of the screen offering a folder, and the page beside it with
// a drop zone at `zone_style`.
class NativeDrag : public ::testing::Test {
protected:
    void SetUp() override {
        x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(x, &event_base, &error_base, &major, &minor)) GTEST_SKIP() << "no XTest on this display";

        std::filesystem::create_directories(folder);
        source = std::make_unique<FolderDragSource>(folder);
    }

    void TearDown() override {
        page.reset();
        source.reset();
        std::filesystem::remove(folder);
    }

    void open_page(std::string zone_style) {
        page = std::make_unique<PageHarness>([this, zone_style] {
            return std::vector<Node>{element("div")
                                         .attr("style", zone_style)
                                         .on(EventType::DragEnter, [this](const UiEvent&) { ++enters; },
                                             {.prevent_default = true})
                                         .on(EventType::DragOver, nullptr, {.prevent_default = true})
                                         .on(EventType::Drop,
                                             [this](const UiEvent& e) {
                                                 dropped = e.paths;
                                                 ++drops;
                                             },
                                             {.prevent_default = true}),
                                     element("p").add_text("interface")};
        });
        ASSERT_TRUE(source->place_beside(page->window(), 300)) << "the windows never stood side by side";
    }

    // Presses on the source, drags to (page_x, page_y) in the page's view and releases.
    void drag_to(int to_page_x, int to_page_y) {
        press_and_drag_to(x, source->widget(), page->host().widget(), to_page_x, to_page_y);
        // Released only once the view holds the drag's data, which WebKit asks for on the first
        // motion over it: a busy machine may take a while.
        EXPECT_TRUE(spin_until([&] { return !page->host().pending_drop().empty(); }))
            << "the drag never reached the view";
        pause_ms(100);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XFlush(x);
    }

    Display* x = nullptr;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ovik native drag \xC3\xA9 " + std::to_string(getpid()));
    std::unique_ptr<FolderDragSource> source;
    std::unique_ptr<PageHarness> page;
    std::vector<std::filesystem::path> dropped;
    int drops = 0;
    int enters = 0;
};

TEST_F(NativeDrag, AFolderDraggedOntoTheZoneReachesTheDropHandlerWithItsPath) {
    open_page("position: fixed; inset: 0;");
    drag_to(200, 200);
    ASSERT_TRUE(spin_until([&] { return drops > 0; })) << "no drop reached the page";
    EXPECT_EQ(dropped, std::vector<std::filesystem::path>{folder});
    EXPECT_EQ(page->run("return location.href;"), "about:blank");
}

// WebKit starts the page's drag at the coordinates GTK gives with the drag's data, (0, 0) for data
// asked for during a motion; the host sends the motion again. A zone away from the corner must get
// the drag, and the drop, from the first motion over it.
TEST_F(NativeDrag, ADropReleasedAfterOneMotionReachesAZoneAwayFromTheCorner) {
    open_page("position: fixed; left: 200px; top: 150px; width: 300px; height: 300px;");
    press_and_start_drag(x, source->widget());
    move_pointer_to(x, page->host().widget(), 350, 300);
    ASSERT_TRUE(spin_until([&] { return enters > 0; })) << "the zone never saw the drag";
    release_button(x);
    ASSERT_TRUE(spin_until([&] { return drops > 0; })) << "no drop reached the zone";
    EXPECT_EQ(dropped, std::vector<std::filesystem::path>{folder});
    EXPECT_EQ(page->run("return location.href;"), "about:blank");
}

TEST_F(NativeDrag, AFolderDroppedBesideTheZoneDoesNotReplaceTheInterface) {
    open_page("position: fixed; left: 0; top: 0; width: 60px; height: 60px;");
    const std::string before = page->page_document();
    drag_to(400, 300);
    // WebKit would open the folder in place of the page; the view refuses it. On a busy machine the
    // drop may also end without WebKit trying at all: either way the drag's end is waited for, and
    // then the page must still be the interface.
    EXPECT_TRUE(spin_until([&] { return page->host().refused_navigations() > 0 || source->drags_ended() > 0; }));
    pause_ms(500);
    EXPECT_EQ(drops, 0);
    EXPECT_EQ(page->run("return location.href;"), "about:blank");
    EXPECT_EQ(page->page_document(), before);
}

}  // namespace
}  // namespace web_view_gtk
