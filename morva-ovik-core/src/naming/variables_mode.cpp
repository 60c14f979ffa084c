/*
 * Builds a file name by filling the placeholders of the configured pattern. build_variables_name
 * gathers the sources of the package name once, then goes through a table of placeholders and
 * replaces those present in the text with the first source that has a value. finish_name then
 * tidies the underscores, makes sure that the track label and the .mxf ending are there, and
 * sanitizes the result. The order of the table is part of the behaviour, since each replacement
 * works on the text left by the one before.
 */
#include "naming/variables_mode.hpp"

#include <array>
#include <functional>
#include <utility>

#include "naming/date_token.hpp"
#include "naming/sanitize.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

// Empty text passes as well, so the caller checks the length first.
bool all_digits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Turns 10:20:30:00 into 10203000, for example.
std::string digits_only(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c >= '0' && c <= '9') out += c;
    }
    return out;
}

// The sources one name offers: the convention's values, the underscore layout and the package
// expression, all read from the name after the "/" handling.
struct Sources {
    // Only a reference is held, so the Namer must outlive this object.
    const Namer& namer;
    std::string name;
    std::optional<ConventionValues> convention;
    std::optional<UnderscoreFields> underscore;

    std::optional<std::string> group(std::string_view group_name) const {
        if (auto text = namer.expression_group(name, group_name)) return std::string(*text);
        return std::nullopt;
    }
    const std::optional<std::string>& from_convention(std::optional<std::string> ConventionValues::*field) const {
        // Gives the function something lasting to refer to when there is no convention, as it
        // returns a reference.
        static const std::optional<std::string> none;
        return convention ? (*convention).*field : none;
    }
};

// The first source that has a value, or empty.
std::string first_of(std::initializer_list<std::optional<std::string>> sources) {
    for (const auto& source : sources) {
        // An empty string is a value and ends the search; only an absent one passes on to the next
        // source. All sources are already worked out when the call begins.
        if (source) return *source;
    }
    return {};
}

std::optional<std::string> date_from_metadata(const MxfFile& file, std::string_view format) {
    if (!file.metadata.last_modified) return std::nullopt;
    std::string_view text = *file.metadata.last_modified;
    // Cuts off the time at a T or a space, so 2024-05-17T10:00:00 leaves 2024-05-17. Without
    // either, the whole text stays.
    text = text.substr(0, text.find_first_of("T "));
    const std::vector<std::string_view> pieces = split_at(text, "-");
    // The widths must be 4, 2 and 2, so 2024-5-17 gives no date and the next source is tried.
    if (pieces.size() < 3 || pieces[0].size() != 4 || pieces[1].size() != 2 || pieces[2].size() != 2) {
        return std::nullopt;
    }
    return format_date_token(format, pieces[0], pieces[1], pieces[2]);
}

std::optional<std::string> date_from_underscore(const Sources& sources, std::string_view format) {
    if (!sources.underscore) return std::nullopt;
    const std::string& date = sources.underscore->date;
    // The four digits are month and day, so 0517 gives 05 and 17. There is no year to fill in, and
    // a format asking for one, as YY or YYYY, is refused here; otherwise the token would stay in
    // the name.
    if (date.size() != 4 || !all_digits(date) || format.find("YY") != std::string_view::npos) return std::nullopt;
    return format_date_token(format, std::nullopt, std::string_view(date).substr(0, 2),
                             std::string_view(date).substr(2, 2));
}

std::optional<std::string> original_8(const Sources& sources, const NamingConfig& config) {
    std::optional<std::string> value = sources.group("original_8");
    // Without the expression group, the value is rebuilt from the underscore layout as prefix and
    // camera.
    if (!value && sources.underscore) value = sources.underscore->prefix + "_" + sources.underscore->camera;
    if (!value) return std::nullopt;
    std::string_view cut = *value;
    // The start is cut before the end, in characters: AB12_C3 with cut_start 1 and cut_end 2
    // becomes B12_C3 and then B12_. The cuts only narrow a view into value, hence the copy on
    // return.
    if (config.cut_start > 0) cut = drop_front_characters(cut, config.cut_start);
    if (config.cut_end > 0) cut = drop_back_characters(cut, config.cut_end);
    return std::string(cut);
}

}  // namespace

