/*
 * Checks what read_essence_facts draws from an MXF file's metadata tree: codec, picture facts and
 * bitrates. Most tests assemble a small XML document from element(), track() and facts_of(), parse
 * it, and compare the facts with values worked out by hand. The last test writes its own XML to
 * control the order of several source packages. File size is a plain argument, so bitrates can be
 * tested without any real media.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "mxf/descriptor.hpp"

namespace ovik {
namespace {

// This family is refined by bitrate and frame size, so it shows whether those facts reach the
// codec name. The JPEG 2000 label below keeps its name whatever they are.
constexpr std::string_view dnxhd = "urn:smpte:ul:060e2b34.0401010a.04010202.71130000";
constexpr std::string_view jpeg2000 = "urn:smpte:ul:060e2b34.0401010d.04010202.03010117";

std::string element(std::string_view name, std::optional<std::string_view> value) {
    // An absent value leaves the element out, while an empty string writes an element with no
    // text. Those are different inputs for the reader.
    return value ? fmt::format("<r1:{0}>{1}</r1:{0}>", name, *value) : "";
}

// A file with a material package whose first track has the given rate and length, and one source
// package with the given descriptor set.
EssenceFacts facts_of(std::string_view descriptor, std::uint64_t file_size, std::string_view first_track = "") {
    const std::string xml = fmt::format(
        "<r0:Preface xmlns:r0=\"urn:g\" xmlns:r1=\"urn:e\"><r0:MaterialPackage><r1:PackageTracks>{}"
        "</r1:PackageTracks></r0:MaterialPackage><r0:SourcePackage>{}</r0:SourcePackage></r0:Preface>",
        first_track, descriptor.empty() ? "" : fmt::format("<r1:EssenceDescription>{}</r1:EssenceDescription>", descriptor));
    pugi::xml_document document;
    // ASSERT_TRUE cannot be used here, because it returns without a value and this function has a
    // result.
    EXPECT_TRUE(document.load_buffer(xml.data(), xml.size()));
    const ElementTree tree = ElementTree::from_document(document);
    return read_essence_facts(tree.root(), file_size);
}

// The rate sits on the track itself and the length on the Sequence inside its segment. An empty
// argument gives an element without text, which stands for an unusable value.
std::string track(std::string_view rate, std::string_view length) {
    return fmt::format("<r0:TimelineTrack>{}<r1:TrackSegment><r0:Sequence>{}</r0:Sequence></r1:TrackSegment>"
                       "</r0:TimelineTrack>",
                       element("EditRate", rate), element("ComponentLength", length));
}

TEST(EssenceFacts, PictureShape) {
    // 250 units at 25 per second last 10 seconds, so 3,750,000 bytes x 8 / 10 gives 3,000,000 bits
    // per second. With a picture present, the sound bitrate stays empty.
    const EssenceFacts facts = facts_of(
        fmt::format("<r0:CDCIDescriptor>{}{}{}{}{}{}</r0:CDCIDescriptor>", element("PictureEssenceCoding", jpeg2000),
                    element("SampleRate", "25/1"), element("EssenceLength", "250"), element("StoredWidth", "1920"),
                    element("StoredHeight", "1080"), element("ComponentDepth", "10")),
        3'750'000);
    EXPECT_EQ(facts.codec, "JPEG 2000");
    EXPECT_EQ(facts.picture, (PictureFacts{25.0, 1920u, 1080u, 10u}));
    EXPECT_EQ(facts.bitrate, 3'000'000u);
    EXPECT_EQ(facts.sound_bitrate, std::nullopt);
}

// A rate of 0/1 is a readable zero and is kept as 0.0, but 25/0 has no value and becomes absent.
TEST(EssenceFacts, PictureKeepsAZeroSampleRate) {
    const EssenceFacts zero = facts_of(fmt::format("<r0:CDCIDescriptor>{}{}</r0:CDCIDescriptor>",
                                                   element("PictureCompression", jpeg2000), element("SampleRate", "0/1")),
                                       1);
    EXPECT_EQ(zero.picture->sample_rate, 0.0);
    const EssenceFacts unreadable = facts_of(
        fmt::format("<r0:CDCIDescriptor>{}{}</r0:CDCIDescriptor>", element("PictureCompression", jpeg2000),
                    element("SampleRate", "25/0")),
        1);
    EXPECT_EQ(unreadable.picture->sample_rate, std::nullopt);
}

TEST(EssenceFacts, PictureSizes) {
    // A stored size wins over a sampled one, but only if it can be read as an unsigned number: -1
    // falls back to the sampled 1920. SeparateFields doubles the height from either source, so a
    // sampled 288 becomes 576, while FullFrame and MixedFields leave it alone. Doubling 4294967295
    // would overflow 32 bits, so it stays at the maximum.
    const struct {
        std::string sizes;
        std::optional<std::uint32_t> width;
        std::optional<std::uint32_t> height;
    } cases[] = {
        {element("SampledWidth", "1920") + element("SampledHeight", "1080"), 1920u, 1080u},
        {element("StoredWidth", "-1") + element("SampledWidth", "1920"), 1920u, std::nullopt},
        {element("StoredWidth", "1280") + element("SampledWidth", "1920"), 1280u, std::nullopt},
        {element("StoredWidth", "x") + element("SampledWidth", "y"), std::nullopt, std::nullopt},
        // Field-based storage gives the height of one field: the frame is twice as tall.
        {element("FrameLayout", "SeparateFields") + element("StoredWidth", "1920") + element("StoredHeight", "540"),
         1920u, 1080u},
        {element("FrameLayout", "SeparateFields") + element("SampledHeight", "288"), std::nullopt, 576u},
        {element("FrameLayout", "FullFrame") + element("StoredHeight", "1080"), std::nullopt, 1080u},
        {element("FrameLayout", "MixedFields") + element("StoredHeight", "1080"), std::nullopt, 1080u},
        {element("FrameLayout", "SeparateFields") + element("StoredHeight", "4294967295"), std::nullopt, 4294967295u},
    };
    for (const auto& c : cases) {
        const EssenceFacts facts = facts_of(
            fmt::format("<r0:CDCIDescriptor>{}{}</r0:CDCIDescriptor>", element("PictureCompression", jpeg2000), c.sizes), 1);
        // Stops the test before the checks below read an empty optional.
        ASSERT_TRUE(facts.picture) << c.sizes;
        EXPECT_EQ(facts.picture->width, c.width) << c.sizes;
        EXPECT_EQ(facts.picture->height, c.height) << c.sizes;
    }
}

TEST(EssenceFacts, InterlacedDnxhdIsClassifiedByItsFrame) {
    // DNxHD 120 at 1080i29.97: about 120 Mbit/s for 1920x1080 frames stored as 540-line fields.
    const EssenceFacts facts = facts_of(
        fmt::format("<r0:CDCIDescriptor>{}{}{}{}{}{}</r0:CDCIDescriptor>", element("PictureEssenceCoding", dnxhd),
                    element("FrameLayout", "SeparateFields"), element("SampleRate", "30000/1001"),
                    element("EssenceLength", "2997"), element("StoredWidth", "1920"), element("StoredHeight", "540")),
        1'500'000'000);
    EXPECT_EQ(facts.picture->height, 1080u);
    EXPECT_EQ(facts.codec, "DNxHD 145");
}

TEST(EssenceFacts, Bitrates) {
    const std::string sound = "<r0:WAVEPCMDescriptor>{}</r0:WAVEPCMDescriptor>";
    // The doubled braces survive this first formatting as a single {}, which each case then fills
    // with its own elements. Both templates need fmt::runtime because they are not compile-time
    // format strings.
    const std::string picture = fmt::format("<r0:CDCIDescriptor>{}{{}}</r0:CDCIDescriptor>",
                                            element("PictureEssenceCoding", jpeg2000));
    // A sound descriptor's bytes per second come first: 144,000 x 8 = 1,152,000, whatever its
    // length says. Otherwise the duration is used, so 480,000 samples at 48,000 last 10 seconds
    // and 960,000 bytes give 768,000. A missing length or unusable rate falls back to the first
    // track, where 500 / 25 = 20 seconds and 1000 bytes give 400. A length of zero is a real
    // answer and blocks that fallback. Without a picture or sound descriptor, the result is
    // reported as the sound bitrate. Products too large for 64 bits stop at the maximum.
    const struct {
        const char* what;
        std::string descriptor;
        std::uint64_t file_size;
        std::string first_track;
        std::optional<std::uint64_t> bitrate;
        std::optional<std::uint64_t> sound_bitrate;
    } cases[] = {
        {"sound bytes per second", fmt::format(fmt::runtime(sound), element("AverageBytesPerSecond", "144000") +
                                                                        element("EssenceLength", "1") +
                                                                        element("SampleRate", "48000/1")),
         999, "", std::nullopt, 1'152'000},
        {"sound by duration", fmt::format(fmt::runtime(sound), element("EssenceLength", "480000") +
                                                                   element("SampleRate", "48000/1")),
         960'000, "", std::nullopt, 768'000},
        {"bytes per second past the maximum",
         fmt::format(fmt::runtime(sound), element("AverageBytesPerSecond", "18446744073709551615")), 1, "",
         std::nullopt, std::numeric_limits<std::uint64_t>::max()},
        {"zero length is final",
         fmt::format(fmt::runtime(picture), element("EssenceLength", "0") + element("SampleRate", "25/1")), 1000,
         track("25/1", "500"), std::nullopt, std::nullopt},
        {"no length: first track",
         fmt::format(fmt::runtime(picture), element("SampleRate", "25/1")), 1000, track("25/1", "500"), 400,
         std::nullopt},
        {"rate 0/1: first track",
         fmt::format(fmt::runtime(picture), element("SampleRate", "0/1") + element("EssenceLength", "9")), 1000,
         track("25/1", "500"), 400, std::nullopt},
        {"rate 25/0: first track",
         fmt::format(fmt::runtime(picture), element("SampleRate", "25/0") + element("EssenceLength", "9")), 1000,
         track("25/1", "500"), 400, std::nullopt},
        {"first track without length",
         fmt::format(fmt::runtime(picture), ""), 1000, track("25/1", ""), std::nullopt, std::nullopt},
        {"first track without rate",
         fmt::format(fmt::runtime(picture), ""), 1000, track("", "500"), std::nullopt, std::nullopt},
        {"first track of length 0",
         fmt::format(fmt::runtime(picture), ""), 1000, track("25/1", "0"), std::nullopt, std::nullopt},
        {"only an import descriptor", "<r0:ImportDescriptor/>", 1000, track("25/1", "500"), std::nullopt, 400},
        {"no descriptor at all", "", 1000, track("25/1", "500"), std::nullopt, 400},
        {"empty EssenceDescription", " ", 1000, track("25/1", "500"), std::nullopt, 400},
        {"huge quotient saturates",
         fmt::format(fmt::runtime(picture), element("SampleRate", "1/1") + element("EssenceLength", "1")),
         std::numeric_limits<std::uint64_t>::max(), "", std::numeric_limits<std::uint64_t>::max(), std::nullopt},
    };
    for (const auto& c : cases) {
        const EssenceFacts facts = facts_of(c.descriptor, c.file_size, c.first_track);
        EXPECT_EQ(facts.bitrate, c.bitrate) << c.what;
        EXPECT_EQ(facts.sound_bitrate, c.sound_bitrate) << c.what;
        // Codec and picture facts come from the same descriptor, so one without the other would be
        // an inconsistent result.
        EXPECT_EQ(facts.codec.has_value(), facts.picture.has_value()) << c.what;
    }
}

TEST(EssenceFacts, ChoosesTheFirstOwnEssenceDescriptor) {
    // The first package's TapeDescriptor is passed over although it carries a picture coding. The
    // second package must then win over the third, which holds a direct CDCIDescriptor. Both
    // others use the DNxHD label, so picking either would show in the codec. The names have no
    // namespace prefix here, unlike in facts_of(), and must still be found.
    const std::string xml = fmt::format(
        "<Preface><SourcePackage><EssenceDescription><TapeDescriptor>{0}</TapeDescriptor></EssenceDescription>"
        "</SourcePackage><SourcePackage><EssenceDescription>\n <!-- c --><MultipleDescriptor>"
        "<SubDescriptors><CDCIDescriptor>{1}{2}</CDCIDescriptor></SubDescriptors></MultipleDescriptor>"
        "</EssenceDescription></SourcePackage><SourcePackage><EssenceDescription><CDCIDescriptor>{0}"
        "</CDCIDescriptor></EssenceDescription></SourcePackage></Preface>",
        element("PictureEssenceCoding", dnxhd), element("PictureEssenceCoding", jpeg2000), element("StoredWidth", "640"));
    pugi::xml_document document;
    // parse_comments keeps the comment as a node ahead of MultipleDescriptor, so the reader has to
    // step over it. With parse_default alone it would be dropped and that path left untested.
    ASSERT_TRUE(document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_comments));
    const ElementTree tree = ElementTree::from_document(document);
    const EssenceFacts facts = read_essence_facts(tree.root(), 1);
    EXPECT_EQ(facts.codec, "JPEG 2000");  // the multiple descriptor's sub-descriptor is searched
    // Only the second package has a width, which confirms that the picture facts came from the
    // same sub-descriptor as the codec.
    EXPECT_EQ(facts.picture->width, 640u);
}

}  // namespace
}  // namespace ovik
