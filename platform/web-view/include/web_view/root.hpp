#pragma once

// The root of a rendered interface. The component is a function of the program's state that
// returns the top-level nodes; the root renders it whole, diffs it against the last render and
// sends the operations to its surface. A write of the state asks for a render (request_render);
// the host runs at most one render per turn of its loop, however many writes came before it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "web_view/diff.hpp"
#include "web_view/dispatch.hpp"
#include "web_view/node.hpp"
#include "web_view/surface.hpp"

namespace web_view {

// What the renders so far cost the host's thread, for benchmarks that look for where the time of
// a long stretch goes: building the tree (the component), the diff, and handing the operations to
// the surface (for the WebKit host: encoding them and sending them to the page).
struct RenderCosts {
    std::size_t renders = 0;
    std::chrono::nanoseconds build{};
    std::chrono::nanoseconds diff{};
    std::chrono::nanoseconds apply{};
    std::chrono::nanoseconds longest{};  // the longest single render, all three parts
};

class Root {
public:
    using Component = std::function<std::vector<Node>()>;
    // Asks the host to call render() once on a later turn of its loop.
    using Scheduler = std::function<void()>;

    Root(Component component, Surface& surface, Scheduler scheduler);
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    // Many requests before the render make one render.
    void request_render();
    bool render_requested() const { return requested_; }
    // Renders now, whether or not a render was requested.
    void render();
    // Delivers an event reported for a node of the last render (see dispatch.hpp); a render it
    // causes is requested, not run inside the handlers. A scroll event is the root's own: the part
    // of a windowed node on screen, kept for the node's life with the stretch last drawn for it;
    // a new part asks for a render, which draws the window again only when the part nears the
    // edge of that stretch (windowed_list.hpp). The root takes every scroll report and calls no
    // handler for it.
    Dispatched deliver(NodeId target, UiEvent event);

    // The surface lost its document (a page that had to be loaded again): the next render creates
    // everything anew. Node ids keep counting, so no old id is ever reused.
    void forget_document();

    const std::vector<Node>& tree() const { return tree_; }
    const RenderCosts& costs() const { return costs_; }

private:
    Component component_;
    Surface& surface_;
    Scheduler scheduler_;
    IdSource ids_;
    ReportedValues reported_;
    WindowStates windows_;
    std::vector<Node> tree_;
    bool requested_ = false;
    RenderCosts costs_;
};

}  // namespace web_view
