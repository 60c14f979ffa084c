// Each thread keeps the definitions of the local tags it looked up for the next conversion. A
// conversion must never see definitions that belong to another primer pack or another dictionary:
// whatever ran before it on its thread, it writes the document a fresh thread writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "assets/embedded_registers.hpp"
#include "mxf_regxml/converter.hpp"
#include "mxf_regxml/readers.hpp"
#include "support/mxf_builder.hpp"
#include "support/test_dictionary.hpp"

namespace {

using namespace mxf_regxml::testing;
using ::testing::HasSubstr;
using ::testing::Not;

std::string convert_bytes(const Bytes& bytes, const smpte::Dictionary& with) {
    mxf_regxml::MemoryReader reader(bytes);
    std::string xml;
    auto result = mxf_regxml::convert(reader, xml, with);
    return result ? xml : "failed: " + result.error().message;
}

std::string on_fresh_thread(const Bytes& bytes) {
    std::string xml;
    std::thread([&] { xml = convert_bytes(bytes, dictionary()); }).join();
    return xml;
}

// The minimal file, whose primer pack gives tag 4402 to PackageName, and one whose primer pack gives
// the same tag to ComponentLength.
Bytes named_package() { return minimal_file().build(); }
Bytes same_tag_other_element() {
    MxfBuilder b = minimal_file();
    b.sets[2].items[2] = {Property{0x4402, component_length().element}, be(25, 8)};
    return b.build();
}

TEST(LookupsAcrossConversions, AFileWithAnotherPrimerPackGetsItsOwnDefinitions) {
    const Bytes first = named_package();
    const Bytes second = same_tag_other_element();
    const std::string first_alone = on_fresh_thread(first);
    const std::string second_alone = on_fresh_thread(second);
    ASSERT_THAT(first_alone, HasSubstr("PackageName>CAM_A_0001<"));
    ASSERT_THAT(second_alone, HasSubstr("ComponentLength>25<"));

    std::thread([&] {
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(convert_bytes(first, dictionary()), first_alone);
            EXPECT_EQ(convert_bytes(first, dictionary()), first_alone);
            EXPECT_EQ(convert_bytes(second, dictionary()), second_alone);
        }
    }).join();
}

// A dictionary of the embedded registers, where the PackageName element and the MaterialPackage
// group may carry other symbols.
std::unique_ptr<smpte::Dictionary> build_dictionary(const char* package_name_symbol,
                                                    const char* material_package_symbol = "MaterialPackage") {
    const auto registers = ovik::assets::embedded_smpte_registers();
    auto rename = [](std::string& text, std::string_view from, std::string_view to) {
        const std::string symbol = "<Symbol>" + std::string(from) + "</Symbol>";
        const auto at = text.find(symbol);
        if (at == std::string::npos) return false;
        text.replace(at, symbol.size(), "<Symbol>" + std::string(to) + "</Symbol>");
        return true;
    };
    std::string elements(registers.elements);
    std::string groups(registers.groups);
    if (!rename(elements, "PackageName", package_name_symbol)) return nullptr;
    if (!rename(groups, "MaterialPackage", material_package_symbol)) return nullptr;
    auto built = smpte::Dictionary::from_registers(elements, groups, registers.types);
    return built ? std::make_unique<smpte::Dictionary>(std::move(*built)) : nullptr;
}

TEST(LookupsAcrossConversions, ADictionaryBuiltWhereAnotherWasFreedIsNotTakenForIt) {
    const Bytes file = named_package();
    std::thread([&] {
        {
            auto renamed = build_dictionary("PackageLabel", "MasterPackage");
            ASSERT_NE(renamed, nullptr);
            const std::string xml = convert_bytes(file, *renamed);
            EXPECT_THAT(xml, HasSubstr("PackageLabel>CAM_A_0001<"));
            EXPECT_THAT(xml, HasSubstr("<r0:MasterPackage"));
        }
        // The next dictionary may well live where the freed one did.
        auto fresh = build_dictionary("PackageName");
        ASSERT_NE(fresh, nullptr);
        const std::string xml = convert_bytes(file, *fresh);
        EXPECT_THAT(xml, HasSubstr("PackageName>CAM_A_0001<"));
        EXPECT_THAT(xml, HasSubstr("<r0:MaterialPackage"));
        EXPECT_THAT(xml, Not(HasSubstr("PackageLabel")));
        EXPECT_THAT(xml, Not(HasSubstr("MasterPackage")));
    }).join();
}

// Writes a text of every event.
class LoggingSink : public mxf_regxml::DocumentSink {
public:
    std::string log;

    void start_element(std::string_view, std::string_view name, std::size_t, std::span<const Attribute>) override {
        log += "<" + std::string(name) + ">";
    }
    void empty_element(std::string_view, std::string_view name, std::size_t) override {
        log += "<" + std::string(name) + "/>";
    }
    void text(std::string_view text) override { log += text; }
    void end_element(std::string_view, std::string_view name, std::size_t) override {
        log += "</" + std::string(name) + ">";
    }
    void comment(std::string_view text, std::size_t) override { log += "<!--" + std::string(text) + "-->"; }
    std::size_t size() const override { return log.size(); }
    std::size_t mark() override { return log.size(); }
    void rewind(std::size_t mark) override { log.resize(mark); }
};

