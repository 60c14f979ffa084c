#pragma once

// A fixture for the project memory whose database lives in a temporary folder of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "memory/open_memory.hpp"
#include "memory/sqlite.hpp"
#include "test_support/env_scope.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik::memory_test {

// Points OVIK_MEMORY_DB at a file in a temporary folder; APPDATA is cleared so no legacy move runs.
class MemoryTest : public ::testing::Test {
protected:
    MemoryTest() {
        env_.set("OVIK_MEMORY_DB", db_path().string());
        env_.unset("APPDATA");
    }
    std::filesystem::path db_path() const { return temp_.path() / "ovik.db"; }

    // A connection through open_memory; fails the test when it cannot be opened.
    MemoryConnection open() {
        auto db = open_memory();
        if (!db) {
            ADD_FAILURE() << "open_memory failed: " << db.error().text();
            return raw();
        }
        return std::move(*db);
    }

    // A plain connection to the file, without schema or busy timeout, for arranging odd rows.
    MemoryConnection raw() {
        auto db = sqlite::Database::open(db_path());
        if (!db) {
            ADD_FAILURE() << db.error().text();
            std::abort();
        }
        return std::move(*db);
    }

    void sql(std::string_view batch) {
        auto db = raw();
        auto done = db.execute_batch(batch);
        ASSERT_TRUE(done) << done.error().text();
    }

    // The first column of the first row of a query, as text (NULL gives none); fails the test on
    // any other outcome.
    std::optional<std::string> query_text(std::string_view query) {
        auto db = raw();
        auto statement = sqlite::Statement::prepare(db, query);
        if (!statement) {
            ADD_FAILURE() << statement.error().text();
            return std::nullopt;
        }
        auto row = statement->step();
        if (!row || !*row) {
            ADD_FAILURE() << "no row for: " << query;
            return std::nullopt;
        }
        auto text = statement->column_optional_text(0);
        if (!text) {
            ADD_FAILURE() << text.error().text();
            return std::nullopt;
        }
        return *text;
    }

    testing::EnvScope env_;
    testing::ScratchFolder temp_;
};

}  // namespace ovik::memory_test
