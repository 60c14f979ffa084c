#pragma once

// The rollback history's file form: pretty-printed JSON with two-space indentation.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "core_error.hpp"
#include "rollback/records.hpp"

namespace ovik {

// What the records read from one folder's rollback files may take in memory, counted as they are
// built. A history as the program writes it takes about 1 KiB per file renamed (a path keeps each of
// its components apart), so this is some 30,000 files' worth, far more than a media folder sees; a
// hostile text cannot make the reader hold more.
inline constexpr std::size_t max_history_record_bytes = std::size_t{32} * 1024 * 1024;

// The part of that allowance still free; the files of one folder share one.
struct HistoryReadBudget {
    std::size_t bytes_left = max_history_record_bytes;
};

// Reading fails with the reader's message: a syntax error, a repeated or missing key, a value of the
// wrong type, an unknown status, nesting too deep or records past the budget, each saying where.
std::expected<RollbackHistory, std::string> history_from_json(std::string_view text, HistoryReadBudget& budget);
std::expected<RollbackRecord, std::string> record_from_json(std::string_view text, HistoryReadBudget& budget);
// The same, each with a budget of its own.
std::expected<RollbackHistory, std::string> history_from_json(std::string_view text);
std::expected<RollbackRecord, std::string> record_from_json(std::string_view text);

// Writing fails with the Json error "path contains invalid UTF-8 characters" for a path that is not
// valid Unicode.
CoreResult<std::string> history_to_json(const RollbackHistory& history);
CoreResult<std::string> record_to_json(const RollbackRecord& record);

}  // namespace ovik
