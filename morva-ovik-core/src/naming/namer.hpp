#pragma once

// New names for scanned MXF files. A NamingConfig is compiled once into a Namer, which checks its
// texts; the Namer is then only read and may be shared between threads.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "convention.hpp"
#include "core_error.hpp"
#include "mxf/records.hpp"
#include "naming/naming_modes.hpp"
#include "naming/resolution.hpp"
#include "text/regex.hpp"

namespace ovik {

// Camera identifier -> channel identifier ("A01") -> learned label.
using AudioLabels = std::map<std::string, std::map<std::string, std::string>>;
// A camera as package names carry it -> the camera identifier the user chose for it.
using AudioCameraKeys = std::map<std::string, std::string>;

struct NamingConfig {
    // Namer::create refuses a mode or a "/" handling that arrived as unknown text, or was never set.
    TextChoice<NamingMode> mode = no_choice<NamingMode>();
    std::string date_format;                  // tokens YYYY, YY, MM, DD
    TextChoice<SlashMode> slash_mode = no_choice<SlashMode>();
    std::string slash_separator;              // joiner of Combine
    std::optional<std::string> pattern;       // the variables mode's pattern
    std::optional<std::string> prefix;        // the value of {prefix}
    std::optional<std::string> package_regex; // named groups read from the package name
    std::optional<NameConvention> convention;
    AudioLabels audio_labels;
    AudioCameraKeys audio_camera_keys;
    std::size_t cut_start = 0;                // characters cut from the start of {original_8}
    std::size_t cut_end = 0;                  // characters cut from its end
    bool include_resolution = true;
    bool res_marker = false;
    bool use_audio_labels = false;
};

class Namer {
public:
    // Checks that the mode, then the slash mode, is a known value, then compiles the package
    // expression; every failure is a NamingPattern error holding the refused text.
    static CoreResult<Namer> create(NamingConfig config);

    const NamingConfig& config() const noexcept { return config_; }
    NamingMode mode() const noexcept { return mode_; }
    SlashMode slash_mode() const noexcept { return slash_mode_; }

    // The named group of the package expression in `name`: a value only when the expression
    // matched, the group took part and its text is not empty.
    std::optional<std::string_view> expression_group(std::string_view name, std::string_view group) const;

private:
    Namer(NamingConfig config, NamingMode mode, SlashMode slash_mode, std::shared_ptr<const Regex> expression)
        : config_(std::move(config)), mode_(mode), slash_mode_(slash_mode), expression_(std::move(expression)) {}

    NamingConfig config_;
    NamingMode mode_;
    SlashMode slash_mode_;
    std::shared_ptr<const Regex> expression_;  // absent without package_regex
};

// A package name after the "/" handling: pieces trimmed, empty pieces dropped, then combined,
// left or right; the variables mode always keeps the last piece.
std::string apply_slash_mode(const Namer& namer, std::string_view name);

// The camera as the package name carries it: the convention's camera, else the expression group
// "camera", else the underscore layout's camera.
std::optional<std::string> file_camera(const Namer& namer, const MxfFile& file);

// The detected camera of a package name, mapped through audio_camera_keys.
std::optional<std::string> camera_from_package(const Namer& namer, std::string_view package_name);

// "V01", "A03", or "Boom_A03" when the file's camera has a learned label for the channel and
// learned labels are on.
std::string track_label(const Namer& namer, const MxfFile& file);

// The new bare file name, ending in ".mxf", in the namer's mode. Only the variables mode without a
// pattern fails.
CoreResult<std::string> build_new_name(const Namer& namer, const MxfFile& file, Resolution resolution);

}  // namespace ovik
