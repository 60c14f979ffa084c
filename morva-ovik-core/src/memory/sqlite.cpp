/*
 * Keeps a SQLite connection and its prepared statements in move-only owners and turns SQLite
 * result codes into DatabaseError values. A caller opens a Database, prepares one statement on it,
 * binds values, steps to a row, reads its columns, and resets the statement before binding again.
 * A Statement stores the raw connection handle, not the address of its Database, so moving the
 * Database leaves it usable. That handle is also where error texts are read from, so the
 * connection has to stay open while its statements are in use.
 */
#include "memory/sqlite.hpp"

#include <sqlite3.h>

#include <utility>

#include "text/utf8.hpp"

namespace ovik::sqlite {
namespace {

// With a connection, the text describes its most recent SQLite call, so this must run before
// another call on the same handle. Without one, the general text for the result code is used.
DatabaseError error_of(sqlite3* db, int rc) {
    return DatabaseError{db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

const char* type_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "Integer";
        case SQLITE_FLOAT: return "Real";
        case SQLITE_TEXT: return "Text";
        case SQLITE_BLOB: return "Blob";
        // SQLITE_NULL lands here; column_text passes it to report an unexpected NULL.
        default: return "Null";
    }
}

}  // namespace

// ---- Database ---------------------------------------------------------------------------------

CoreResult<Database> Database::open(const std::filesystem::path& path) {
    const std::string& name = path.native();
    // c_str() below would end the name at the first NUL and open a different file from the one
    // asked for.
    if (name.find('\0') != std::string::npos) {
        return std::unexpected(DatabaseError{"path holds a NUL character"});
    }
    // SQLite takes file names as UTF-8.
    if (!is_valid_utf8(name)) {
        return std::unexpected(DatabaseError{"path is not valid Unicode text"});
    }
    sqlite3* db = nullptr;
    // With the URI flag, a name that begins with "file:" is parsed as a URI instead of a plain
    // path. NOMUTEX leaves out the connection's own lock, so two threads must not use it at once.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    // SQLite hands out a handle even when opening failed; it must be closed either way.
    Database owner(db);
    // The error is built before the owner's destructor closes the handle, so the message is still
    // readable.
    if (rc != SQLITE_OK) return std::unexpected(error_of(db, rc));
    // Extended result codes make messages like "database is locked" precise.
    sqlite3_extended_result_codes(db, 1);
    // Returning the local moves it into the result; its own handle becomes null and is not closed
    // here.
    return owner;
}

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    // Without this test a self-move would close the handle and then keep the closed pointer.
    if (this != &other) {
        if (db_ != nullptr) sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Database::~Database() {
    // The v2 close waits for unfinalized statements, so a Statement that outlives its Database can
    // still finalize its own handle.
    if (db_ != nullptr) sqlite3_close_v2(db_);
}

CoreResult<void> Database::set_busy_timeout(int milliseconds) {
    // Zero or a negative number turns the waiting off.
    const int rc = sqlite3_busy_timeout(db_, milliseconds);
    if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
    return {};
}

CoreResult<void> Database::execute_batch(std::string_view sql) {
    // sqlite3_exec reads up to a NUL, which a string_view does not guarantee, hence the copy.
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // SQLite allocates the message and may leave it null; the error is built first because the
        // next line frees it.
        DatabaseError error{message != nullptr ? message : sqlite3_errstr(rc)};
        sqlite3_free(message);
        return std::unexpected(std::move(error));
    }
    return {};
}

// Other kinds of statement leave this count untouched, so a zero or non-zero value may stem from
// an earlier change.
std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

DatabaseError Database::last_error() const { return error_of(db_, sqlite3_errcode(db_)); }

// ---- Statement --------------------------------------------------------------------------------

CoreResult<Statement> Statement::prepare(Database& db, std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::unexpected(error_of(db.handle(), rc));
    }
    // SQLite reports success with a null statement when the text holds nothing but blanks or
    // comments.
    if (stmt == nullptr) return std::unexpected(DatabaseError{"statement is empty"});
    // Taking ownership before the tail is checked means a rejected text still gets its statement
    // finalized.
    Statement statement(db.handle(), stmt);
    // One statement per text: trailing statements would silently never run.
    for (const char* p = tail; p != nullptr && p < sql.data() + sql.size(); ++p) {
        // The tail begins after the first statement. "SELECT 1; " passes, while "SELECT 1; SELECT
        // 2" fails at the second S; a comment after the semicolon is refused as well.
        if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';') {
            return std::unexpected(DatabaseError{"more than one statement in one text"});
        }
    }
    return statement;
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_ != nullptr) sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
}

