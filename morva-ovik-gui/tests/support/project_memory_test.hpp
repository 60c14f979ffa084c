#pragma once

// A test on a fresh project database in a temporary folder, with helpers that read and write its
// rows directly.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "memory/mod.hpp"
#include "support/controller_harness.hpp"

namespace ovik::testing {

// Makes every insert into and update of the table fail, while the database still opens and reads.
inline void refuse_writes_to(MemoryConnection& connection, const std::string& table) {
    for (const char* change : {"INSERT", "UPDATE"}) {
        const std::string sql = fmt::format(
            "CREATE TRIGGER refuse_{0}_{1} BEFORE {0} ON {1} BEGIN SELECT RAISE(ABORT, 'writes refused'); END;",
            change, table);
        ASSERT_TRUE(connection.execute_batch(sql).has_value()) << sql;
    }
}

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
