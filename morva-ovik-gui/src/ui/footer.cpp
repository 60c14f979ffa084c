/*
 * Draws the status line from the view's year and maker details; the two helpers turn a moment into
 * a year and an address into a host name.
 */
#include "ui/footer.hpp"

namespace ovik::ui {

int utc_year(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    if (now.time_since_epoch().count() < 0) return 1970;
    return static_cast<int>(year_month_day{floor<days>(now)}.year());
}

std::string site_domain(const std::string& address) {
    std::string rest = address;
    if (const auto scheme = rest.find("://"); scheme != std::string::npos) rest.erase(0, scheme + 3);
    if (const auto end = rest.find_first_of("/?#:"); end != std::string::npos) rest.erase(end);
    return rest;
}

web_view::Node footer(const AppView& view) {
    return web_view::element("div").cls("status-bar").add_text("\xC2\xA9 " + std::to_string(view.year) + " " +
                                                               view.resources.maker_name + " \xC2\xB7 " +
                                                               site_domain(view.resources.maker_site));
}

}  // namespace ovik::ui
