/*
 * Works out which items of a long list need real nodes and stands spacers in for the rest, so the
 * scroll height stays that of the full list. The visible part is widened by a margin into a
 * stretch, the stretch becomes a range of item indexes with the heights left out on either side,
 * and that range becomes the children. A caller that keeps its last stretch can reuse it while
 * scrolling stays well inside it.
 */
#include "web_view/windowed_list.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace web_view {

namespace {

DrawnStretch around(VisiblePart visible) {
    return {visible.top - window_margin, visible.top + visible.height + window_margin};
}

double list_height(const WindowedList& list) {
    double height = 0;
    for (std::size_t i = 0; i < list.count; ++i) height += list.height(i) + (i > 0 ? list.gap : 0);
    return height;
}

}  // namespace

// Keeps the last stretch while at least window_slack remains undrawn-free on both sides, so small
// scrolls give the same children. A side that already reaches the end of the list needs no slack,
// as there is nothing more to draw there.
DrawnStretch stretch_for(const WindowedList& list, VisiblePart visible, const std::optional<DrawnStretch>& last) {
    if (!last) return around(visible);
    const bool holds_above = last->from <= 0 || visible.top - last->from >= window_slack;
    const bool holds_below =
        last->to - (visible.top + visible.height) >= window_slack || last->to >= list_height(list);
    return holds_above && holds_below ? *last : around(visible);
}

ItemWindow window_of(const WindowedList& list, VisiblePart visible) { return stretch_window(list, around(visible)); }

// With three items of height 10, a gap of 2 and a stretch from 15 to 30, item 0 ends at 10 and is
// skipped, item 1 ends at 22 and becomes first with before = 12, and item 2 starts at 24 and is
// drawn too, giving last = 3 and after = 0.
ItemWindow stretch_window(const WindowedList& list, DrawnStretch stretch) {
    ItemWindow window;
    if (list.count == 0) return window;
    const double from = stretch.from;
    const double to = stretch.to;
    double top = 0;  // of item i
    std::size_t i = 0;
    // Items wholly above the window, but never the last one: one item is always drawn.
    for (; i + 1 < list.count; ++i) {
        const double bottom = top + list.height(i);
        if (bottom > from) break;
        top = bottom + list.gap;
    }
    window.first = i;
    window.before = top;
    // Steps past the first item unconditionally, so it is drawn even when the stretch ends above
    // it.
    for (++i, top += list.height(window.first) + list.gap; i < list.count && top < to; ++i) {
        top += list.height(i) + list.gap;
    }
    // One past the last drawn item. Each item left over adds its height and one gap, the gap above
    // it.
    window.last = i;
    for (; i < list.count; ++i) window.after += list.height(i) + list.gap;
    return window;
}

namespace {

// The negative margin gives back the gap that the element's flex layout puts beside the spacer.
Node spacer(const char* key, double height, double gap, const char* margin_side) {
    std::string style = fmt::format("height: {}px;", height);
    if (gap > 0) style += fmt::format(" margin-{}: -{}px;", margin_side, gap);
    return element("div").with_key(key).attr("aria-hidden", "true").attr("style", std::move(style));
}

}  // namespace

std::vector<Node> windowed_children(const WindowedList& list, VisiblePart visible) {
    return stretch_children(list, around(visible));
}

std::vector<Node> stretch_children(const WindowedList& list, DrawnStretch stretch) {
    const ItemWindow window = stretch_window(list, stretch);
    std::vector<Node> children;
    // Room for the drawn items and up to two spacers.
    children.reserve(window.last - window.first + 2);
    if (window.first > 0) children.push_back(spacer("window:before", window.before, list.gap, "bottom"));
    for (std::size_t i = window.first; i < window.last; ++i) children.push_back(list.make(i));
    if (window.last < list.count) children.push_back(spacer("window:after", window.after, list.gap, "top"));
    return children;
}

}  // namespace web_view
