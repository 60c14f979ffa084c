// The diff on a long list: 10,000 keyed rows of which one text changed (goal: under 2 ms, one
// operation), and a first render of such a list from nothing.

#include <benchmark/benchmark.h>

#include "web_view/diff.hpp"

namespace web_view {
namespace {

// `memo`: each row is marked with its version (the changed row has a new one), as a list built
// from a memoized analysis marks its rows.
std::vector<Node> rows(int count, int changed, bool memo = false) {
    std::vector<Node> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string k = std::to_string(i);
        out.push_back(element("div")
                          .cls("rename-row")
                          .with_key(k)
                          .memo(memo ? (i == changed ? 2u : 1u) : 0u)
                          .on(EventType::Click, [](const UiEvent&) {})
                          .add(element("span").cls("old-name").add_text("A001C00" + k + "_V01.mxf"))
                          .add(element("span").cls("arrow").add_text("->"))
                          .add(element("span").cls("new-name").add_text(i == changed ? "changed" : "Show_" + k + "_V01.mxf")));
    }
    return out;
}

void BM_DiffOneChangedTextAmong10000Rows(benchmark::State& state) {
    IdSource ids;
    std::vector<Node> a = {element("div").add(rows(10000, -1))};
    std::vector<Node> b = {element("div").add(rows(10000, 5000))};
    (void)diff_children(mount_id, {}, a, ids);
    std::size_t ops = 0;
    bool forward = true;
    for (auto _ : state) {
        // Back and forth between the two trees: each diff gives the other tree its ids.
        auto result = forward ? diff_children(mount_id, a, b, ids) : diff_children(mount_id, b, a, ids);
        ops = result.size();
        benchmark::DoNotOptimize(result);
        forward = !forward;
    }
    state.counters["operations"] = static_cast<double>(ops);
}
BENCHMARK(BM_DiffOneChangedTextAmong10000Rows)->Unit(benchmark::kMicrosecond);

// The plainest list: <li key>text</li>.
void BM_DiffOneChangedTextAmong10000PlainRows(benchmark::State& state) {
    auto plain = [](int changed) {
        std::vector<Node> out;
        for (int i = 0; i < 10000; ++i) {
            out.push_back(element("li").with_key(std::to_string(i)).add_text(i == changed ? "changed" : "row " + std::to_string(i)));
        }
        return std::vector<Node>{element("ul").add(std::move(out))};
    };
    IdSource ids;
    std::vector<Node> a = plain(-1);
    std::vector<Node> b = plain(5000);
    (void)diff_children(mount_id, {}, a, ids);
    bool forward = true;
    for (auto _ : state) {
        auto result = forward ? diff_children(mount_id, a, b, ids) : diff_children(mount_id, b, a, ids);
        benchmark::DoNotOptimize(result);
        forward = !forward;
    }
}
BENCHMARK(BM_DiffOneChangedTextAmong10000PlainRows)->Unit(benchmark::kMicrosecond);

// The root's way: the old tree is given up, so rows whose memo key is unchanged are kept without
// being walked. A fresh tree is built for every render, as a component does.
void BM_DiffOneChangedTextAmong10000MemoRows(benchmark::State& state) {
    const std::vector<Node> versions[2] = {{element("div").add(rows(10000, 5000, true))},
                                           {element("div").add(rows(10000, -1, true))}};
    IdSource ids;
    std::vector<Node> old = versions[1];
    (void)diff_children(mount_id, {}, old, ids);
    std::size_t ops = 0, turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Node> fresh = versions[turn++ % 2];
        state.ResumeTiming();
        auto result = diff_children(mount_id, std::move(old), fresh, ids);
        ops = result.size();
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        old = std::move(fresh);
        state.ResumeTiming();
    }
    state.counters["operations"] = static_cast<double>(ops);
}
BENCHMARK(BM_DiffOneChangedTextAmong10000MemoRows)->Unit(benchmark::kMicrosecond);

void BM_FirstRenderOf10000Rows(benchmark::State& state) {
    const std::vector<Node> tree = {element("div").add(rows(10000, -1))};
    std::size_t ops = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Node> fresh = tree;
        IdSource ids;
        state.ResumeTiming();
        auto result = diff_children(mount_id, {}, fresh, ids);
        ops = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["operations"] = static_cast<double>(ops);
}
BENCHMARK(BM_FirstRenderOf10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace web_view