// Logs every event, and converts another file the first time an element starts.
class ConvertingInside final : public LoggingSink {
public:
    explicit ConvertingInside(const Bytes* inner) : inner_(inner) {}

    std::string inner_document;

    void start_element(std::string_view name_space, std::string_view name, std::size_t depth,
                       std::span<const Attribute> attributes) override {
        if (inner_ != nullptr) {
            inner_document = convert_bytes(*inner_, dictionary());
            inner_ = nullptr;
        }
        LoggingSink::start_element(name_space, name, depth, attributes);
    }

private:
    const Bytes* inner_;
};

TEST(LookupsAcrossConversions, AConversionStartedFromInsideASinkLeavesTheOuterOneItsDefinitions) {
    const Bytes outer = named_package();
    const Bytes inner = same_tag_other_element();
    std::thread([&] {
        ConvertingInside plain(nullptr);
        mxf_regxml::MemoryReader plain_reader(outer);
        ASSERT_TRUE(mxf_regxml::convert(plain_reader, plain, dictionary()));

        ConvertingInside nesting(&inner);
        mxf_regxml::MemoryReader nesting_reader(outer);
        ASSERT_TRUE(mxf_regxml::convert(nesting_reader, nesting, dictionary()));
        EXPECT_THAT(nesting.inner_document, HasSubstr("ComponentLength>25<"));
        EXPECT_EQ(nesting.log, plain.log);
        EXPECT_THAT(nesting.log, HasSubstr("<PackageName>CAM_A_0001</PackageName>"));
    }).join();
}

// Logs every element and text; takes the text of every element or of none, and counts how often it
// is asked. Sinks with the same key answer alike.
class AnsweringByName final : public LoggingSink {
public:
    AnsweringByName(const void* key, bool takes) : key_(key), takes_(takes) {}

    mutable int asked = 0;

    bool takes_text(std::string_view) const override {
        ++asked;
        return takes_;
    }
    bool takes_empty(std::string_view) const override {
        ++asked;
        return true;
    }
    const void* answers_by_name() const override { return key_; }
    // Comments are not part of what this sink's log compares.
    void comment(std::string_view, std::size_t) override {}

private:
    const void* key_;
    bool takes_;
};

struct Converted {
    std::string log;
    int asked = 0;
};

Converted convert_into(AnsweringByName sink, const Bytes& bytes, const smpte::Dictionary& with) {
    mxf_regxml::MemoryReader reader(bytes);
    if (!mxf_regxml::convert(reader, sink, with)) return {"failed", sink.asked};
    return {sink.log, sink.asked};
}

TEST(LookupsAcrossConversions, AnswersByNameAreAskedOncePerThreadForEachSinkKindAndDictionary) {
    const Bytes file = named_package();
    static const int taking = 0;
    static const int dropping = 0;
    std::thread([&] {
        const Converted first = convert_into(AnsweringByName(&taking, true), file, dictionary());
        const Converted again = convert_into(AnsweringByName(&taking, true), file, dictionary());
        EXPECT_THAT(first.log, HasSubstr("<PackageName>CAM_A_0001</PackageName>"));
        EXPECT_GT(first.asked, 0);
        EXPECT_EQ(again.asked, 0);
        EXPECT_EQ(again.log, first.log);

        // Another kind of sink is asked for its own answers, and the first kind again after it.
        const Converted other = convert_into(AnsweringByName(&dropping, false), file, dictionary());
        EXPECT_GT(other.asked, 0);
        EXPECT_THAT(other.log, HasSubstr("<PackageName/>"));
        const Converted back = convert_into(AnsweringByName(&taking, true), file, dictionary());
        EXPECT_GT(back.asked, 0);
        EXPECT_EQ(back.log, first.log);

        // A sink without a key is asked in every conversion.
        const Converted unkeyed = convert_into(AnsweringByName(nullptr, true), file, dictionary());
        EXPECT_EQ(convert_into(AnsweringByName(nullptr, true), file, dictionary()).asked, unkeyed.asked);
        EXPECT_EQ(unkeyed.log, first.log);

        // Names of a freed dictionary are not taken for those of one built where it lived.
        {
            auto renamed = build_dictionary("PackageLabel");
            ASSERT_NE(renamed, nullptr);
            EXPECT_THAT(convert_into(AnsweringByName(&taking, true), file, *renamed).log,
                        HasSubstr("<PackageLabel>CAM_A_0001</PackageLabel>"));
        }
        auto fresh = build_dictionary("PackageName");
        ASSERT_NE(fresh, nullptr);
        const Converted rebuilt = convert_into(AnsweringByName(&taking, true), file, *fresh);
        EXPECT_GT(rebuilt.asked, 0);
        EXPECT_EQ(rebuilt.log, first.log);
    }).join();
}

}  // namespace
