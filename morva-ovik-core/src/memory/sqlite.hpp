#pragma once

// A thin owner of SQLite's C API: a connection and its prepared statements. Every failure comes
// back as a Database CoreError carrying SQLite's own message.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core_error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace ovik::sqlite {

// One open database connection, closed when dropped. Used only by the thread that opened it.
class Database {
public:
    // Opens (or creates) the file with read-write, create, URI and no-mutex flags. The path must be
    // valid UTF-8 without a NUL character.
    static CoreResult<Database> open(const std::filesystem::path& path);

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // How long a statement waits for a lock held by another connection before it fails.
    CoreResult<void> set_busy_timeout(int milliseconds);

    // Runs every statement of a batch in turn; the first failure stops it.
    CoreResult<void> execute_batch(std::string_view sql);

    // The rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;

    // The library's message for the connection's last failure.
    DatabaseError last_error() const;

    sqlite3* handle() const noexcept { return db_; }

private:
    explicit Database(sqlite3* db) noexcept : db_(db) {}
    sqlite3* db_ = nullptr;
};

// One prepared statement, finalized when dropped. Placeholders are numbered from 1.
class Statement {
public:
    static CoreResult<Statement> prepare(Database& db, std::string_view sql);

    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    CoreResult<void> bind_text(int index, std::string_view text);
    CoreResult<void> bind_int(int index, std::int64_t value);
    CoreResult<void> bind_bool(int index, bool value) { return bind_int(index, value ? 1 : 0); }
    CoreResult<void> bind_null(int index);
    CoreResult<void> bind_optional_text(int index, const std::optional<std::string>& text);

    // Runs the statement to its next row: true when a row is there, false when it is done.
    CoreResult<bool> step();

    // Runs a statement that returns no rows to its end.
    CoreResult<void> run();

    // Makes the statement ready to run again, with new values bound.
    void reset();

    // A column of the current row. Each fails when the stored value has another type, and text
    // fails when it is not UTF-8; no value is converted.
    CoreResult<std::string> column_text(int column) const;
    CoreResult<std::optional<std::string>> column_optional_text(int column) const;  // NULL: none
    CoreResult<std::int64_t> column_int(int column) const;
    CoreResult<std::optional<std::int64_t>> column_optional_int(int column) const;  // NULL: none
    CoreResult<bool> column_bool(int column) const;  // any integer; not 0 is true

private:
    Statement(sqlite3* db, sqlite3_stmt* stmt) noexcept : db_(db), stmt_(stmt) {}
    CoreResult<void> check_bind(int rc) const;
    DatabaseError wrong_type(int column, int type) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace ovik::sqlite
