#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ovik {

// Fills a date format: with a year, every "YYYY" becomes the year and then every "YY" its last two
// characters; then every "MM" becomes the month and every "DD" the day. Other text stays.
std::string format_date_token(std::string_view format, std::optional<std::string_view> year, std::string_view month,
                              std::string_view day);

// Replaces every occurrence of `placeholder`, left to right, without looking again at what it
// inserted.
void replace_all(std::string& text, std::string_view placeholder, std::string_view value);

}  // namespace ovik
