#pragma once

// A test on a fresh project database in a temporary folder, with helpers that read and write its
// rows directly.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "memory/mod.hpp"
#include "support/controller_harness.hpp"

namespace ovik::testing {

class ProjectMemoryTest : public ::testing::Test {
protected:
    MemoryConnection memory() {
        auto connection = open_memory();
        if (!connection) throw std::runtime_error(connection.error().text());
        return std::move(*connection);
    }
    void store_row(const std::string& project, const ProjectSettings& row) {
        auto connection = memory();
        ASSERT_TRUE(save_project_settings(connection, project, row).has_value());
    }
    std::optional<ProjectSettings> stored_row(const std::string& project) {
        auto connection = memory();
        return load_project_settings(connection, project).value();
    }
    std::optional<std::string> last_project() {
        auto connection = memory();
        return get_last_project(connection).value();
    }

    ScratchFolder temp;
    MemoryDbScope db{temp.path()};
};

}  // namespace ovik::testing
