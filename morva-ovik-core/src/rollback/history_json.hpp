#pragma once

// The rollback history's file form: pretty-printed JSON with two-space indentation.

#include <expected>
#include <string>
#include <string_view>

#include "core_error.hpp"
#include "rollback/records.hpp"

namespace ovik {

// Reading fails with the reader's message: a syntax error, a repeated or missing key, a value of the
// wrong type or an unknown status, each saying where.
std::expected<RollbackHistory, std::string> history_from_json(std::string_view text);
std::expected<RollbackRecord, std::string> record_from_json(std::string_view text);

// Writing fails with the Json error "path contains invalid UTF-8 characters" for a path that is not
// valid Unicode.
CoreResult<std::string> history_to_json(const RollbackHistory& history);
CoreResult<std::string> record_to_json(const RollbackRecord& record);

}  // namespace ovik
