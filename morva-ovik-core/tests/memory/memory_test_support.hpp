#pragma once

// Test helpers for the project memory: environment variables set for one test, a temporary
// folder, and a fixture whose database lives in that folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "memory/open_memory.hpp"
#include "memory/sqlite.hpp"

namespace ovik::memory_test {

// Sets or clears environment variables and restores the old values when dropped.
class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    void unset(const std::string& name) { set(name, std::nullopt); }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// A fresh folder under the system's temporary folder, removed with everything in it when dropped.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovik-memory-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        if (made == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
        path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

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

    EnvGuard env_;
    TempFolder temp_;
};

}  // namespace ovik::memory_test
