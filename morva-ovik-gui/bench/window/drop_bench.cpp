// Dropping a folder of 10,000 real OP-Atom files on the Jobs column of a fresh window, until the
// page has drawn the analysis (goal: under 1.5 s, the UI thread never busy for more than 100 ms at
// a stretch). The iteration time is that whole road; the counters say where it goes, in ms:
//   - `scan_ready`: from the drop until the scan's last event was applied (the job is Ready);
//   - `ui_events`: the UI thread applying the scan's events (progress and the finished scan);
//   - `ui_build`, `ui_diff`, `ui_send`: its renders (components with the analysis, diff, sending);
//   - `analysis`: one analysis of the finished job alone, as the column makes it once the scan is
//     in (names and target checks, from the grouping the scan job made), for scale;
//   - `longest_render`: the longest single render (components, diff and sending);
//   - `page_last`: the page's time from the last patch's arrival (the one that draws the analysis)
//     to the frame after it;
//   - `longest_busy`: the longest stretch the UI thread did not turn its loop, and `busy_over_100`
//     how many stretches were longer than 100 ms.
// The files are 3,334 clips (one picture and two sound files each, 10,002 files) made once from the
// controller's fixtures with their package name changed, so each clip is its own package.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "analysis/job_analysis.hpp"
#include "support/gui_fixtures.hpp"
#include "test_support/env_scope.hpp"
#include "test_support/scratch_folder.hpp"
#include "web_view_gtk/gtk_host.hpp"
#include "window/bench_window.hpp"

namespace ovik::bench {
namespace {

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The clip's package name sits once in each file, in UTF-16: replaced by one of the same length.
std::string utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += '\0';
        out += c;
    }
    return out;
}

class CardOfTenThousandFiles {
public:
    CardOfTenThousandFiles() {
        const std::string package = "SHOW_CAMA_230415_1010";
        const auto source = ovik::testing::gui_fixtures_folder();
        const std::pair<const char*, const char*> tracks[] = {
            {"V01", "SHOW_CAMA_230415_1010.V01.0B1C2D04.mxf"},
            {"A01", "SHOW_CAMA_230415_1010.A01.0B1C2D05.mxf"},
            {"A02", "SHOW_CAMA_230415_1010.A02.0B1C2D06.mxf"},
        };
        for (std::size_t clip = 0; clip < 3334; ++clip) {
            const std::string name = fmt::format("SHOW_{:04}_230415_1010", clip);
            for (std::size_t t = 0; t < 3; ++t) {
                std::string bytes = read_bytes(source / tracks[t].second);
                const auto at = bytes.find(utf16(package));
                if (at == std::string::npos) throw std::runtime_error("the fixture's package name moved");
                bytes.replace(at, package.size() * 2, utf16(name));
                std::ofstream(folder() / fmt::format("{}.{}.{:08X}.mxf", name, tracks[t].first, clip * 3 + t),
                              std::ios::binary)
                    << bytes;
            }
        }
    }
    std::filesystem::path folder() const { return scratch_ / "MXF"; }

private:
    ovik::testing::ScratchFolder scratch_;
    bool made_ = std::filesystem::create_directories(scratch_ / "MXF");
};

void BM_DropTenThousandFiles(benchmark::State& state) {
    static const CardOfTenThousandFiles card;
    ovik::testing::ScratchFolder memory_folder;
    ovik::testing::EnvScope env;
    double scan_ready = 0, events = 0, build = 0, diff = 0, send = 0, analysis = 0, page = 0, longest = 0, over = 0;
    double longest_render = 0;
    for (auto _ : state) {
        state.PauseTiming();
        env.set("OVIK_MEMORY_DB", (memory_folder.path() / fmt::format("ovik-{}.db", state.iterations())).string());
        BenchWindow w;
        gchar* uri = g_filename_to_uri(card.folder().c_str(), nullptr, nullptr);
        const std::string uri_list = std::string(uri) + "\r\n";
        g_free(uri);
        GtkSelectionData* data = nullptr;
        {
            // What GTK hands the view when a file manager drops the folder: a text/uri-list.
            GtkClipboard* clipboard = gtk_clipboard_get(gdk_atom_intern_static_string("OVIK_DROP_BENCH"));
            static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
            gtk_clipboard_set_with_data(
                clipboard, targets, 1,
                [](GtkClipboard*, GtkSelectionData* d, guint, gpointer list) {
                    const auto* text = static_cast<const std::string*>(list);
                    gtk_selection_data_set(d, gdk_atom_intern_static_string("text/uri-list"), 8,
                                           reinterpret_cast<const guchar*>(text->data()), static_cast<gint>(text->size()));
                },
                nullptr, const_cast<std::string*>(&uri_list));
            data = gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string("text/uri-list"));
            w.host().take_drag_data(data);
            gtk_selection_data_free(data);
            gtk_clipboard_clear(clipboard);
        }
        const auto events_before = w.event_time();
        const auto costs_before = w.render_costs();
        std::optional<Clock::time_point> ready_at;
        w.runtime().store().subscribe([&] {
            if (!ready_at && !w.state().jobs.empty() && status_is<job_status::Ready>(w.state().jobs[0].status)) {
                ready_at = Clock::now();
            }
        });
        state.ResumeTiming();

        const auto start_clock = Clock::now();
        std::optional<BusyWatch> watch(std::in_place);
        const double start = std::stod(w.run(
            "const at = performance.now();"
            "document.querySelector('.dropzone').dispatchEvent(new Event('drop', {bubbles: true, cancelable: true}));"
            "return String(at);"));
        w.spin_until([&] { return ready_at.has_value(); });
        w.settle();
        const auto batches = w.take_batches();
        const double drawn = batches.empty() ? start : batches.back().laid_out;
        state.SetIterationTime((drawn - start) / 1000.0);

        state.PauseTiming();
        longest = std::max(longest, ms(watch->longest()));
        over += static_cast<double>(watch->long_stretches());
        watch.reset();
        scan_ready += ms(*ready_at - start_clock);
        events += ms(w.event_time() - events_before);
        const auto& costs = w.render_costs();
        build += ms(costs.build - costs_before.build);
        diff += ms(costs.diff - costs_before.diff);
        send += ms(costs.apply - costs_before.apply);
        if (!batches.empty()) page += batches.back().to_frame();
        const auto& job = w.state().jobs.at(0);
        const auto analysis_start = Clock::now();
        benchmark::DoNotOptimize(selected_job_analysis(w.state()));
        analysis += ms(Clock::now() - analysis_start);
        longest_render = std::max(longest_render, ms(costs.longest));
        if (job.scan->files.size() != 10002) state.SkipWithError("the scan did not find every file");
        state.ResumeTiming();
    }
    using benchmark::Counter;
    for (auto [name, value] : {std::pair{"scan_ready", scan_ready}, {"ui_events", events}, {"ui_build", build},
                               {"ui_diff", diff}, {"ui_send", send}, {"analysis", analysis}, {"page_last", page},
                               {"busy_over_100", over}}) {
        state.counters[name] = Counter(value, Counter::kAvgIterations);
    }
    state.counters["longest_busy"] = longest;
    state.counters["longest_render"] = longest_render;
}
BENCHMARK(BM_DropTenThousandFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace ovik::bench
