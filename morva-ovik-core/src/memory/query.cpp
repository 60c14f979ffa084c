/*
 * Runs one SQL text at a time: the query helpers all go through prepare, which binds the texts by
 * position, and then step the statement only as far as their answer needs. Transaction uses its
 * connection pointer as the mark of an open transaction, so the connection must outlive it.
 */
#include "memory/query.hpp"

#include <utility>

namespace ovik::memory_query {

CoreResult<sqlite::Statement> prepare(MemoryConnection& db, std::string_view sql, Texts params) {
    auto statement = sqlite::Statement::prepare(db, sql);
    if (!statement) return statement;
    // SQLite counts parameters from 1 but result columns from 0. The list {new_name, old_name}
    // thus fills ?1 and ?2, while the readers below ask for column 0.
    int index = 1;
    for (const std::string_view text : params) {
        if (auto bound = statement->bind_text(index++, text); !bound) return std::unexpected(std::move(bound.error()));
    }
    return statement;
}

CoreResult<void> execute(MemoryConnection& db, std::string_view sql, Texts params) {
    auto statement = prepare(db, sql, params);
    if (!statement) return std::unexpected(std::move(statement.error()));
    return statement->run();
}

CoreResult<bool> has_row(MemoryConnection& db, std::string_view sql, Texts params) {
    auto statement = prepare(db, sql, params);
    if (!statement) return std::unexpected(std::move(statement.error()));
    // One step is the whole answer: true on a row, false at the end, and an error passes through
    // unchanged.
    return statement->step();
}

CoreResult<std::optional<std::string>> first_text(MemoryConnection& db, std::string_view sql, Texts params) {
    auto statement = prepare(db, sql, params);
    if (!statement) return std::unexpected(std::move(statement.error()));
    auto row = statement->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::nullopt;
    auto text = statement->column_text(0);
    if (!text) return std::unexpected(std::move(text.error()));
    return std::move(*text);
}

CoreResult<std::vector<std::string>> all_texts(MemoryConnection& db, std::string_view sql, Texts params) {
    auto statement = prepare(db, sql, params);
    if (!statement) return std::unexpected(std::move(statement.error()));
    std::vector<std::string> texts;
    while (true) {
        auto row = statement->step();
        if (!row) return std::unexpected(std::move(row.error()));
        // The end of the rows is the only successful way out; an empty result gives an empty list.
        if (!*row) return texts;
        auto text = statement->column_text(0);
        if (!text) return std::unexpected(std::move(text.error()));
        texts.push_back(std::move(*text));
    }
}

CoreResult<Transaction> Transaction::begin_immediate(MemoryConnection& db) {
    if (auto begun = db.execute_batch("BEGIN IMMEDIATE"); !begun) return std::unexpected(std::move(begun.error()));
    return Transaction(db);
}

// The source is left with null, so its destructor does nothing and only the new owner can roll
// back.
Transaction::Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Transaction::~Transaction() {
    if (db_ != nullptr) (void)db_->execute_batch("ROLLBACK");
}

// Needs an open transaction: db_ is null after a successful commit or a move, and it is used here
// unchecked.
CoreResult<void> Transaction::commit() {
    auto committed = db_->execute_batch("COMMIT");
    // After a failed COMMIT the transaction may still be open; the destructor rolls it back.
    if (committed) db_ = nullptr;
    return committed;
}

}  // namespace ovik::memory_query
