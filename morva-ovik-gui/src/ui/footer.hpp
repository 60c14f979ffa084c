#pragma once

// The footer line: the copyright of the maker with the current year, and the maker's web address.

#include <chrono>
#include <string>

#include "ui/app_view.hpp"
#include "web_view/node.hpp"

namespace ovik::ui {

// The calendar year of the moment in UTC; a moment before 1970 counts as 1 January 1970.
int utc_year(std::chrono::system_clock::time_point now);

// The host name of an address ("https://www.example.org/x" gives "www.example.org").
std::string site_domain(const std::string& address);

web_view::Node footer(const AppView& view);

}  // namespace ovik::ui
