#pragma once

// What the three columns show that is no part of the application state.

#include <set>

#include "state/job_records.hpp"

namespace ovik::ui {

struct ColumnsViewState {
    bool dragging = false;            // a drag is over the drop zone
    std::set<JobId> collapsed_cards;  // Processed cards shown collapsed; numbers of gone jobs are harmless
    bool history_collapsed = true;    // the History section starts closed, so nothing is read at start
    bool operator==(const ColumnsViewState&) const = default;
};

}  // namespace ovik::ui
