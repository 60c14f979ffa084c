// Hostile or broken input ends in a clear error (or a well-formed document), never a crash, a hang
// or an unbounded allocation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <string>

#include "mxf_regxml/converter.hpp"
#include "mxf_regxml/readers.hpp"
#include "support/mxf_builder.hpp"
#include "support/test_dictionary.hpp"

namespace {

using namespace mxf_regxml::testing;
using ::testing::HasSubstr;

// Runs a conversion on bytes held in memory and hands back either the document or the error's
// message. The output string starts out filled, so the check for emptiness after a failure shows
// that the converter cleared it, not merely that it wrote nothing. That check is an EXPECT, so the
// caller still gets the message to compare.
std::expected<std::string, std::string> convert_bytes(const Bytes& bytes, const mxf_regxml::Options& options = {}) {
    mxf_regxml::MemoryReader reader(bytes);
    std::string xml = "left over";
    auto result = mxf_regxml::convert(reader, xml, dictionary(), options);
    if (!result) {
        EXPECT_TRUE(xml.empty()) << "a failed conversion leaves no partial document";
        return std::unexpected(result.error().message);
    }
    return xml;
}

// For inputs that must be refused. If the conversion succeeds after all, the test is marked as
// failed and an empty string comes back, so a HasSubstr check on the result fails too instead of
// reading an error that isn't there.
std::string convert_error(const Bytes& bytes, const mxf_regxml::Options& options = {}) {
    auto result = convert_bytes(bytes, options);
    EXPECT_FALSE(result) << "expected a failure, got a document";
    return result ? std::string() : result.error();
}

// Tells only whether pugixml can parse the text. The encoding is fixed as UTF-8, so the parser
// doesn't guess it from the first bytes.
bool well_formed(const std::string& xml) {
    pugi::xml_document doc;
    return doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
}

// Strong references of a sequence nested `levels` deep under the material package's tracks.
MxfBuilder nested_sequences(int levels) {
    // The minimal file's sets are, in order, the Preface, the content storage (id 2) and the
    // material package (id 3). The tests below reach them by these positions, so a change of order
    // in the builder changes what they damage.
    MxfBuilder b = minimal_file();
    b.sets[2].items.push_back({package_tracks(), batch({uuid(10)})});
    for (int i = 0; i < levels; ++i) {
        // Ids start at 10 to stay clear of the minimal file's own. They must fit one byte: 200
        // levels use 10 to 209, and more than 246 levels would wrap round to 0 and then meet ids
        // already in use.
        auto id = static_cast<std::uint8_t>(10 + i);
        Set s{sequence_key(), {{instance_uid(), uuid(id)}}};
        // Each sequence but the last refers to the next one. The last gets no reference, so the
        // chain ends without pointing at a set that doesn't exist.
        if (i + 1 < levels) s.items.push_back({component_objects(), batch({uuid(static_cast<std::uint8_t>(id + 1))})});
        b.sets.push_back(s);
    }
    return b;
}

// Checks the unchanged minimal file first, since the other tests start from it and blame what they
// alter for the outcome.
TEST(Build, MinimalFileConvertsToTheSetTree) {
    auto xml = convert_bytes(minimal_file().build());
    ASSERT_TRUE(xml) << xml.error();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml->data(), xml->size()));
    // The writer numbers prefixes in the order of first use, so r0, r1 and r2 here depend on the
    // order in which set names, property names and the uid attribute's namespace first appear. A
    // step that finds no child gives a null node, and further steps on it stay null, so one check
    // at the end covers the whole path.
    auto package = doc.document_element().child("r1:ContentStorageObject").child("r0:ContentStorage")
                       .child("r1:Packages").child("r0:MaterialPackage");
    ASSERT_TRUE(package) << *xml;
    EXPECT_STREQ(package.child_value("r1:PackageName"), "CAM_A_0001");
    EXPECT_THAT(package.attribute("r2:uid").value(), HasSubstr("urn:smpte:umid:060a2b34.01010105."));
}

