#pragma once

// A controller on a fresh project database in a temporary folder, with helpers that add folders of
// copied MXF fixtures as jobs and run their scans.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "memory/mod.hpp"
#include "rollback/rollback_dialog_actions.hpp"
#include "support/controller_harness.hpp"
#include "support/gui_fixtures.hpp"
#include "support/project_memory_test.hpp"

namespace ovik::testing {

class DialogTest : public ProjectMemoryTest {
protected:
    // A folder of copies of the controller's fixtures (and, renamed, of the core's).
    std::filesystem::path folder_of(const std::string& name, const std::vector<FixtureCopy>& own,
                                    const std::vector<FixtureCopy>& core = {}) {
        const auto folder = temp / name;
        copy_fixtures(gui_fixtures_folder(), folder, own);
        if (!core.empty()) copy_fixtures(core_fixtures_folder(), folder, core);
        return folder;
    }
    // Adds the folder as a job, runs its scan and returns the job's number.
    JobId scan(const std::filesystem::path& folder) {
        add_source_folder(h.controller, {folder});
        const JobId id = h.state().jobs.back().id;
        h.run_jobs();
        return id;
    }
    // Changes the state under one write, as a small handler of the window does.
    template <class Edit>
    void edit(Edit&& change) {
        auto state = h.store.write();
        change(*state);
    }

    // Sets the prefix, adds the folder as a job (an offered rollback skipped), scans and processes it.
    void process_with(const std::filesystem::path& folder, const std::string& prefix) {
        edit([&](AppState& s) { s.settings.prefix = prefix; });
        add_source_folder(h.controller, {folder});
        if (h.state().rollback_dialog) skip_rollback(h.controller);
        h.run_jobs();
        on_process(h.controller);
        h.run_jobs();
    }
    // The folder's file names without its rollback history.
    static std::vector<std::string> media_names(const std::filesystem::path& folder) {
        auto all = file_names(folder);
        std::erase(all, "rollback.ovik");
        return all;
    }

    ControllerHarness h;
};

}  // namespace ovik::testing