CoreResult<void> Statement::check_bind(int rc) const {
    if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
    return {};
}

CoreResult<void> Statement::bind_text(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text may go
    // away before step.
    return check_bind(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

CoreResult<void> Statement::bind_int(int index, std::int64_t value) {
    return check_bind(sqlite3_bind_int64(stmt_, index, value));
}

CoreResult<void> Statement::bind_null(int index) { return check_bind(sqlite3_bind_null(stmt_, index)); }

CoreResult<void> Statement::bind_optional_text(int index, const std::optional<std::string>& text) {
    return text ? bind_text(index, *text) : bind_null(index);
}

CoreResult<bool> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::unexpected(error_of(db_, rc));
}

CoreResult<void> Statement::run() {
    while (true) {
        // Rows that do turn up are stepped over and dropped.
        auto row = step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return {};
    }
}

void Statement::reset() {
    // The result repeats the failure step has already returned, so it is ignored. Resetting comes
    // first because SQLite refuses new bindings on a running statement, and clearing turns old
    // values into NULL so none leaks into the next run.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

DatabaseError Statement::wrong_type(int column, int type) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return DatabaseError{"Invalid column type " + std::string(type_name(type)) + " at index: " +
                         std::to_string(column) + ", name: " + (name != nullptr ? name : "")};
}

CoreResult<std::optional<std::string>> Statement::column_optional_text(int column) const {
    // SQLite leaves the result undefined for a column out of range, so the index is checked before
    // the type is asked for.
    if (column < 0 || column >= sqlite3_column_count(stmt_)) {
        return std::unexpected(DatabaseError{"Invalid column index: " + std::to_string(column)});
    }
    const int type = sqlite3_column_type(stmt_, column);
    if (type == SQLITE_NULL) return std::nullopt;
    if (type != SQLITE_TEXT) return std::unexpected(wrong_type(column, type));
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // Asked after column_text, so the size counts the bytes of the UTF-8 form just returned. Using
    // it also keeps NUL characters inside the text.
    const int size = sqlite3_column_bytes(stmt_, column);
    std::string text(bytes != nullptr ? bytes : "", bytes != nullptr ? static_cast<std::size_t>(size) : 0);
    // SQLite stores whatever bytes it was given; only valid UTF-8 counts as text here.
    if (!is_valid_utf8(text)) {
        const char* name = sqlite3_column_name(stmt_, column);
        return std::unexpected(DatabaseError{"Invalid UTF-8 text at index: " + std::to_string(column) +
                                             ", name: " + (name != nullptr ? name : "")});
    }
    return text;
}

CoreResult<std::string> Statement::column_text(int column) const {
    auto text = column_optional_text(column);
    if (!text) return std::unexpected(std::move(text.error()));
    // NULL is an error here, such as "Invalid column type Null at index: 2, name: title".
    if (!*text) return std::unexpected(wrong_type(column, SQLITE_NULL));
    return std::move(**text);
}

CoreResult<std::int64_t> Statement::column_int(int column) const {
    if (column < 0 || column >= sqlite3_column_count(stmt_)) {
        return std::unexpected(DatabaseError{"Invalid column index: " + std::to_string(column)});
    }
    const int type = sqlite3_column_type(stmt_, column);
    // A stored 2.0 is Real and fails, and so does NULL.
    if (type != SQLITE_INTEGER) return std::unexpected(wrong_type(column, type));
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
}

CoreResult<std::optional<std::int64_t>> Statement::column_optional_int(int column) const {
    // A bad index skips this branch and gets its error from column_int.
    if (column >= 0 && column < sqlite3_column_count(stmt_) && sqlite3_column_type(stmt_, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return column_int(column);
}

CoreResult<bool> Statement::column_bool(int column) const {
    // NULL fails here too; it does not read as false.
    auto value = column_int(column);
    if (!value) return std::unexpected(std::move(value.error()));
    return *value != 0;
}

}  // namespace ovik::sqlite
