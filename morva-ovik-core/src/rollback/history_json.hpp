#pragma once

// The rollback history's file form: pretty-printed JSON with two-space indentation.

#include <cstddef>
#include <string>
#include <string_view>

#include "core_error.hpp"
#include "rollback/records.hpp"
#include "rollback/strict_json.hpp"

namespace ovik {

// What the records read from one folder's rollback files may take in memory, counted as they are
// built. A history as the program writes it counts some 400 bytes per file renamed (its two paths'
// texts, and the entry twice over: a run's entries are gathered, then moved into a list of their
// exact number), so this is more than 250,000 files' worth (25 runs of 10,000 files); a hostile text
// cannot make the reader hold more. Values of keys the reader does not know count 16 bytes each.
inline constexpr std::size_t max_history_record_bytes = std::size_t{128} * 1024 * 1024;

// The part of that allowance still free; the files of one folder share one.
struct HistoryReadBudget {
    std::size_t bytes_left = max_history_record_bytes;
};

// Reading fails with a Json error whose cause is the reader's message: a syntax error, a repeated or
// missing key, a value of the wrong type, an unknown status, nesting too deep or records past the
// budget, each saying where.
CoreResult<RollbackHistory> history_from_json(JsonPieces& text, HistoryReadBudget& budget);
CoreResult<RollbackRecord> record_from_json(JsonPieces& text, HistoryReadBudget& budget);
CoreResult<RollbackHistory> history_from_json(std::string_view text, HistoryReadBudget& budget);
CoreResult<RollbackRecord> record_from_json(std::string_view text, HistoryReadBudget& budget);
// The same, each with a budget of its own.
CoreResult<RollbackHistory> history_from_json(std::string_view text);
CoreResult<RollbackRecord> record_from_json(std::string_view text);

// What reading the history back would count against a budget.
std::size_t history_read_cost(const RollbackHistory& history);

// Writing fails with a Json error for a path that is not valid Unicode: its text names the first such
// path, holds "path contains invalid UTF-8 characters" and says to rename the folder or file.
CoreResult<std::string> history_to_json(const RollbackHistory& history);
CoreResult<std::string> record_to_json(const RollbackRecord& record);

// The text to write, made so that reading it back stays within the reader's bounds
// (max_history_bytes of text, max_history_record_bytes of records): the program never writes a
// history that it then refuses to read. Only error texts can make a history grow past them once its
// run was admitted (record_run leaves room for them), and they only tell why an attempt failed: they
// are cut short, the longest first, until the text fits. Io when even without them it does not fit
// (a history that came from elsewhere, at the bounds already).
CoreResult<std::string> readable_history_text(const RollbackHistory& history);
CoreResult<std::string> readable_record_text(const RollbackRecord& record);

}  // namespace ovik