// The limit counts the bytes before the partition pack and is inclusive: with the default options
// a pack at offset 65,536 is found, and one at 65,537 is not.
TEST(Partition, RunInIsAcceptedUpToTheSearchLimitAndNotBeyond) {
    struct Case {
        std::size_t run_in;
        bool converts;
    } cases[] = {{0, true}, {1, true}, {4096, true}, {65'536, true}, {65'537, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run_in);
        MxfBuilder b = minimal_file();
        b.run_in = c.run_in;
        auto xml = convert_bytes(b.build());
        EXPECT_EQ(bool(xml), c.converts) << (xml ? "" : xml.error());
        if (!c.converts) {
            EXPECT_THAT(xml.error(), HasSubstr("no header partition pack"));
        }
    }
}

// Fill lies between the partition pack and the primer pack, and the header's byte count may or may
// not include it. The same file is converted with the count left to the builder, with a count of
// 0, and with a count that includes the fill.
TEST(Partition, FillBeforeThePrimerIsSkippedWhicheverWayTheHeaderIsCounted) {
    MxfBuilder b = minimal_file();
    b.fill_after_partition = 200;
    EXPECT_TRUE(convert_bytes(b.build()));
    b.header_byte_count = 0;  // an open header without a count
    EXPECT_TRUE(convert_bytes(b.build()));
    // Counted from the end of the partition pack (fill included) in a file that ends with its header.
    b.header_byte_count = std::nullopt;
    // The partition pack takes 108 bytes; the fill takes a 16-byte key, a 4-byte length and 200
    // bytes of value, 220 in all. Subtracting both from the file's size leaves the bytes from the
    // primer pack to the end, and the next line adds the 220 back to count from the end of the
    // partition pack.
    const std::size_t from_primer = b.build().size() - 108 - (16 + 4 + 200);
    b.header_byte_count = from_primer + 16 + 4 + 200;
    auto xml = convert_bytes(b.build());
    EXPECT_TRUE(xml) << xml.error();
}

