// The window with jobs of 10,000 files, in real WebKit: a keystroke in Prefix or Pattern until the
// new names are drawn, selecting a large job and switching between two, scrolling the Analysis
// column, and the web process's peak memory. Every figure is in milliseconds:
//   - the iteration time is the page's own time, from the first patch's arrival to the frame after
//     the last one (PageBatch), the figure the goals name (a keystroke under 50 ms, selecting under
//     200 ms, switching under 100 ms, no scroll frame over 16 ms);
//   - `end_to_end` is from the page's event (the input, the click, the scroll) to that frame: what
//     the user waits, the UI thread's share included;
//   - `ui_render` is the UI thread's renders (the analysis, the components, the diff, sending).
// The jobs are records of four-track clips whose sources exist, empty, in real folders, so a ready
// job's analysis looks at real targets.

#include <benchmark/benchmark.h>

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "test_support/scratch_folder.hpp"
#include "window/bench_window.hpp"

namespace ovik::bench {
namespace {

constexpr std::size_t kClips = 2500;  // 10,000 files

// Two large ready jobs (0 and 1, of different clips) and a small one (2), the first selected, in the
// variables mode.
class LargeJobs {
public:
    LargeJobs() {
        AppState state;
        state.jobs = {ready_job(0, scratch_ / "A001", kClips), ready_job(1, scratch_ / "A002", kClips, kClips),
                      ready_job(2, scratch_ / "B001", 1)};
        state.selected_job = 0;
        state.next_job_id = 3;
        state.settings.mode = NamingMode::Variables;
        state.settings.prefix = "SHOW";
        window_ = std::make_unique<BenchWindow>(std::move(state));
    }
    BenchWindow& window() { return *window_; }

private:
    ovik::testing::ScratchFolder scratch_;
    std::unique_ptr<BenchWindow> window_;
};

// What one step cost, from the page's event at `start` (page clock) to the frame after the last
// patch it caused.
struct Step {
    double page = 0;           // the first patch's arrival to the frame after the last
    double end_to_end = 0;
    double longest_frame = 0;  // the longest of one batch's arrival to its frame
};

Step step_of(double start, const std::vector<PageBatch>& batches) {
    Step step;
    for (const auto& b : batches) step.longest_frame = std::max(step.longest_frame, b.to_frame());
    if (!batches.empty()) {
        step.page = batches.back().laid_out - batches.front().arrived;
        step.end_to_end = batches.back().laid_out - start;
    }
    return step;
}

// Adds the step to the counters and sets the iteration's time to the page's time.
class Steps {
public:
    void add(benchmark::State& state, const Step& step, Clock::duration ui) {
        state.SetIterationTime(step.page / 1000.0);
        end_to_end_ += step.end_to_end;
        longest_frame_ = std::max(longest_frame_, step.longest_frame);
        ui_ms_ += ms(ui);
    }
    void report(benchmark::State& state) const {
        using benchmark::Counter;
        state.counters["end_to_end"] = Counter(end_to_end_, Counter::kAvgIterations);
        state.counters["ui_render"] = Counter(ui_ms_, Counter::kAvgIterations);
        state.counters["longest_frame"] = longest_frame_;
    }

private:
    double end_to_end_ = 0, longest_frame_ = 0, ui_ms_ = 0;
};

Clock::duration render_time(BenchWindow& w) {
    const auto& c = w.render_costs();
    return c.build + c.diff + c.apply;
}

// Types into the settings bar's text field captioned `caption`: its whole new text, then the input
// event; the page's time of the event.
double type_into(BenchWindow& w, const std::string& caption, const std::string& text) {
    const std::string script = R"(
      const [caption, text] = JSON.parse(arg);
      const label = [...document.querySelectorAll('.settings-bar label')]
        .find(l => l.firstChild && l.firstChild.textContent === caption);
      const field = label.querySelector('input[type=text]');
      field.focus();
      field.value = text;
      const at = performance.now();
      field.dispatchEvent(new Event('input', {bubbles: true}));
      return String(at);)";
    return std::stod(w.run(script, "[\"" + caption + "\",\"" + text + "\"]"));
}

// A keystroke in Prefix (argument 0) or Pattern (1): a letter added, then taken away again, each
// one step, until the page shows the new names.
void BM_KeystrokeWithTenThousandFiles(benchmark::State& state) {
    LargeJobs jobs;
    auto& w = jobs.window();
    const bool pattern = state.range(0) == 1;
    const std::string caption = pattern ? "Pattern" : "Prefix";
    const std::string base = pattern ? w.state().settings.pattern : w.state().settings.prefix;
    Steps steps;
    bool added = false;
    for (auto _ : state) {
        added = !added;
        const std::string text = added ? base + "x" : base;
        const auto ui_before = render_time(w);
        const double start = type_into(w, caption, text);
        w.spin_until([&] { return (pattern ? w.state().settings.pattern : w.state().settings.prefix) == text; });
        w.settle();
        steps.add(state, step_of(start, w.take_batches()), render_time(w) - ui_before);
    }
    steps.report(state);
}
BENCHMARK(BM_KeystrokeWithTenThousandFiles)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Clicks the card of the job in the Jobs column; the page's time of the click.
double click_job(BenchWindow& w, JobId id) {
    return std::stod(w.run("const card = [...document.querySelectorAll('.job-card.selectable')]"
                           "  .find(c => c.querySelector('.job-sub').textContent.startsWith(arg));"
                           "const at = performance.now(); card.click(); return String(at);",
                           fmt::format("JOB:{:03}", id)));
}

void select_and_settle(BenchWindow& w, JobId id) {
    click_job(w, id);
    w.spin_until([&] { return w.state().selected_job == id; });
    w.settle();
    w.take_batches();
}

// Selecting a job of 10,000 files from a small one: the first render of its analysis.
void BM_SelectJobOfTenThousandFiles(benchmark::State& state) {
    LargeJobs jobs;
    auto& w = jobs.window();
    Steps steps;
    for (auto _ : state) {
        state.PauseTiming();
        select_and_settle(w, 2);
        state.ResumeTiming();
        const auto ui_before = render_time(w);
        const double start = click_job(w, 0);
        w.spin_until([&] { return w.state().selected_job == 0; });
        w.settle();
        steps.add(state, step_of(start, w.take_batches()), render_time(w) - ui_before);
    }
    steps.report(state);
    state.counters["web_process_peak_MiB"] = static_cast<double>(w.web_process_peak_bytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SelectJobOfTenThousandFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Switching back and forth between two jobs of 10,000 files.
void BM_SwitchBetweenJobsOfTenThousandFiles(benchmark::State& state) {
    LargeJobs jobs;
    auto& w = jobs.window();
    Steps steps;
    JobId next = 1;
    for (auto _ : state) {
        const auto ui_before = render_time(w);
        const double start = click_job(w, next);
        w.spin_until([&] { return w.state().selected_job == next; });
        w.settle();
        steps.add(state, step_of(start, w.take_batches()), render_time(w) - ui_before);
        next = 1 - next;
    }
    steps.report(state);
}
BENCHMARK(BM_SwitchBetweenJobsOfTenThousandFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Scrolling the Analysis column of a job of 10,000 files by 120 pixels a step (a wheel notch),
// 40 steps down from where the last iteration left it, each step waiting for what it brings. The
// page draws no frame while its thread is busy, so the iteration time is the longest stretch the
// page's thread was busy in those steps (a timer chain in the page notes the gaps between its
// turns), and `busy_over_16` counts the stretches of more than 16 ms. `scroll_frame` is the longest
// from a scroll to the frame after it, `end_to_end` the mean from a scroll to the frame after the
// last patch it brought (the rows in place).
void BM_ScrollTenThousandFiles(benchmark::State& state) {
    LargeJobs jobs;
    auto& w = jobs.window();
    w.run("const watch = { last: performance.now(), gaps: [] }; window.ovikBusy = watch;"
          "const tick = () => { const now = performance.now(); watch.gaps.push(now - watch.last);"
          "  watch.last = now; setTimeout(tick, 0); };"
          "tick(); return '';");
    double longest = 0, over = 0, scroll_frame = 0, end_to_end = 0, steps_done = 0;
    for (auto _ : state) {
        w.run("window.ovikBusy.gaps.length = 0; return '';");
        for (int i = 0; i < 40; ++i) {
            const std::string times = w.run(
                "const body = document.querySelectorAll('.column-body')[1];"
                "const at = performance.now(); body.scrollTop += 120;"
                "return new Promise(done => requestAnimationFrame(() => {"
                "  void document.body.offsetHeight; done(at + ' ' + performance.now()); }));");
            const double start = std::stod(times.substr(0, times.find(' ')));
            const double scrolled = std::stod(times.substr(times.find(' ') + 1));
            w.settle();
            const auto batches = w.take_batches();
            scroll_frame = std::max(scroll_frame, scrolled - start);
            end_to_end += batches.empty() ? scrolled - start : step_of(start, batches).end_to_end;
            ++steps_done;
        }
        const auto gaps = nlohmann::json::parse(w.run("return JSON.stringify(window.ovikBusy.gaps.splice(0));"));
        double iteration_longest = 0;
        for (const auto& gap : gaps) {
            iteration_longest = std::max(iteration_longest, gap.get<double>());
            if (gap.get<double>() > 16) ++over;
        }
        longest = std::max(longest, iteration_longest);
        state.SetIterationTime(iteration_longest / 1000.0);
    }
    state.counters["busy_over_16"] = benchmark::Counter(over, benchmark::Counter::kAvgIterations);
    state.counters["longest_busy"] = longest;
    state.counters["scroll_frame"] = scroll_frame;
    state.counters["end_to_end"] = end_to_end / std::max(1.0, steps_done);
}
BENCHMARK(BM_ScrollTenThousandFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The web process's peak memory after a fresh window showed a job of 10,000 files, was scrolled
// to its end and back, and switched to a second one: the iteration's counter, in MiB.
void BM_WebProcessPeakMemory(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state) {
        LargeJobs jobs;
        auto& w = jobs.window();
        for (const char* to : {"body.scrollHeight", "0"}) {
            w.run(std::string("const body = document.querySelectorAll('.column-body')[1]; body.scrollTop = ") + to +
                  "; return '';");
            w.settle();
        }
        select_and_settle(w, 1);
        peak = std::max(peak, static_cast<double>(w.web_process_peak_bytes()) / (1024.0 * 1024.0));
        state.SetIterationTime(1);
    }
    state.counters["web_process_peak_MiB"] = peak;
}
BENCHMARK(BM_WebProcessPeakMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace ovik::bench
