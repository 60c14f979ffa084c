// A first render of 10,000 keyed rows applied in a real WebKit page under a private Xvfb (goal:
// under 500 ms from the render to the page having applied it), and one changed text among them.
// Built with the other benchmarks, never run by the tests.

#include <benchmark/benchmark.h>

#include <chrono>

#include "support/page_harness.hpp"
#include "web_view/diff.hpp"
#include "web_view_gtk/page_protocol.hpp"

namespace web_view_gtk {
namespace {

using namespace web_view;
using Clock = std::chrono::steady_clock;

std::vector<Node> rows(int count, int changed) {
    std::vector<Node> out;
    for (int i = 0; i < count; ++i) {
        const std::string k = std::to_string(i);
        out.push_back(element("div")
                          .cls("rename-row")
                          .with_key(k)
                          .on(EventType::Click, [](const UiEvent&) {})
                          .add(element("span").cls("old-name").add_text("A001C00" + k + "_V01.mxf"))
                          .add(element("span").cls("arrow").add_text("->"))
                          .add(element("span").cls("new-name").add_text(i == changed ? "changed" : "Show_" + k + "_V01.mxf")));
    }
    return out;
}

// The plainest list: <li key>text</li>.
std::vector<Node> plain_rows(int count) {
    std::vector<Node> out;
    for (int i = 0; i < count; ++i) out.push_back(element("li").with_key(std::to_string(i)).add_text("row " + std::to_string(i)));
    return out;
}

// From the render to the page having applied and laid out the rows: plain rows (argument 0) or
// rows of a name, an arrow and a new name with classes and a click handler (argument 1).
void BM_PageFirstRenderOf10000Rows(benchmark::State& state) {
    const bool rich = state.range(0) == 1;
    for (auto _ : state) {
        bool shown = false;
        testing::PageHarness page([&] {
            // A line of text is there first, as the header is in the program: the page's process
            // has loaded its fonts before the list comes.
            std::vector<Node> out{element("p").add_text("Morva | Ovik")};
            if (shown) out.push_back(rich ? element("div").add(rows(10000, -1)) : element("ul").add(plain_rows(10000)));
            return out;
        });
        page.run("return String(document.body.scrollHeight);");
        shown = true;
        const auto start = Clock::now();
        page.rerender();
        // The page has laid the rows out once a script can measure them.
        page.run("return String(document.body.scrollHeight);");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_PageFirstRenderOf10000Rows)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The page's own share, on its own clock: parsing and applying the operations (our script), then
// WebKit laying the rows out; the counters give the two parts, and how much of applying is only
// parsing the JSON text (measured apart, on a copy). Argument 1 gives the rows
// "content-visibility: auto" (a style sheet's lever, not ours): WebKit then lays out only the rows
// on screen.
void BM_PageApplyAndLayoutOf10000Rows(benchmark::State& state) {
    const bool skip_offscreen = state.range(0) == 1;
    std::vector<Node> tree = {element("div").add(rows(10000, -1))};
    IdSource ids{1000};  // clear of the ids of the line already on the page
    const std::string ops = encode_operations(diff_children(mount_id, {}, tree, ids));
    double apply_ms = 0, layout_ms = 0, parse_ms = 0;
    for (auto _ : state) {
        testing::PageHarness page([] { return std::vector<Node>{element("p").add_text("Morva | Ovik")}; });
        if (skip_offscreen) {
            page.run("const s = document.createElement('style');"
                     "s.textContent = '.rename-row { content-visibility: auto; contain-intrinsic-size: auto 18px; }';"
                     "document.head.appendChild(s); return '';");
        }
        page.run("return String(document.body.scrollHeight);");
        parse_ms += std::stod(page.run("const t0 = performance.now(); JSON.parse(arg); return String(performance.now() - t0);", ops));
        const std::string times = page.run(
            "const t0 = performance.now(); window.ovikView.apply(arg); const t1 = performance.now();"
            "void document.body.scrollHeight; return (t1 - t0) + ' ' + (performance.now() - t1);",
            ops);
        const auto space = times.find(' ');
        const double apply = std::stod(times.substr(0, space)), layout = std::stod(times.substr(space + 1));
        apply_ms += apply;
        layout_ms += layout;
        state.SetIterationTime((apply + layout) / 1000.0);
    }
    state.counters["apply_ms"] = benchmark::Counter(apply_ms, benchmark::Counter::kAvgIterations);
    state.counters["layout_ms"] = benchmark::Counter(layout_ms, benchmark::Counter::kAvgIterations);
    state.counters["parse_ms"] = benchmark::Counter(parse_ms, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PageApplyAndLayoutOf10000Rows)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PageOneChangedTextAmong10000Rows(benchmark::State& state) {
    int changed = -1;
    testing::PageHarness page([&] { return std::vector<Node>{element("div").add(rows(10000, changed))}; });
    for (auto _ : state) {
        changed = changed == 1 ? 2 : 1;
        const auto start = Clock::now();
        page.rerender();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_PageOneChangedTextAmong10000Rows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace web_view_gtk
