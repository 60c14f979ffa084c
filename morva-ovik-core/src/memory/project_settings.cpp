/*
 * Takes the defaults straight from the member initializers of ProjectSettings and decodes the
 * stored convention column.
 */
#include "memory/project_settings.hpp"

namespace ovik {

ProjectSettings default_project_settings() { return ProjectSettings{}; }

std::optional<NameConvention> convention_from_column(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return NameConvention::from_json(*text);
}

}  // namespace ovik
