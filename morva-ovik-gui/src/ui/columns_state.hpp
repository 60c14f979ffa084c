#pragma once

// What the three columns show that is no part of the application state.

#include <set>

#include "state/job_records.hpp"

namespace ovik::ui {

struct ColumnsViewState {
    // Drag enters minus drag leaves seen on the drop zone: moving onto one of the zone's own
    // texts enters the text before it leaves the zone, so a plain flag would drop the highlight
    // while the drag is still over the zone.
    int drag_depth = 0;
    bool dragging() const { return drag_depth > 0; }
    std::set<JobId> collapsed_cards;  // Processed cards shown collapsed; numbers of gone jobs are harmless
    bool history_collapsed = true;    // the History section starts closed, so nothing is read at start
    bool operator==(const ColumnsViewState&) const = default;
};

}  // namespace ovik::ui
