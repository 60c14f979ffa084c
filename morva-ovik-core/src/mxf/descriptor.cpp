/*
 * Collects the picture or sound facts of a file from its metadata tree. The root overload of
 * read_essence_facts finds the essence descriptor and the first material package and hands both to
 * the other overload, which treats the file as picture when a picture coding is present and as
 * sound otherwise. Bitrates are worked out from file size and duration unless a sound descriptor
 * states its own, and codec names come from codec_family and refine_codec.
 */
#include "mxf/descriptor.hpp"

#include <cmath>
#include <limits>

#include "mxf/codec.hpp"
#include "mxf/regxml_text.hpp"

namespace ovik {
namespace {

// Drops the fraction; above the maximum gives the maximum, negative or not-a-number gives 0.
std::uint64_t to_bits_per_second(double value) {
    // Written as a negated comparison so that not-a-number is caught too; converting it, or a
    // value out of range, to an integer is undefined.
    if (!(value > 0.0)) return 0;
    // As a double this constant rounds to 2^64, the first value that no longer fits.
    if (value >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

std::optional<std::uint64_t> bitrate_over(std::uint64_t file_size, double duration) {
    if (!(duration > 0.0)) return std::nullopt;
    // Bytes become bits here: 50,000,000 bytes over 4 seconds give 100,000,000 bits per second.
    return to_bits_per_second(static_cast<double>(file_size) * 8.0 / duration);
}

std::optional<double> find_rational(const Element& element, std::string_view name) {
    const auto text = find_text(element, name);
    return text ? parse_rational(*text) : std::nullopt;
}

// The bitrate from the length and edit rate of the material package's first track.
std::optional<std::uint64_t> bitrate_from_first_track(const Element& material, std::uint64_t file_size) {
    if (!material) return std::nullopt;
    Element track;
    for (Element child = material.first_child(); child && !track; child = child.next_sibling()) {
        for_each_element(child, [&](const Element& node) {
            const std::string_view name = local_name(node);
            // The suffix accepts different kinds of track; the first one reached is used, even if
            // it later proves to lack a length or rate.
            if (name.size() >= 5 && name.ends_with("Track")) track = node;
            return !track;
        });
    }
    if (!track) return std::nullopt;
    const auto edit_rate = find_rational(track, "EditRate");
    const auto length = find_u64(track, "ComponentLength");
    if (!length || !edit_rate || !(*edit_rate > 0.0)) return std::nullopt;
    // 250 edit units at a rate of 25 last 10 seconds. A length of zero gives a zero duration,
    // which bitrate_over answers with nothing.
    return bitrate_over(file_size, static_cast<double>(*length) / *edit_rate);
}

// The computed bitrate: file size over the essence's duration, else the material package's first
// track. An essence duration of zero gives nothing and is final.
std::optional<std::uint64_t> computed_bitrate(const Element& material, const Element& descriptor,
                                              std::optional<double> sample_rate, std::uint64_t file_size) {
    // The descriptor may be empty, in which case the track supplies the duration.
    const auto length = descriptor ? find_u64(descriptor, "EssenceLength") : std::nullopt;
    if (length && sample_rate && *sample_rate > 0.0) {
        return bitrate_over(file_size, static_cast<double>(*length) / *sample_rate);
    }
    return bitrate_from_first_track(material, file_size);
}

// Field-based pictures store one field per edit unit: the frame is twice as tall.
bool stores_separate_fields(const Element& descriptor) {
    const auto layout = find_text(descriptor, "FrameLayout");
    return layout && (*layout == "SeparateFields" || *layout == "1");
}

std::optional<std::uint32_t> first_number(const Element& descriptor, std::string_view stored,
                                          std::string_view sampled) {
    // A stored value wins whenever it can be read, even if it is zero.
    if (auto value = find_u32(descriptor, stored)) return value;
    return find_u32(descriptor, sampled);
}

PictureFacts read_picture(const Element& descriptor, std::optional<double> sample_rate) {
    PictureFacts picture;
    picture.sample_rate = sample_rate;
    picture.width = first_number(descriptor, "StoredWidth", "SampledWidth");
    picture.height = first_number(descriptor, "StoredHeight", "SampledHeight");
    if (picture.height && stores_separate_fields(descriptor)) {
        // Doubled in 64 bits so the product cannot wrap before it is clamped: 540 stored lines
        // become 1080.
        const std::uint64_t frame = std::uint64_t{*picture.height} * 2;
        picture.height = frame > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                           : static_cast<std::uint32_t>(frame);
    }
    picture.depth = find_u32(descriptor, "ComponentDepth");
    return picture;
}

}  // namespace

bool describes_own_essence(const Element& essence_description) {
    // The first child element alone decides. A tape or import descriptor there tells where the
    // material came from, and a description with no child element describes nothing.
    const Element descriptor = first_element_child(essence_description);
    if (!descriptor) return false;
    const std::string_view name = local_name(descriptor);
    return name != "TapeDescriptor" && name != "ImportDescriptor";
}

Element find_essence_descriptor(const Element& root) {
    Element descriptor;
    for_each_element(root, [&](const Element& node) {
        if (local_name(node) == "EssenceDescription" && describes_own_essence(node)) {
            // The result is the descriptor inside the description, not the wrapper. Descriptions
            // that fail the test are passed over, and an empty Element comes back when none
            // qualifies.
            descriptor = first_element_child(node);
        }
        return !descriptor;
    });
    return descriptor;
}

EssenceFacts read_essence_facts(const Element& root, std::uint64_t file_size) {
    Element material;
    for_each_element(root, [&](const Element& node) {
        if (local_name(node) == "MaterialPackage") material = node;
        // Keeping the first package relies on a false return ending the walk.
        return !material;
    });
    return read_essence_facts(find_essence_descriptor(root), material, file_size);
}

EssenceFacts read_essence_facts(const Element& descriptor, const Element& first_material,
                                std::uint64_t file_size) {
    EssenceFacts facts;
    if (!descriptor) {
        // With no descriptor the kind of essence is unknown: the bitrate from the material package
        // goes into the sound field, and picture and codec stay unset.
        facts.sound_bitrate = computed_bitrate(first_material, descriptor, std::nullopt, file_size);
        return facts;
    }
    std::optional<std::string_view> coding = find_text(descriptor, "PictureCompression");
    // Either name marks the file as picture; PictureCompression is preferred when both are there.
    if (!coding) coding = find_text(descriptor, "PictureEssenceCoding");
    const std::optional<double> sample_rate = find_rational(descriptor, "SampleRate");
    const std::optional<std::uint64_t> bitrate = computed_bitrate(first_material, descriptor, sample_rate, file_size);
    if (coding) {
        const std::string family = codec_family(*coding);
        facts.picture = read_picture(descriptor, sample_rate);
        facts.bitrate = bitrate;
        // Runs after the picture and bitrate are set, because AVC-Intra may need the width and
        // DNxHD needs the rate, size, depth and bitrate.
        facts.codec = refine_codec(family, *coding, facts.picture, facts.bitrate);
        return facts;
    }
    if (const auto bytes_per_second = find_u64(descriptor, "AverageBytesPerSecond")) {
        // Tested by division before multiplying, so a huge value is held at the maximum instead of
        // wrapping. 192,000 bytes per second become 1,536,000 bits.
        const std::uint64_t bits = *bytes_per_second > std::numeric_limits<std::uint64_t>::max() / 8
                                       ? std::numeric_limits<std::uint64_t>::max()
                                       : *bytes_per_second * 8;
        facts.sound_bitrate = bits;
    } else {
        // The estimate divides the size of the whole file, so it counts more than the sound data;
        // a stated average is therefore preferred.
        facts.sound_bitrate = bitrate;
    }
    return facts;
}

}  // namespace ovik
