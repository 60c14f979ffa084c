/*
 * Pins down how two maps, audio labels grouped by camera and camera keys, become JSON text and are
 * read back. Writing can fail, so it gives a result holding either the text or a CoreError.
 * Reading reports no failure: absent, malformed or wrongly shaped text simply gives an empty map.
 * The tables compare whole maps, so a map that is only partly kept fails its case too.
 */
#include <gtest/gtest.h>

#include "memory/label_maps.hpp"

namespace ovik {
namespace {

TEST(LabelMapsJson, WritesCompactObjectsWithStandardEscapes) {
    EXPECT_EQ(audio_labels_to_json({}), "{}");
    EXPECT_EQ(camera_keys_to_json({}), "{}");
    EXPECT_EQ(audio_labels_to_json({{"C1", {{"A01", "Boom"}, {"A02", "Lav"}}}, {"C2", {}}}),
              R"({"C1":{"A01":"Boom","A02":"Lav"},"C2":{}})");
    EXPECT_EQ(camera_keys_to_json({{"q\"\\", "\b\t\n\f\r\x01\x1f\x7f é/"}}),
              "{\"q\\\"\\\\\":\"\\b\\t\\n\\f\\r\\u0001\\u001f\x7f é/\"}");
}

TEST(LabelMapsJson, TextThatIsNotUtf8IsAJsonError) {
    // One bad byte sits in an innermost value and the other in a key, since both places have to be
    // checked before text is given out.
    for (const auto& result : {audio_labels_to_json({{"C1", {{"A01", "\xff"}}}}),
                               camera_keys_to_json({{"\xc3", "C1"}})}) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), CoreError::Kind::Json);
        EXPECT_TRUE(result.error().text().starts_with("JSON parsing error: ")) << result.error().text();
    }
}

TEST(LabelMapsJson, WrittenMapsReadBackUnchanged) {
    const AudioLabels labels = {{"C1", {{"A01", "Boom \"1\""}, {"A02", "Lav\n"}}}, {"Cäm", {}}, {"", {{"", ""}}}};
    // These keys differ only in letter case, and both must survive, so keys are compared exactly.
    const CameraKeys keys = {{"CAM-A", "C1"}, {"cam-a", "C2"}};
    EXPECT_EQ(audio_labels_from_json(audio_labels_to_json(labels).value()), labels);
    EXPECT_EQ(camera_keys_from_json(camera_keys_to_json(keys).value()), keys);
}

TEST(LabelMapsJson, ReadsAudioLabelsOrFallsBackToEmpty) {
    struct Case {
        std::optional<std::string_view> text;
        AudioLabels expected;
    };
    // The row with the NUL byte states its length, 9 + 1 + 9 = 19, because a string_view made from
    // the bare literal would end at the NUL and look like a valid map.
    const Case cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {"{}", {}},
        {R"({"C1":{"A01":"Boom","A02":"Lav"}})", {{"C1", {{"A01", "Boom"}, {"A02", "Lav"}}}}},
        {" \t\r\n{\"C1\":{}}\n ", {{"C1", {}}}},
        {R"({"C1":{"A01":"[{"}})", {{"C1", {{"A01", "[{"}}}}},
        // Of a member given twice the later one wins.
        {R"({"C1":{"A01":"a"},"C1":{"A02":"b"}})", {{"C1", {{"A02", "b"}}}}},
        // Wrong shapes at any depth lose every camera.
        {R"({"C1":{"A01":"Boom"},"C2":"x"})", {}},
        {R"({"C1":{"A01":"Boom"},"C2":{"A01":1}})", {}},
        {R"({"C1":{"A01":{"deep":"x"}}})", {}},
        {R"({"C1":{"A01":null}})", {}},
        {"[]", {}},
        {"null", {}},
        {"7", {}},
        // Not exactly one value with JSON white space around it.
        {R"({"C1":{}} {})", {}},
        {"\f{\"C1\":{}}", {}},
        {"\xEF\xBB\xBF{\"C1\":{}}", {}},
        {R"({"C1":{})", {}},
        {"{\"C1\":{\"A01\":\"\xff\"}}", {}},
        // The JSON library stops reading at a NUL byte; what follows it is not white space.
        {std::string_view("{\"C1\":{}}\0{\"C2\":{}}", 19), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.value_or("(NULL)")));
        EXPECT_EQ(audio_labels_from_json(c.text), c.expected);
    }
}

TEST(LabelMapsJson, ReadsCameraKeysOrFallsBackToEmpty) {
    struct Case {
        std::optional<std::string_view> text;
        CameraKeys expected;
    };
    // The last row counts 10 bytes, nine of JSON and the NUL, so a NUL with nothing behind it is
    // still enough to lose the map.
    const Case cases[] = {
        {std::nullopt, {}},
        {R"({"CAM-A":"C1","cam-a":"C2"})", {{"CAM-A", "C1"}, {"cam-a", "C2"}}},
        {R"({"a":"b","a":"c"})", {{"a", "c"}}},
        {"[]", {}},
        {"null", {}},
        {"", {}},
        {R"({"a":1})", {}},
        {R"({"a":{}})", {}},
        {R"({"a":"b"} x)", {}},
        {std::string_view("{\"a\":\"b\"}\0", 10), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.value_or("(NULL)")));
        EXPECT_EQ(camera_keys_from_json(c.text), c.expected);
    }
}

TEST(LabelMapsJson, DeepNestingIsRejectedWithoutBuildingIt) {
    // The brackets balance, so the text is well formed and only its depth or shape can rule it
    // out. Code that recursed once per level could run out of stack at 200000 levels and end the
    // test program instead of failing an expectation.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_TRUE(audio_labels_from_json(deep).empty());
    // Here the outer value is an object, so the reader cannot turn the text down by its first
    // character alone.
    EXPECT_TRUE(camera_keys_from_json("{\"a\":" + deep + "}").empty());
}

}  // namespace
}  // namespace ovik
