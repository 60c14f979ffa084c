#pragma once

// The update window: the only view of the update manager. A modal box over the whole interface,
// shown while `window_visible` holds, with the status of the check or install, an offered release
// and its notes, a progress bar while installing, and the buttons "Check Now", "Install Update" and
// "Close". Clicking beside the box does nothing. Styled inline from the Theme alone.
//
// Everything from the feed (version, date, notes) and every failure text is outside text: it
// reaches the page as text nodes only, never as markup.

#include <functional>
#include <vector>

#include "theme/theme.hpp"
#include "update_manager/update_manager_state.hpp"
#include "web_view/node.hpp"

namespace sorvel {

// What the window's three buttons do: the host calls check_now, start_install and on_update_close
// on its state, each inside one write.
struct UpdateWindowActions {
    std::function<void()> on_check_now;
    std::function<void()> on_install_update;
    std::function<void()> on_update_close;
};

// The overlay and the box, or nothing while the window is hidden.
std::vector<web_view::Node> UpdateManagerWindow(const UpdateManagerState& state, const Theme& theme,
                                                const UpdateWindowActions& actions);
// The box's content: title, status block, notice, separator, buttons.
std::vector<web_view::Node> UpdateManagerUi(const UpdateManagerState& state, const Theme& theme,
                                            const UpdateWindowActions& actions);
// A running install: the phase's title, the bar with the phase's line, the phase's detail.
std::vector<web_view::Node> UpdateProgressUi(const UpdateProgress& progress, const Theme& theme);

}  // namespace sorvel
