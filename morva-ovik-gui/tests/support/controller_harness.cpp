#include "support/controller_harness.hpp"

#include "analysis/job_analysis.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ovik::testing {

std::filesystem::path fixtures_folder() {
    return std::filesystem::path(OVIK_SOURCE_DIR) / "morva-ovik-core" / "tests" / "fixtures" / "mxf";
}

std::vector<std::filesystem::path> copy_fixtures(const std::filesystem::path& folder,
                                                 const std::vector<std::string>& names) {
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> copies;
    for (const auto& name : names) {
        const auto source = fixtures_folder() / name;
        if (!std::filesystem::is_regular_file(source)) {
            throw std::runtime_error("MXF fixture missing: " + source.string());
        }
        std::filesystem::copy_file(source, folder / name);
        copies.push_back(folder / name);
    }
    return copies;
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> file_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (entry.is_regular_file() && !name.starts_with('.')) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
std::pair<JobSender, JobReceiver> make_channel() { return event_channel::channel<JobEvent>(); }
}  // namespace

ControllerHarness::ControllerHarness(AppState initial)
    : ControllerHarness(std::move(initial), make_channel()) {}

ControllerHarness::ControllerHarness(AppState initial, std::pair<JobSender, JobReceiver> channel)
    : store(std::move(initial)),
      receiver(std::move(channel.second)),
      controller{store, std::move(channel.first), runner} {}

void ControllerHarness::run_jobs() {
    runner.run_all();
    apply_events();
}

void ControllerHarness::apply_events() { drain_job_events(store, receiver, controller.effects); }

const SourceJob& ControllerHarness::job(JobId id) const {
    const auto* found = find_job(store.read(), id);
    if (found == nullptr) throw std::runtime_error("no job " + std::to_string(id));
    return *found;
}

std::string proposed_name(const AppState& state, const std::string& old_name) {
    const auto analysis = selected_job_analysis(state);
    if (!analysis) return {};
    for (const auto& group : analysis->groups) {
        for (const auto& row : group.rows) {
            if (row.old_name == old_name) return row.new_name;
        }
    }
    return {};
}

}  // namespace ovik::testing
