/*
 * Reads a camera out of a package name and builds the track label that ends a file name.
 * detected_camera tries the sources in turn; file_camera hands out its result as it is, while
 * camera_from_package first maps it through the user's keys. track_label uses the mapped camera to
 * look up learned audio labels, so those must be stored under the mapped identifier.
 */
#include <fmt/format.h>

#include "naming/namer.hpp"

namespace ovik {
namespace {

// The camera as the package name carries it, read from the name after the "/" handling.
std::optional<std::string> detected_camera(const Namer& namer, std::string_view package_name) {
    const std::string name = apply_slash_mode(namer, package_name);
    if (const auto& convention = namer.config().convention) {
        // A split that yields no camera is no answer, so the search goes on to the expression and
        // then the underscore layout.
        if (auto values = split_by_convention(name, *convention); values && values->camera) {
            return std::move(values->camera);
        }
    }
    if (const auto group = namer.expression_group(name, "camera")) return std::string(*group);
    if (auto fields = parse_underscore_fields(name)) return std::move(fields->camera);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> file_camera(const Namer& namer, const MxfFile& file) {
    return detected_camera(namer, file.metadata.package_name);
}

std::optional<std::string> camera_from_package(const Namer& namer, std::string_view package_name) {
    std::optional<std::string> camera = detected_camera(namer, package_name);
    if (!camera) return std::nullopt;
    const AudioCameraKeys& keys = namer.config().audio_camera_keys;
    // A camera without an entry keeps its detected text.
    if (const auto found = keys.find(*camera); found != keys.end()) return found->second;
    return camera;
}

std::string track_label(const Namer& namer, const MxfFile& file) {
    if (file.track.kind == TrackKind::Video) return fmt::format("V{:02}", file.track.number);
    // The plain label is also the inner key of audio_labels, so channel 3 is looked up as A03.
    std::string label = fmt::format("A{:02}", file.track.number);
    const std::optional<std::string> camera = camera_from_package(namer, file.metadata.package_name);
    if (!camera || !namer.config().use_audio_labels) return label;
    const AudioLabels& labels = namer.config().audio_labels;
    const auto channels = labels.find(*camera);
    if (channels == labels.end()) return label;
    const auto learned = channels->second.find(label);
    if (learned == channels->second.end()) return label;
    return fmt::format("{}_{}", learned->second, label);
}

}  // namespace ovik
