/*
 * Turns a status into its name and back, matching names exactly.
 */
#include "rollback/records.hpp"

namespace ovik {

std::string_view status_name(RollbackStatus status) {
    switch (status) {
        case RollbackStatus::Planned: return "Planned";
        case RollbackStatus::Done: return "Done";
        case RollbackStatus::Failed: return "Failed";
        case RollbackStatus::RolledBack: return "RolledBack";
    }
    // Only a value outside the four cases gets here.
    return "Planned";
}

std::optional<RollbackStatus> status_from_name(std::string_view name) {
    // A status left out of this list could be written but not read back.
    for (RollbackStatus status :
         {RollbackStatus::Planned, RollbackStatus::Done, RollbackStatus::Failed, RollbackStatus::RolledBack}) {
        if (status_name(status) == name) return status;
    }
    return std::nullopt;
}

}  // namespace ovik
