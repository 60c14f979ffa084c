/*
 * Joins the slash-handled package name, an optional Hi or Lo marker and the track label with
 * underscores, or leaves the whole name to build_variables_name in Variables mode.
 */
#include <fmt/format.h>

#include "naming/namer.hpp"
#include "naming/sanitize.hpp"
#include "naming/variables_mode.hpp"

namespace ovik {

CoreResult<std::string> build_new_name(const Namer& namer, const MxfFile& file, Resolution resolution) {
    if (namer.mode() == NamingMode::Variables) return build_variables_name(namer, file, resolution);

    const std::string name = apply_slash_mode(namer, file.metadata.package_name);
    const std::string track = track_label(namer, file);
    // An unknown class gets no marker: Clip stays Clip_V01.mxf, while HiRes gives Clip_Hi_V01.mxf.
    if (namer.config().res_marker && resolution != Resolution::UnknownRes) {
        const char* marker = resolution == Resolution::HiRes ? "Hi" : "Lo";
        return sanitize_file_name(fmt::format("{}_{}_{}.mxf", name, marker, track));
    }
    return sanitize_file_name(fmt::format("{}_{}.mxf", name, track));
}

}  // namespace ovik
