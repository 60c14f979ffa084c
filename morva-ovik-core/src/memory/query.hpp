#pragma once

// Small helpers for running one fixed SQL text with its text parameters bound as ?1, ?2, ...

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_error.hpp"
#include "memory/open_memory.hpp"

namespace ovik::memory_query {

using Texts = std::initializer_list<std::string_view>;

CoreResult<sqlite::Statement> prepare(MemoryConnection& db, std::string_view sql, Texts params);

// Runs a statement that returns no rows.
CoreResult<void> execute(MemoryConnection& db, std::string_view sql, Texts params);

// True when the query gives at least one row.
CoreResult<bool> has_row(MemoryConnection& db, std::string_view sql, Texts params);

// The first row's first column as text; no row gives none, a NULL or non-text value fails.
CoreResult<std::optional<std::string>> first_text(MemoryConnection& db, std::string_view sql, Texts params);

// The first column of every row as text; the first row that cannot be read fails the whole list.
CoreResult<std::vector<std::string>> all_texts(MemoryConnection& db, std::string_view sql, Texts params);

// An explicit transaction that rolls back when dropped before commit() succeeded. A failed
// rollback is not reported.
class Transaction {
public:
    // BEGIN IMMEDIATE takes the write lock at once (waiting by the busy timeout), so a
    // read-then-write transaction is never refused midway because another connection wrote.
    static CoreResult<Transaction> begin_immediate(MemoryConnection& db);
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();
    CoreResult<void> commit();

private:
    explicit Transaction(MemoryConnection& db) : db_(&db) {}
    MemoryConnection* db_;
};

}  // namespace ovik::memory_query
