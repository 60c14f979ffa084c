#pragma once

// A test on a fresh project database in a temporary folder, with helpers that read and write its
// rows directly.

#include <gtest/gtest.h>

#include <filesystem>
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

// A project memory that cannot be opened: its file lies under a link that points at itself (CI runs
// as root, so no permission bit would stop the open). The link is made in `folder`.
inline EffectContext unopenable_memory(const std::filesystem::path& folder) {
    const auto loop = folder / "loop";
    std::filesystem::create_symlink(loop, loop);
    return EffectContext{.open_memory = [file = loop / "ovik.db"] {
        EnvScope env;
        env.set("OVIK_MEMORY_DB", file.string());
        return open_memory();
    }};
}

// A project memory of its own in `folder`, for a job run directly on the test's thread.
inline EffectContext memory_in(const std::filesystem::path& folder) {
    return EffectContext{.open_memory = [file = folder / "memory" / "ovik.db"] {
        EnvScope env;
        env.set("OVIK_MEMORY_DB", file.string());
        return open_memory();
    }};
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
    const EffectContext effects;  // the program's road to this project memory
};

}  // namespace ovik::testing
