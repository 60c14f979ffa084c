/*
 * Copies the settings compiled into the program into strings the caller owns.
 */
#include "update_manager/update_config.hpp"

#include "sorvel_gui/build_settings.hpp"

namespace sorvel {

UpdateConfig built_in_update_config() {
    UpdateConfig config;
    // An empty address adds no entry, so "no feed" is always an empty list, never a blank
    // endpoint.
    if (!build_settings::update_feed_url.empty()) config.endpoints.emplace_back(build_settings::update_feed_url);
    config.pubkey = std::string(build_settings::update_pubkey);
    config.current_version = std::string(build_settings::app_version);
    return config;
}

std::string maker_site() { return std::string(build_settings::maker_site); }

}  // namespace sorvel
