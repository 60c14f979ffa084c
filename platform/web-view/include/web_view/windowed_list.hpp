#pragma once

// Which items of a windowed list (Node::window) are drawn, and the spacers that stand for the
// others. A list of ten thousand rows costs WebKit about a second to lay out and hundreds of
// milliseconds for every text that changes in it, while a window shows a few dozen: so only the
// items within `window_margin` pixels of the part on screen are drawn (BM_ScrollTenThousandFiles,
// BM_KeystrokeWithTenThousandFiles).
//
// An item's top is the sum of the heights and gaps before it. The spacer before the drawn items is
// as high as what it replaces, less one gap that its negative bottom margin takes back, so the
// element's own flex gap after it lands every item where the whole list would put it; the spacer
// after them likewise. A list that fits in its window gets no spacer at all: its children are its
// items, as if it were not windowed.
//
// The margin is wide because of how WebKit paints. It keeps painted tiles for thousands of pixels
// around the view, and any change of the list's layout within them (an item drawn or dropped, a
// spacer's new height) makes it paint all of them again. With an 800 px margin, every redraw
// repainted about 13 MB of tiles: a frame of 15 to 25 ms. From 4,000 px on, the changes fall
// beyond those tiles, and a redraw repaints next to nothing (BM_ScrollTenThousandFiles).
//
// A window once drawn stays as it is while the part on screen keeps `window_slack` pixels of what
// was drawn beyond each of its edges (or the drawn stretch reaches the list's end there): a wheel
// step that brings no change costs the page no layout at all. When the part comes nearer the
// edge, the window is drawn again for `window_margin` around it: a step of at least the margin
// less the slack, every second wheel step. A redraw at every step, or at every fourth, made no
// frame shorter.

#include <cstddef>
#include <optional>
#include <vector>

#include "web_view/node.hpp"

namespace web_view {

// Items this far above and below the part on screen are drawn too: beyond the tiles WebKit keeps
// painted around the view, and far enough that a fast scroll finds its rows already there while
// the page reports the new part.
inline constexpr double window_margin = 4000;
// What must stay drawn beyond the part on screen for a window to be kept as it is.
inline constexpr double window_slack = 3800;
// The part assumed on screen before the page has reported one: the top of a window's height.
inline constexpr VisiblePart unreported_part{0, 900};

// The stretch of a list that a window was drawn for, in pixels from the list's top: the part on
// screen and `window_margin` on either side.
struct DrawnStretch {
    double from = 0;
    double to = 0;
    bool operator==(const DrawnStretch&) const = default;
};

// The stretch to draw for the part on screen: the one drawn last while it still holds the part
// with the slack on both sides, else a new one around the part.
DrawnStretch stretch_for(const WindowedList& list, VisiblePart visible, const std::optional<DrawnStretch>& last);

struct ItemWindow {
    std::size_t first = 0;  // the drawn items are [first, last)
    std::size_t last = 0;
    double before = 0;      // the space the items before `first` take, their gaps included
    double after = 0;       // the same for the items from `last` on
};

// The items that reach into the stretch, at least one when there is any.
ItemWindow stretch_window(const WindowedList& list, DrawnStretch stretch);
// The items within `window_margin` of the visible part.
ItemWindow window_of(const WindowedList& list, VisiblePart visible);

// The children of a windowed node drawn for a stretch: the spacer before (key "window:before"),
// the drawn items, the spacer after (key "window:after"); a spacer only where it stands for at
// least one item.
std::vector<Node> stretch_children(const WindowedList& list, DrawnStretch stretch);
// The same for the part on screen, drawn anew.
std::vector<Node> windowed_children(const WindowedList& list, VisiblePart visible);

}  // namespace web_view
