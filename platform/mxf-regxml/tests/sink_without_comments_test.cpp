// A sink that drops comments is handed none, and everything else exactly as a sink that keeps them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "mxf_regxml/converter.hpp"
#include "mxf_regxml/readers.hpp"
#include "support/mxf_builder.hpp"
#include "support/test_dictionary.hpp"

namespace {

using namespace mxf_regxml::testing;
using ::testing::HasSubstr;

// Writes a text of every event; comments on their own line so that they can be taken out.
class EventLog final : public mxf_regxml::DocumentSink {
public:
    explicit EventLog(bool comments) : comments_(comments) {}

    std::string log;
    int comments_received = 0;

    bool takes_comments() const override { return comments_; }
    void start_element(std::string_view, std::string_view name, std::size_t, std::span<const Attribute> attributes) override {
        log += "<" + std::string(name);
        for (const Attribute& a : attributes) log += " " + std::string(a.name) + "=" + std::string(a.value);
        log += ">";
    }
    void empty_element(std::string_view, std::string_view name, std::size_t) override {
        log += "<" + std::string(name) + "/>";
    }
    void text(std::string_view text) override { log += text; }
    void end_element(std::string_view, std::string_view name, std::size_t) override {
        log += "</" + std::string(name) + ">";
    }
    void comment(std::string_view text, std::size_t) override {
        ++comments_received;
        comments_text += "[" + std::string(text) + "]";
    }
    std::size_t size() const override { return log.size(); }
    std::size_t mark() override { return log.size(); }
    void rewind(std::size_t mark) override { log.resize(mark); }

    std::string comments_text;

private:
    bool comments_;
};

// Each kind of note: a property the dictionary does not know, a value of the wrong size, a strong
// reference to a set the file lacks and a set of an unknown group.
Bytes file_with_every_note() {
    MxfBuilder b = minimal_file();
    Property dark{0xff01, {0xa6, 0x42, 0x99, 0xca, 0x1e, 0x8b, 0x76, 0x6a, 0x4f, 0x63, 0xee, 0x26, 0x2f, 0x3d, 0x48, 0x8f}};
    b.sets[2].items.push_back({dark, Bytes{0xde, 0xad}});
    b.sets[2].items.push_back({edit_rate(), Bytes{0, 0, 0, 25}});
    b.sets[1].items[1].second = batch({uuid(3), uuid(98), uuid(99)});
    Key unknown = material_package_key();
    unknown[13] = 0x7f;
    b.sets.push_back(Set{unknown, {{instance_uid(), uuid(98)}}});
    return b.build();
}

TEST(SinkWithoutComments, GetsEverythingButTheComments) {
    const Bytes file = file_with_every_note();
    EventLog keeping(true);
    EventLog dropping(false);
    mxf_regxml::MemoryReader first(file);
    mxf_regxml::MemoryReader second(file);
    ASSERT_TRUE(mxf_regxml::convert(first, keeping, dictionary()));
    ASSERT_TRUE(mxf_regxml::convert(second, dropping, dictionary()));

    EXPECT_EQ(keeping.comments_received, 4);
    EXPECT_THAT(keeping.comments_text, HasSubstr("[Unknown property\nKey: urn:uuid:"));
    EXPECT_THAT(keeping.comments_text, HasSubstr("[Malformed value of EditRate"));
    EXPECT_THAT(keeping.comments_text, HasSubstr("[Missing set urn:uuid:"));
    EXPECT_THAT(keeping.comments_text, HasSubstr("[Unknown group\nKey: "));
    EXPECT_EQ(dropping.comments_received, 0);
    EXPECT_EQ(dropping.log, keeping.log);
    EXPECT_THAT(dropping.log, HasSubstr("CAM_A_0001"));
}

}  // namespace
