/*
 * Finds a file's start timecode in the RegXML tree and writes it as digits. The material packages
 * are searched first, and the source packages only when those hold no readable timecode. The first
 * readable component gives a count, a base, a rate and a drop-frame flag, which formatting turns
 * into frames, then drop-frame labels, then fields. For a source package other than the essence
 * package, the offset of the reference between them is added to the count before formatting, while
 * both are still in edit units of the timecode's rate.
 */
#include "mxf/timecode.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "mxf/regxml_text.hpp"
#include "text/ascii_case.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

// Rounds halves away from zero and saturates: above the maximum gives the maximum, negative or
// not-a-number gives 0.
std::uint64_t saturate_round(long double value) {
    // Written as a negated comparison so that not-a-number, which compares false with everything,
    // also ends here.
    if (!(value > 0.0L)) return 0;
    const long double rounded = std::round(value);
    // Tested before the cast, because converting a floating value outside the integer's range is
    // undefined.
    if (rounded >= 18446744073709551615.0L) return u64_max;
    return static_cast<std::uint64_t>(rounded);
}

// Rates written with a rounded value ("2997/100") still name the frame rate they round.
bool nearly_equal(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::fabs(b); }

bool is_true(std::string_view text) { return text == "1" || equal_ignoring_ascii_case(text, "true"); }

bool is_track_name(std::string_view name) { return name.size() >= 5 && name.ends_with("Track"); }

// The nearest element at or above `node` whose name ends with "Track".
Element enclosing_track(Element node) {
    for (; node; node = node.parent()) {
        if (is_track_name(local_name(node))) return node;
    }
    return {};
}

std::optional<double> track_edit_rate(const Element& track) {
    if (!track) return std::nullopt;
    // Takes the first EditRate anywhere inside the track, in document order.
    const auto text = find_text(track, "EditRate");
    return text ? parse_rational(*text) : std::nullopt;
}

// Relabels a drop-frame count: frame numbers 0 and 1 (0 to 3 at base 60) are skipped at the start
// of every minute except each tenth.
std::uint64_t drop_frame_label_count(std::uint64_t frames, std::uint64_t base) {
    // At base 30 this drops 2 labels a minute, leaving 1798 frames in a minute that drops and
    // 17982 in ten minutes, since one minute in ten drops none. Frame 1799 skips nothing and stays
    // 00:00:59:29; frame 1800 gives (1800 - 2) / 1798 = 1 skip of 2, so 1802, which reads
    // 00:01:00:02. The base must be at least 15, or the divisions below lose their meaning; the
    // caller passes multiples of 30.
    const std::uint64_t drop = base / 15;
    const std::uint64_t per_ten_minutes = base * 600 - drop * 9;
    const std::uint64_t per_minute = base * 60 - drop;
    const std::uint64_t tens = frames / per_ten_minutes;
    const std::uint64_t rest = frames % per_ten_minutes;
    std::uint64_t skipped = drop * 9 * tens;
    // The first minute of each ten keeps its labels, so its extra frames are taken off before
    // dividing. The test also keeps the unsigned subtraction from wrapping.
    if (rest > drop) skipped += drop * ((rest - drop) / per_minute);
    return frames > u64_max - skipped ? u64_max : frames + skipped;
}

struct FoundTimecode {
    TimecodeStart start;
    Element package;
};

// The document's elements named `kind`, in document order.
std::vector<Element> packages_of_kind(const Element& root, std::string_view kind) {
    std::vector<Element> packages;
    for_each_element(root, [&](const Element& node) {
        if (local_name(node) == kind) packages.push_back(node);
        return true;
    });
    return packages;
}

// The first readable Timecode component inside the first package that holds one.
std::optional<FoundTimecode> find_timecode(std::span<const Element> packages) {
    std::optional<FoundTimecode> found;
    for (const Element& package : packages) {
        // Walks each child's subtree in turn, so the package element itself is not visited. The
        // search ends at the first component that reads; an unreadable one is passed over and the
        // walk goes on.
        for (Element child = package.first_child(); child && !found; child = child.next_sibling()) {
            for_each_element(child, [&](const Element& node) {
                if (local_name(node) != "Timecode") return true;
                if (auto start = read_timecode_start(node)) found = FoundTimecode{*start, package};
                return !found;
            });
        }
        if (found) return found;
    }
    return found;
}

// The StartPosition of the essence package's reference to `source`, in edit units of `rate`.
std::optional<std::int64_t> reference_offset(const Element& essence_package, const Element& source,
                                             double rate) {
    // find_text returns trimmed text, so the other side of the comparison below is trimmed too.
    const auto source_id = find_text(source, "PackageID");
    if (!source_id) return std::nullopt;
    Element clip;
    for (Element child = essence_package.first_child(); child && !clip; child = child.next_sibling()) {
        for_each_element(child, [&](const Element& node) {
            if (local_name(node) != "SourcePackageID") return true;
            const auto text = element_text(node);
            // The clip is the element that directly holds the matching SourcePackageID; its
            // StartPosition is the one wanted. Only the first match counts.
            if (text && trim_unicode(*text) == *source_id) clip = node.parent();
            return !clip;
        });
    }
    if (!clip) return std::nullopt;
    const auto position_text = find_text(clip, "StartPosition");
    const auto position = position_text ? parse_i64(*position_text) : std::nullopt;
    // A zero position is reported as absent, which leaves the caller's start unchanged just as
    // adding zero would.
    if (!position || *position == 0) return std::nullopt;
    // The position counts edit units of the referencing track (samples on a sound track).
    const auto track_rate = track_edit_rate(enclosing_track(clip));
    // Without two usable rates the position cannot be converted and is returned as it stands.
    if (!track_rate || !(*track_rate > 0.0) || !std::isfinite(*track_rate) || !(rate > 0.0) || !std::isfinite(rate)) {
        return *position;
    }
    // Position to seconds to timecode units: 96000 samples at 48000 with a rate of 25 gives 96000
    // / 48000 * 25 = 50.
    const long double units = static_cast<long double>(*position) / *track_rate * rate;
    const long double rounded = std::round(units);
    // The limits lie a little inside the signed 64-bit range, so the cast below cannot overflow.
    if (rounded >= 9.2e18L) return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9.2e18L) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

