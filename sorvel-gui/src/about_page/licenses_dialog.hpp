#pragma once

// The licences dialog: the packages an application uses, each with its licence, in a two-column
// grid, above the About dialog. LicensesTrigger is the button in the About dialog's button row
// followed by the dialog bound to the trigger's flag.

#include <string>
#include <string_view>
#include <vector>

#include "about_page/about_page.hpp"
#include "theme/theme.hpp"
#include "web_view/node.hpp"

namespace sorvel {

// The button, then the dialog (which draws nothing while `open` is false).
std::vector<web_view::Node> LicensesTrigger(const std::string& label, std::string_view license_text,
                                            const FlagHandle& open, const Theme& theme);

// The dialog while `open` holds true; nothing otherwise.
std::vector<web_view::Node> LicensesDialogComponent(const FlagHandle& open, std::string_view license_text,
                                                    const Theme& theme);

}  // namespace sorvel