// Takes the filled pattern and returns the final name. The track must be the same label that
// filled {track}, or the search for it below would miss it and add a second one.
std::string finish_name(std::string filled, std::string_view track) {
    std::string stem = std::move(filled);
    std::string extension;
    // An ending counts as an extension when it has at most four bytes after the last dot. In
    // Clip.v2_A01 six bytes follow the dot, so all of it stays in the stem. The extension is set
    // aside so that underscores just before it can be trimmed.
    if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && stem.size() - dot <= 5) {
        extension = stem.substr(dot);
        stem.resize(dot);
    }
    // One pass that keeps a single "_" of every run gives what replacing "__" until none is left gives.
    std::string collapsed;
    collapsed.reserve(stem.size());
    for (const char c : stem) {
        if (c == '_' && !collapsed.empty() && collapsed.back() == '_') continue;
        collapsed += c;
    }
    const std::size_t begin = collapsed.find_first_not_of('_');
    const std::size_t end = collapsed.find_last_not_of('_');
    // A stem of nothing but underscores becomes empty. Otherwise the underscores that empty
    // placeholders leave at either end go away, as in _Clip_ to Clip.
    std::string name = begin == std::string::npos ? std::string() : collapsed.substr(begin, end - begin + 1);
    name += extension;

    // The label may stand anywhere in the name. When it is absent, .mxf comes off first so that
    // the label lands before it: Clip.mxf becomes Clip_V01.mxf. Another extension stays in place,
    // so Clip.mov becomes Clip.mov_V01.mxf.
    if (name.find(track) == std::string::npos) {
        while (name.ends_with(".mxf")) name.resize(name.size() - 4);
        name += '_';
        name += track;
    }
    if (!name.ends_with(".mxf")) name += ".mxf";
    // Runs last so that it also covers characters brought in by filled values and learned track
    // labels.
    return sanitize_file_name(name);
}

CoreResult<std::string> build_variables_name(const Namer& namer, const MxfFile& file, Resolution resolution) {
    const NamingConfig& config = namer.config();
    if (!config.pattern) return std::unexpected(CoreError::naming_pattern("Pattern required for variables mode"));

    Sources sources{namer, apply_slash_mode(namer, file.metadata.package_name), std::nullopt, std::nullopt};
    // Both layouts are parsed from the name stored in sources, so they see the same text as the
    // expression groups.
    sources.underscore = parse_underscore_fields(sources.name);
    if (config.convention) sources.convention = split_by_convention(sources.name, *config.convention);
    const auto& underscore = sources.underscore;
    const auto convention = [&](std::optional<std::string> ConventionValues::*field) {
        return sources.from_convention(field);
    };
    const auto underscore_field = [&](std::string UnderscoreFields::*field) -> std::optional<std::string> {
        if (!underscore) return std::nullopt;
        return (*underscore).*field;
    };
    // Worked out once, because both the {track} placeholder and finish_name need it.
    const std::string track = track_label(namer, file);

    const auto timecode_in = [&] {
        std::optional<std::string> convention_timecode;
        if (const auto& timecode = convention(&ConventionValues::timecode)) convention_timecode = digits_only(*timecode);
        std::optional<std::string> underscore_timecode;
        if (underscore) underscore_timecode = underscore->timecode_without_units();
        // The start timecode from the metadata goes in as it is; the convention's is cut down to
        // its digits first.
        return first_of({file.metadata.start_timecode, convention_timecode, underscore_timecode});
    };

    // Each value is worked out only when its placeholder is in the text at its turn.
    using Value = std::function<std::string()>;
    // The entries are filled from top to bottom, so a value may itself contain a placeholder that
    // comes later: a configured prefix of {camera} is filled in, while {prefix} inside a camera
    // text stays. The functions capture locals by reference and must not outlive this call.
    const std::array<std::pair<std::string_view, Value>, 15> variables = {{
        {"{prefix}", [&] { return config.prefix.value_or(""); }},
        {"{date}", [&] { return first_of({date_from_metadata(file, config.date_format), convention(&ConventionValues::date),
                                          date_from_underscore(sources, config.date_format)}); }},
        {"{timecode_in}", timecode_in},
        {"{camera}", [&] { return first_of({convention(&ConventionValues::camera), sources.group("camera"),
                                            underscore_field(&UnderscoreFields::camera)}); }},
        {"{project}", [&] { return first_of({convention(&ConventionValues::project)}); }},
        {"{series}", [&] { return first_of({convention(&ConventionValues::series)}); }},
        {"{rx}", [&] { return first_of({convention(&ConventionValues::rx)}); }},
        {"{group}", [&] { return first_of({sources.group("group")}); }},
        {"{package_prefix}", [&] { return first_of({convention(&ConventionValues::project), sources.group("prefix"),
                                                    underscore_field(&UnderscoreFields::prefix)}); }},
        {"{take}", [&] { return first_of({convention(&ConventionValues::take), sources.group("take"),
                                          underscore ? underscore->take : std::nullopt}); }},
        {"{original_8}", [&] { return original_8(sources, config).value_or(""); }},
        {"{resolution}", [&] { return config.include_resolution ? std::string(resolution_text(resolution)) : std::string(); }},
        {"{package_name}", [&] { return sources.name; }},
        {"{track}", [&] { return track; }},
        {"{uuid}", [&] { return file.track.media_id.value_or(""); }},
    }};

    std::string filled = *config.pattern;
    // Text in braces that matches no entry is left in the name.
    for (const auto& [placeholder, value] : variables) {
        if (filled.find(placeholder) != std::string::npos) replace_all(filled, placeholder, value());
    }
    return finish_name(std::move(filled), track);
}

}  // namespace ovik