std::uint64_t add_offset(std::uint64_t start, std::int64_t offset) {
    if (offset >= 0) {
        const auto up = static_cast<std::uint64_t>(offset);
        return start > u64_max - up ? u64_max : start + up;
    }
    // The smallest signed value has no positive counterpart, so its magnitude is built as the
    // maximum plus one instead of by negation.
    const std::uint64_t down = offset == std::numeric_limits<std::int64_t>::min()
                                   ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
                                   : static_cast<std::uint64_t>(-offset);
    // An offset reaching back past zero stops at zero.
    return start > down ? start - down : 0;
}

// As "{:02}" formats it: every file's start timecode is written with four of them.
void append_two_digits_at_least(std::string& text, std::uint64_t value) {
    // The largest 64-bit value has 20 digits, so the conversion always fits.
    char digits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    if (end - digits < 2) text.push_back('0');
    text.append(digits, end);
}

std::string format_start(const TimecodeStart& start) {
    return format_timecode(start.start, start.base, start.rate, start.drop_frame);
}

}  // namespace

std::optional<TimecodeStart> read_timecode_start(const Element& timecode) {
    const auto start = find_u64(timecode, "StartTimecode");
    if (!start) return std::nullopt;
    const auto base = find_u64(timecode, "FramesPerSecond");
    if (!base || *base == 0) return std::nullopt;
    // The base stands in as the rate until the enclosing track supplies a readable EditRate.
    TimecodeStart result{*start, *base, static_cast<double>(*base), false};
    if (const Element track = enclosing_track(timecode)) {
        if (const auto rate = track_edit_rate(track)) result.rate = *rate;
    }
    if (const auto drop = find_text(timecode, "DropFrame")) result.drop_frame = is_true(*drop);
    return result;
}

std::optional<std::string> read_timecode(const Element& timecode) {
    const auto start = read_timecode_start(timecode);
    if (!start) return std::nullopt;
    return format_start(*start);
}

std::optional<std::string> find_start_timecode(const Element& root, std::string_view kind) {
    const auto found = find_timecode(packages_of_kind(root, kind));
    if (!found) return std::nullopt;
    return format_start(found->start);
}

// The base must not be zero, as it divides the count below; read_timecode_start refuses such a
// component.
std::string format_timecode(std::uint64_t frames, std::uint64_t base, double rate, bool drop_frame) {
    const bool drop_labels = drop_frame && base % 30 == 0;
    const double base_rate = static_cast<double>(base);
    const double pulled_down = base_rate * 1000.0 / 1001.0;
    // For base 30, both 30 and 30000/1001 count frames directly, and so does 2997/100, within the
    // tolerance.
    const bool counts_frames = nearly_equal(rate, base_rate) || nearly_equal(rate, pulled_down);
    if (rate > 0.0 && !counts_frames) {
        // A count in some other unit (audio samples, say): convert to timecode frames. Drop-frame
        // timecode runs at the 1000/1001 rate.
        const long double target = drop_labels ? pulled_down : base_rate;
        // With base 25 and a rate of 48000, a count of 172800000 becomes 3600 seconds, or 90000
        // frames, written "01000000".
        frames = saturate_round(static_cast<long double>(frames) / rate * target);
    }
    // Relabelling works on frames, so it must follow the conversion. The fields are then split as
    // if no label were missing.
    if (drop_labels) frames = drop_frame_label_count(frames, base);
    const std::uint64_t seconds = frames / base;
    const std::uint64_t ff = frames % base;
    std::string text;
    text.reserve(8);
    for (const std::uint64_t field : {seconds / 3600, (seconds / 60) % 60, seconds % 60, ff}) {
        append_two_digits_at_least(text, field);
    }
    return text;
}

std::optional<std::string> start_timecode(const Element& root, const Element& essence_package) {
    return start_timecode(packages_of_kind(root, "MaterialPackage"), packages_of_kind(root, "SourcePackage"),
                          essence_package);
}

std::optional<std::string> start_timecode(std::span<const Element> material_packages,
                                          std::span<const Element> source_packages,
                                          const Element& essence_package) {
    if (auto material = find_timecode(material_packages)) return format_start(material->start);
    auto source = find_timecode(source_packages);
    if (!source) return std::nullopt;
    // A timecode found in the essence package itself, or a file with no known essence package,
    // needs no offset.
    if (essence_package && source->package != essence_package) {
        if (const auto offset = reference_offset(essence_package, source->package, source->start.rate)) {
            source->start.start = add_offset(source->start.start, *offset);
        }
    }
    return format_start(source->start);
}

}  // namespace ovik