// Covers a text longer than the default search range, an empty file, and five bytes that begin
// like a key but are too short to hold one.
TEST(BadInput, NotMxf) {
    const std::string text(100'000, 'x');
    EXPECT_THAT(convert_error(Bytes(text.begin(), text.end())), HasSubstr("not an MXF file"));
    EXPECT_THAT(convert_error(Bytes{}), HasSubstr("not an MXF file"));
    EXPECT_THAT(convert_error(Bytes(5, 0x06)), HasSubstr("not an MXF file"));
}

// Cuts the file at every size from 0 to one byte short. Nothing follows the header in this file,
// so even the loss of the last byte damages it. The whole file must convert first, or the failures
// would prove nothing about the cuts.
TEST(BadInput, EveryTruncationOfTheHeaderFails) {
    const Bytes full = minimal_file().build();
    ASSERT_TRUE(convert_bytes(full));
    for (std::size_t size = 0; size < full.size(); ++size) {
        SCOPED_TRACE(size);
        auto result = convert_bytes(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
        // Stops at the first size that converts, because the next line may read the error only if
        // there is one.
        ASSERT_FALSE(result);
        EXPECT_FALSE(result.error().empty());
    }
}

TEST(BadInput, LengthsThatCannotBeTrusted) {
    struct Case {
        const char* name;
        Bytes trailing_length;  // BER length of a packet placed after the header
        const char* message;
    } cases[] = {
        {"length past the end of the file", ber(1'000'000'000, 4), "past the end of the file"},
        {"nine-byte length", Bytes{0x89, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "BER length of 9 bytes"},
        {"indefinite length", Bytes{0x80}, "indefinite BER length"},
    };
    // In a BER length, a first byte of 0x80 alone means indefinite, and 0x80 plus n means that n
    // bytes of length follow. So 0x89 announces nine bytes, which here spell the harmless value 1:
    // the form of the length is what gets refused, not its size.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MxfBuilder b = minimal_file();
        // An extra set inside the counted header carries the bad length.
        const Key key = content_storage_key();
        Bytes bad_set(key.begin(), key.end());
        bad_set.insert(bad_set.end(), c.trailing_length.begin(), c.trailing_length.end());
        // Leaves 64 bytes of value after the length, so that the file doesn't simply end there and
        // the length itself is the fault.
        bad_set.resize(bad_set.size() + 64, 0);
        b.trailing = bad_set;
        // The header is counted from the primer pack (after the 108-byte partition pack) to the end.
        b.header_byte_count = b.build().size() - 108;
        EXPECT_THAT(convert_error(b.build()), HasSubstr(c.message));
    }
}

TEST(BadInput, ArrayCountLargerThanItsValue) {
    MxfBuilder b = minimal_file();
    // This item is the content storage's list of packages. It holds one reference, while its count
    // claims 1000.
    b.sets[1].items[1].second = batch({uuid(3)}, 1000);
    EXPECT_THAT(convert_error(b.build()), HasSubstr("claims 1000 items"));
    // Here 2^28 items of 2^28 bytes make 2^56, whose low 32 bits are all zero. A product kept in
    // 32 bits would be 0 and seem to fit in the value.
    b.sets[1].items[1].second = batch({uuid(3)}, 0x10000000, 0x10000000);  // count x size overflows 32 bits
    EXPECT_THAT(convert_error(b.build()), HasSubstr("claims"));
}

TEST(BadInput, PrimerCountLargerThanItsValue) {
    MxfBuilder b = minimal_file();
    Bytes file = b.build();
    // The primer's count follows its key and 4-byte BER length.
    const Bytes primer_key = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x05};
    auto at = std::search(file.begin(), file.end(), primer_key.begin(), primer_key.end()) - file.begin();
    // Offset 20 is the 16-byte key plus the 4-byte length, so this is the high byte of the
    // big-endian count, which becomes at least 0x7f000000, over two billion entries.
    file[at + 20] = 0x7f;
    EXPECT_THAT(convert_error(file), HasSubstr("primer pack count"));
}

TEST(BadInput, ReferenceGraphFaults) {
    {
        SCOPED_TRACE("cycle");
        MxfBuilder b = minimal_file();
        // The content storage already refers to the package, so this closes the loop 2, 3, 2.
        b.sets[2].items.push_back({package_tracks(), batch({uuid(2)})});  // package -> content storage
        EXPECT_THAT(convert_error(b.build()), HasSubstr("cycle"));
    }
    {
        SCOPED_TRACE("self reference");
        MxfBuilder b = minimal_file();
        b.sets[2].items.push_back({package_tracks(), batch({uuid(3)})});
        EXPECT_THAT(convert_error(b.build()), HasSubstr("cycle"));
    }
    {
        SCOPED_TRACE("referenced twice");
        MxfBuilder b = minimal_file();
        // No loop here: the same package is listed twice by one parent, which is refused as well,
        // with a message of its own.
        b.sets[1].items[1].second = batch({uuid(3), uuid(3)});
        EXPECT_THAT(convert_error(b.build()), HasSubstr("referenced twice"));
    }
    {
        SCOPED_TRACE("two sets with one InstanceUID");
        MxfBuilder b = minimal_file();
        // The copy brings its InstanceUID along, so two sets now answer to id 3. Pushing a
        // vector's own element is allowed even when the vector has to grow.
        b.sets.push_back(b.sets[2]);
        EXPECT_THAT(convert_error(b.build()), HasSubstr("share the InstanceUID"));
    }
    {
        SCOPED_TRACE("no Preface");
        MxfBuilder b = minimal_file();
        b.sets.erase(b.sets.begin());
        EXPECT_THAT(convert_error(b.build()), HasSubstr("no Preface"));
    }
}

// Of two faults in one header, the one that comes first in the file is the one reported, whether it
// is a repeated InstanceUID or anything else.
TEST(BadInput, TheFirstOfTwoFaultsIsReported) {
    const Bytes name = utf16(u"CAM_A_0001");
    // Makes the package name item of the `nth` set that holds it claim more bytes than its set has.
    auto overrun_name = [&](Bytes file, int nth) {
        // Finds the matches one after another, each search starting one byte past the previous
        // match, so nth 0 is the first package's name and nth 1 the repeated one's. The two bytes
        // before the name are its item length, high byte first; 0x40 there makes it claim at least
        // 16,384 bytes.
        auto at = file.begin();
        for (int i = 0; i <= nth; ++i) at = std::search(i == 0 ? file.begin() : at + 1, file.end(), name.begin(), name.end());
        at[-2] = 0x40;
        return file;
    };
    MxfBuilder repeated = minimal_file();
    repeated.sets.push_back(repeated.sets[2]);  // the package again, InstanceUID and all
    MxfBuilder repeated_then_more = repeated;
    repeated_then_more.sets.push_back({sequence_key(), {{instance_uid(), uuid(20)}}});
    MxfBuilder repeated_without_preface = repeated;
    repeated_without_preface.sets.erase(repeated_without_preface.sets.begin());
    mxf_regxml::Options four_sets;
    // The repeated package is the fourth set and the extra sequence the fifth, so with a limit of
    // 4 the repeat is met before the limit is passed.
    four_sets.max_sets = 4;

    struct Case {
        const char* name;
        Bytes file;
        mxf_regxml::Options options;
        const char* message;
    };
    const Case cases[] = {
        {"repeat, then an item past its set", overrun_name(repeated.build(), 1), {}, "share the InstanceUID"},
        {"item past its set, then a repeat", overrun_name(repeated.build(), 0), {}, "runs past the end of the set"},
        {"repeat, then the limit of sets", repeated_then_more.build(), four_sets, "share the InstanceUID"},
        {"repeat, and no Preface", repeated_without_preface.build(), {}, "share the InstanceUID"},
    };
    // The first two cases differ only in which copy of the package is damaged: the second copy
    // comes after the repeated InstanceUID, the first before it. The lack of a Preface is certain
    // only once all sets are read, so it yields to the repeat.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(convert_error(c.file, c.options), HasSubstr(c.message));
    }
}

TEST(BadInput, MissingTargetOfAStrongReferenceIsNoted) {
    MxfBuilder b = minimal_file();
    // No set has id 99. A dangling reference doesn't end the conversion: a comment stands in for
    // the set, and the package listed before it is still written.
    b.sets[1].items[1].second = batch({uuid(3), uuid(99)});
    auto xml = convert_bytes(b.build());
    ASSERT_TRUE(xml) << xml.error();
    EXPECT_THAT(*xml, HasSubstr("<!--Missing set urn:uuid:"));
    EXPECT_THAT(*xml, HasSubstr("CAM_A_0001"));
}

TEST(BadInput, SetItemRunningPastItsSet) {
    MxfBuilder b = minimal_file();
    Bytes file = b.build();
    // The package name's 2-byte length is the last item of the file: make it claim more.
    const Bytes name = utf16(u"CAM_A_0001");
    auto at = std::search(file.begin(), file.end(), name.begin(), name.end()) - file.begin();
    // This is the high byte of the length, so the item claims at least 16,384 bytes. As the last
    // item it then overruns the file as well as its set, and the error must name the set.
    file[at - 2] = 0x40;
    EXPECT_THAT(convert_error(file), HasSubstr("runs past the end of the set"));
}

TEST(Nesting, DeepChainsStopAtTheDepthLimit) {
    const Bytes deep = nested_sequences(200).build();
    EXPECT_THAT(convert_error(deep), HasSubstr("deeper than the limit of 64"));
    mxf_regxml::Options roomy;
    // The same bytes convert once the limit is raised, which shows that the depth alone was
    // refused before.
    roomy.max_depth = 1000;
    auto xml = convert_bytes(deep, roomy);
    ASSERT_TRUE(xml) << xml.error();
    EXPECT_TRUE(well_formed(*xml));
}

TEST(Caps, EachLimitEndsTheConversionWithItsName) {
    const Bytes file = minimal_file().build();
    struct Case {
        const char* name;
        mxf_regxml::Options options;
        const char* message;
    };
    mxf_regxml::Options value;
    value.max_value_length = 40;
    mxf_regxml::Options header;
    header.max_header_bytes = 100;
    mxf_regxml::Options depth;
    depth.max_depth = 3;
    mxf_regxml::Options output;
    output.max_output_bytes = 300;
    mxf_regxml::Options sets;
    sets.max_sets = 2;  // the file holds three
    mxf_regxml::Options search;
    search.partition_search_limit = 0;
    // Each entry tightens one limit and leaves the others at their defaults, so the error can be
    // tied to that limit. The table holds copies of the options, so changing one of them after the
    // loop doesn't alter it.
    const Case cases[] = {
        {"largest value", value, "exceeds the limit of 40 bytes"},
        {"header bytes", header, "exceeds the limit of 100 bytes"},
        {"nesting depth", depth, "deeper than the limit of 3"},
        {"output size", output, "larger than the limit of 300 bytes"},
        {"number of sets", sets, "more than the limit of 2 sets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(convert_error(file, c.options), HasSubstr(c.message));
    }
    // Exactly as many sets as the limit allows is accepted; only one more is refused.
    sets.max_sets = 3;
    EXPECT_TRUE(convert_bytes(file, sets));
    // A search limit of 0 still finds a pack at the first byte, and only there.
    EXPECT_TRUE(convert_bytes(file, search));
    MxfBuilder shifted = minimal_file();
    shifted.run_in = 1;
    EXPECT_THAT(convert_error(shifted.build(), search), HasSubstr("no header partition pack"));
}

TEST(Caps, HeaderCountReachingPastTheFileFails) {
    MxfBuilder b = minimal_file();
    // The count stands in the partition pack and reaches far past the end of this small file,
    // while the lengths of the sets themselves remain correct.
    b.header_byte_count = 1'000'000;
    EXPECT_THAT(convert_error(b.build()), HasSubstr("runs past the end of the file"));
}

TEST(Text, StringsAreMadeSafeForXml) {
    // The expected text is what an XML parser gives back, with escapes undone, not the bytes of
    // the document. Each character XML can't hold becomes one U+FFFD, and its neighbours stay: the
    // x after the lone surrogate survives. Lone surrogates are added as char16_t values because a
    // string literal can't spell them, and the zero because a literal converted to a string would
    // end there. Text after a zero is dropped.
    struct Case {
        std::u16string name;
        std::string expected;
    } cases[] = {
        {u"<A&B>\"q\"", "<A&B>\"q\""},
        {u"caf\u00e9 \u6771\u4eac", "caf\u00e9 \u6771\u4eac"},
        {u"bell\u0007end", "bell\ufffdend"},
        {std::u16string(u"lone ") + char16_t(0xd800) + u"x", "lone \ufffdx"},
        {std::u16string(u"low ") + char16_t(0xdc00), "low \ufffd"},
        {u"pair \U0001f600", "pair \U0001f600"},
        {std::u16string(u"stop") + char16_t(0) + u"hidden", "stop"},
        {u"\ufffe", "\ufffd"},
        // Line ends survive the round trip through an XML reader exactly as written.
        {u"two\r\nlines\rand\tmore", "two\r\nlines\rand\tmore"},
    };
    // An XML parser turns a raw carriage return into a line feed, so the case with line ends
    // passes only if the writer escapes it.
    for (const Case& c : cases) {
        MxfBuilder b = minimal_file();
        b.sets[2].items[2].second = utf16(c.name);
        auto xml = convert_bytes(b.build());
        ASSERT_TRUE(xml) << xml.error();
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(xml->data(), xml->size())) << *xml;
        auto package = doc.document_element().child("r1:ContentStorageObject").child("r0:ContentStorage")
                           .child("r1:Packages").child("r0:MaterialPackage");
        EXPECT_EQ(std::string(package.child_value("r1:PackageName")), c.expected);
        EXPECT_EQ(xml->find("$#"), std::string::npos) << "only XML's own escapes";
    }
}

TEST(Text, DarkPropertiesBecomeComments) {
    MxfBuilder b = minimal_file();
    // The document shows this key as a UUID with its two halves swapped: the last eight bytes,
    // 4f63ee26 2f3d488f, come first, then a64299ca 1e8b766a.
    Property dark{0xff01, {0xa6, 0x42, 0x99, 0xca, 0x1e, 0x8b, 0x76, 0x6a, 0x4f, 0x63, 0xee, 0x26, 0x2f, 0x3d, 0x48, 0x8f}};
    // The value ends in two bytes of 0x2d, the code of a hyphen. XML forbids two hyphens in a row
    // inside a comment, and writing the data as hex digits keeps them out.
    b.sets[2].items.push_back({dark, Bytes{0xde, 0xad, 0x2d, 0x2d}});
    auto xml = convert_bytes(b.build());
    ASSERT_TRUE(xml) << xml.error();
    EXPECT_THAT(*xml, HasSubstr("Unknown property\nKey: urn:uuid:4f63ee26-2f3d-488f-a642-99ca1e8b766a\nData: dead2d2d"));
    EXPECT_TRUE(well_formed(*xml));
}

TEST(Text, ValuesOfTheWrongSizeBecomeComments) {
    MxfBuilder b = minimal_file();
    // A value of the wrong size is not fatal: the property is replaced by a comment that names it,
    // and the document goes on.
    b.sets[2].items.push_back({edit_rate(), Bytes{0, 0, 0, 25}});  // a rational needs 8 bytes
    auto xml = convert_bytes(b.build());
    ASSERT_TRUE(xml) << xml.error();
    EXPECT_THAT(*xml, HasSubstr("<!--Malformed value of EditRate"));
    EXPECT_TRUE(well_formed(*xml));
}

TEST(Readers, FileReaderOpensReadOnlyAndReportsMissingFiles) {
    auto missing = mxf_regxml::FileReader::open("/nonexistent/file.mxf");
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error(), HasSubstr("No such file"));
    // A directory exists and can be opened for reading on POSIX systems, so a successful open call
    // is not enough for a file to be accepted.
    EXPECT_FALSE(mxf_regxml::FileReader::open("/tmp"));
}

// A FIFO without a writer is refused at once: opening it must not wait for one.
TEST(Readers, FileReaderRefusesAFifoWithoutWaiting) {
    // The process id in the name keeps test runs at the same time from using the same path.
    const auto fifo = std::filesystem::temp_directory_path() / ("mxf-regxml-fifo-" + std::to_string(::getpid()));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto opened = mxf_regxml::FileReader::open(fifo.string());
    // Removed before the checks, so that a failed assertion doesn't leave the FIFO behind.
    std::filesystem::remove(fifo);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "not a regular file");
}

TEST(Readers, MemoryReaderReadsPastTheEndAsNothing) {
    const Bytes bytes = {1, 2, 3};
    mxf_regxml::MemoryReader reader(bytes);
    std::uint8_t buffer[8];
    // Asks for eight bytes where two are left: the count returned is what was there, and a short
    // read is not an error. Reading exactly at the end gives 0 in the same way.
    EXPECT_EQ(*reader.read_at(1, buffer), 2u);
    EXPECT_EQ(buffer[1], 3);
    EXPECT_EQ(*reader.read_at(3, buffer), 0u);
    // With the largest offset, offset plus 8 wraps round to 7, and size minus offset wraps to 4,
    // which looks like four bytes left. The offset has to be compared with the size before any
    // such sum.
    EXPECT_EQ(*reader.read_at(~std::uint64_t{0}, buffer), 0u);
}

}  // namespace
