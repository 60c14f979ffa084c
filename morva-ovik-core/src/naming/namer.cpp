/*
 * Checks a NamingConfig and builds the Namer from it, then answers lookups of named groups in the
 * package expression. The first failed check ends create with its error, so a Namer exists only
 * with two known modes and, if given, an expression that compiled.
 */
#include "naming/namer.hpp"

#include <fmt/format.h>

namespace ovik {

CoreResult<Namer> Namer::create(NamingConfig config) {
    if (!config.mode) {
        return std::unexpected(CoreError::naming_pattern(fmt::format("Invalid naming mode: {}", config.mode.error())));
    }
    if (!config.slash_mode) {
        return std::unexpected(CoreError::naming_pattern(
            fmt::format("Invalid slash_mode: {} (expected combine, left, or right)", config.slash_mode.error())));
    }
    // Both values are copied out before config is moved into the constructor.
    const NamingMode mode = *config.mode;
    const SlashMode slash_mode = *config.slash_mode;

    std::shared_ptr<const Regex> expression;
    if (config.package_regex) {
        auto compiled = Regex::compile(*config.package_regex);
        if (!compiled) {
            return std::unexpected(
                CoreError::naming_pattern(fmt::format("Invalid package_regex: {}", compiled.error())));
        }
        // Copies of a Namer share this one compiled expression instead of compiling it again.
        expression = std::make_shared<const Regex>(std::move(*compiled));
    }
    return Namer(std::move(config), mode, slash_mode, std::move(expression));
}

std::optional<std::string_view> Namer::expression_group(std::string_view name, std::string_view group) const {
    if (!expression_) return std::nullopt;
    const std::optional<std::size_t> index = expression_->group_index(group);
    if (!index) return std::nullopt;
    const std::optional<RegexMatch> match = expression_->search(name);
    if (!match) return std::nullopt;
    const std::optional<std::string_view> text = match->group(*index);
    // An empty capture counts as no value, so callers go on to their next source.
    if (!text || text->empty()) return std::nullopt;
    return text;
}

}  // namespace ovik
