#pragma once

// The About dialog: who and what the application is. The library knows nothing of the application:
// everything it shows comes from AboutPageProps, which the host builds on every render. Styled
// inline from the Theme; closed by its close button, its OK button, or a click on the backdrop
// beside the box (a click inside the box never reaches the backdrop).
//
// Links open in the system's default browser through the host's `open_link`, https addresses only;
// the web view itself never follows them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "theme/theme.hpp"
#include "update_manager/update_config.hpp"
#include "web_view/node.hpp"

namespace sorvel {

// A flag the host keeps for the whole run, as a component sees it: its value at this render and
// how to change it (the host writes it and renders again).
struct FlagHandle {
    bool value = false;
    std::function<void(bool)> set;
};

struct AboutLink {
    std::string label;
    std::string url;
};

struct AboutLabels {
    std::string licenses_label = "Third-Party Licenses";
    std::string privacy_label = "Privacy Policy";
    std::string eula_label = "EULA";
    std::string ok_label = "OK";
    bool show_licenses = true;
};

struct AboutPageProps {
    FlagHandle open;  // the dialog shows while it holds true; the dialog clears it on close
    std::string title;
    std::string app_name;
    std::string version;  // shown as "Version {}"
    std::optional<std::string> tagline;
    std::optional<std::string> description;
    std::optional<std::string> features_heading;  // "Key Features:" when absent
    std::vector<std::string> features;
    std::optional<std::string> why_heading;  // "Why this app?" when absent
    std::optional<std::string> why_text;     // the why section shows only with this
    std::vector<AboutLink> links;
    std::optional<std::string> copyright;
    std::optional<std::string> footer_note;
    std::optional<std::string> footer_extra;  // carried, never shown
    AboutLabels labels;
    std::optional<std::string_view> license_text;  // a static text; no licences button without it
    std::optional<web_view::Node> icon;
    std::optional<web_view::Node> footer_content;
    // The licences dialog's own flag. A component here keeps nothing between renders, so the host
    // keeps it beside `open`; closing the About dialog clears it, so the licences dialog is closed
    // whenever the About dialog opens again.
    FlagHandle licenses_open;
    // Opens an address in the default browser (the host's link opener, which takes https only).
    std::function<void(const std::string&)> open_link;
};

// The dialog, or nothing while `open` is false. The Privacy Policy and EULA buttons lead to
// `site` + "/privacy" and "/eula": the maker's web site of this build (OVIK_MAKER_SITE).
std::vector<web_view::Node> AboutPageComponent(const AboutPageProps& props, const Theme& theme,
                                               const std::string& site = maker_site());

}  // namespace sorvel
