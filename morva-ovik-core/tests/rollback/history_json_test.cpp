/*
 * Checks the JSON text form of rollback histories in both directions: records built in memory are
 * written with history_to_json or record_to_json, text is read with history_from_json or
 * record_from_json, and many cases do both and compare. The two pairs differ in scope, a whole
 * history under "runs" against one bare run object, and the messages name places accordingly.
 * Failures come back as results without a value, so the tests look at has_value() first and then
 * match cause() or text(), often word for word. Two tests pass a HistoryReadBudget from call to
 * call, which the reads draw down.
 */
#include "rollback/history_json.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace ovik {
namespace {

using ::testing::HasSubstr;

RollbackHistory sample_history() {
    // The braces fill created_utc, operation and entries in that order. Between them the two runs
    // cover an entry without an error, an entry with one, and a run with no entries.
    RollbackRecord run{"2024-05-06T10:30:15Z", RunOperation::Move, {}};
    run.entries.push_back({"C:\\media\\a.mxf", "C:\\media\\A_V01.mxf", RollbackStatus::Done, std::nullopt});
    run.entries.push_back({"/m/b.mxf", "/m/B_A01.mxf", RollbackStatus::Failed, "File exists"});
    return RollbackHistory{{run, RollbackRecord{"2024-05-07T00:00:00Z", RunOperation::Copy, {}}}};
}

TEST(HistoryJson, WritesTheFixedPrettyForm) {
    const auto text = history_to_json(sample_history());
    ASSERT_TRUE(text.has_value()) << text.error().text();
    // The whole text is compared, so member order, the two-space indent and "[]" kept on one line
    // for an empty array are part of the format. The first entry has no error and gets no "error"
    // member at all, not a null. In this raw literal the doubled backslashes are JSON escapes,
    // each standing for one backslash in the path.
    EXPECT_EQ(*text, R"({
  "runs": [
    {
      "created_utc": "2024-05-06T10:30:15Z",
      "operation": "move",
      "entries": [
        {
          "original_path": "C:\\media\\a.mxf",
          "new_path": "C:\\media\\A_V01.mxf",
          "status": "Done"
        },
        {
          "original_path": "/m/b.mxf",
          "new_path": "/m/B_A01.mxf",
          "status": "Failed",
          "error": "File exists"
        }
      ]
    },
    {
      "created_utc": "2024-05-07T00:00:00Z",
      "operation": "copy",
      "entries": []
    }
  ]
})");
    // Reading the exact text back must give an equal history, so nothing the writer leaves out may
    // matter to equality.
    const auto back = history_from_json(*text);
    ASSERT_TRUE(back.has_value()) << back.error().text();
    EXPECT_EQ(*back, sample_history());
}

TEST(HistoryJson, ReadingAcceptsAnyKeyOrderExtraKeysAndNullErrors) {
    const auto run = record_from_json(R"( {"entries": [
        {"status": "RolledBack", "extra": [1, {"x": 2}], "new_path": "/n.mxf", "original_path": "/o.mxf", "error": null},
        {"new_path": "/n2.mxf", "original_path": "/o2.mxf", "status": "Planned"}],
      "note": "ignored", "created_utc": "2024-01-01T00:00:00Z"} )");
    ASSERT_TRUE(run.has_value()) << run.error().text();
    // The text has no "operation" key, and the reader fills in the value that the text "rename"
    // would give.
    EXPECT_EQ(run->operation, run_operation_from_text("rename"));
    ASSERT_EQ(run->entries.size(), 2u);
    // A JSON null for "error" reads as no error, the same as leaving the key out.
    EXPECT_EQ(run->entries[0], (RollbackEntry{"/o.mxf", "/n.mxf", RollbackStatus::RolledBack, std::nullopt}));
    const auto written = record_to_json(*run);
    ASSERT_TRUE(written.has_value());
    // The filled-in operation is written out explicitly, while the unknown "extra" key is dropped
    // on reading and the null error does not come back as a member.
    EXPECT_THAT(*written, HasSubstr("\"operation\": \"rename\""));
    EXPECT_THAT(*written, ::testing::Not(HasSubstr("extra")));
    EXPECT_THAT(*written, ::testing::Not(HasSubstr("error")));
}

// A run's operation is read into its value when it is one of ours; any other text, and the "rename"
// that stands for a missing key, is kept as text so that writing the run gives it back unchanged.
TEST(HistoryJson, OperationTextsRoundTripUnknownOnesIncluded) {
    struct Case {
        const char* member;  // the "operation" member as the file holds it, or nothing
        TextChoice<RunOperation> read;
        const char* written;
    };
    const Case cases[] = {
        {R"("operation": "copy",)", RunOperation::Copy, "copy"},
        {R"("operation": "move",)", RunOperation::Move, "move"},
        {"", run_operation_from_text("rename"), "rename"},
        {R"("operation": "rename",)", run_operation_from_text("rename"), "rename"},
        // Letter case and spaces count, as everywhere the operation is compared.
        {R"("operation": "Copy",)", run_operation_from_text("Copy"), "Copy"},
        {R"("operation": " move",)", run_operation_from_text(" move"), " move"},
        {R"("operation": "",)", run_operation_from_text(""), ""},
        {R"("operation": "déplacer",)", run_operation_from_text("d\xc3\xa9placer"), "d\xc3\xa9placer"},
        // An escape is decoded before the text is compared.
        {R"("operation": "co\u0070y",)", RunOperation::Copy, "copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // Each non-empty member brings its own trailing comma, so the empty one still leaves valid
        // JSON: the object then goes straight from "created_utc" to "entries".
        const std::string text = std::string(R"({"created_utc": "t", )") + c.member + R"( "entries": []})";
        const auto run = record_from_json(text);
        ASSERT_TRUE(run.has_value()) << run.error().text();
        EXPECT_EQ(run->operation, c.read);
        const auto written = record_to_json(*run);
        ASSERT_TRUE(written.has_value()) << written.error().text();
        // dump() adds the quotes and any escapes, and leaves non-ASCII letters as UTF-8 bytes. The
        // closing quote and comma make this a match on the complete value, so a longer operation
        // text that merely starts the same way would fail.
        EXPECT_THAT(*written, HasSubstr(std::string("\"operation\": ") + nlohmann::json(c.written).dump() + ","));
        // A second read shows that the value is stable: what was filled in or kept as text on the
        // first read is now read from a real member with the same result.
        const auto again = record_from_json(*written);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->operation, c.read);
    }
}

TEST(HistoryJson, DamagedHistoriesFailWithTheReadersMessage) {
    struct Case {
        const char* name;
        // Held as std::string because two cases contain NUL bytes, where a const char* would end
        // early.
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "line 1, column 1"},
        {"cut short", "{\"runs\": [{\"created_utc\": \"2024", "missing closing quote"},
        {"cut after a value", "{\"runs\": [", "unexpected end of input"},
        {"not JSON", "rollback", "syntax error"},
        {"byte-order mark", "\xEF\xBB\xBF{\"runs\": []}", "byte-order mark"},
        {"duplicate key", "{\"runs\": [],\n  \"runs\": []}", "duplicate key \"runs\" at line 2, column 8"},
        {"nested duplicate key",
         R"({"runs": [{"created_utc": "t", "entries": [{"original_path": "/a.mxf", "new_path": "/b.mxf", "status": "Done", "status": "Done"}]}]})",
         "duplicate key \"status\""},
        {"text after the value", "{\"runs\": []} x", "syntax error"},
        // A NUL byte would end the library's input: what follows it must not be ignored.
        {"text after a NUL byte", std::string("{\"runs\": []}\0{\"runs\": [1]}", 26), "NUL byte at line 1, column 13"},
        {"NUL bytes after a cut-off write", std::string("{\"runs\": []}\n\0\0", 15), "NUL byte at line 2, column 1"},
        {"top level not an object", "[]", "the history must be an object"},
        {"missing runs", "{}", "missing key \"runs\" in the history object"},
        {"runs not an array", "{\"runs\": {}}", "\"runs\" in the history object must be an array"},
        {"missing created_utc", R"({"runs": [{"entries": []}]})", "missing key \"created_utc\" in runs[0]"},
        {"missing status", R"({"runs": [{"created_utc": "t", "entries": [{"original_path": "/a.mxf", "new_path": "/b"}]}]})",
         "missing key \"status\" in runs[0].entries[0]"},
        {"status in the wrong case",
         R"({"runs": [{"created_utc": "t", "entries": [{"original_path": "/a", "new_path": "/b", "status": "done"}]}]})",
         "unknown status \"done\""},
        {"error of the wrong type",
         R"({"runs": [{"created_utc": "t", "entries": [{"original_path": "/a", "new_path": "/b", "status": "Done", "error": 3}]}]})",
         "\"error\" in runs[0].entries[0] must be a string"},
        {"path of the wrong type",
         R"({"runs": [{"created_utc": "t", "entries": [{"original_path": 1, "new_path": "/b", "status": "Done"}]}]})",
         "\"original_path\" in runs[0].entries[0] must be a string"},
    };
    for (const Case& c : cases) {
        const auto result = history_from_json(c.text);
        ASSERT_FALSE(result.has_value()) << c.name;
        // cause() is matched by substring, so a case fixes only the part of the message that
        // matters to it, not the wording around it.
        EXPECT_THAT(result.error().cause(), HasSubstr(c.message)) << c.name;
    }
}

TEST(HistoryJson, SingleRunFormNamesWhatIsMissing) {
    // A whole history handed to the single-run reader fails on what a run needs: "runs" is just an
    // unknown key here and is passed over. The place is called "the run object", since there is no
    // runs[0] to point to.
    const auto result = record_from_json(R"({"runs": []})");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().cause(), "missing key \"created_utc\" in the run object");
}

// The refusal names the first path that is not text, shown with its bad bytes replaced, and says
// what to do.
std::string invalid_path_text(const std::string& shown) {
    // text() starts with "JSON parsing error: " even though this failure happens while writing.
    // The tests that compare cause() exactly expect no such prefix.
    return "JSON parsing error: " + shown +
           " cannot be recorded in the rollback history (path contains invalid UTF-8 characters): rename the folder "
           "or file so that its name is valid text, then process again";
}

TEST(HistoryJson, PathThatIsNotUnicodeCannotBeWrittenAndIsNamed) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        std::vector<RollbackEntry> entries;
        std::string shown;
        const char* why;
    };
    // In the last case two paths are bad, and the second entry's target wins over the third
    // entry's source because it is written earlier. There \xc3 opens a two-byte character but "("
    // cannot continue it, so only the \xc3 is replaced and the "(" stays in the shown path.
    const Case cases[] = {
        {{{"/m/caf\xff/a.mxf", "/d/A.mxf", RollbackStatus::Planned, std::nullopt}}, "/m/caf" + r + "/a.mxf",
         "a source folder's name"},
        {{{"/m/a.mxf", "/m/\xfe.mxf", RollbackStatus::Planned, std::nullopt}}, "/m/" + r + ".mxf", "a target's name"},
        {{{"/m/a.mxf", "/m/A.mxf", RollbackStatus::Done, std::nullopt},
          {"/m/b.mxf", "/m/\xc3(.mxf", RollbackStatus::Planned, std::nullopt},
          {"/m/\xff.mxf", "/m/C.mxf", RollbackStatus::Planned, std::nullopt}},
         "/m/" + r + "(.mxf", "the first of several, in the order written"},
    };
    for (const Case& c : cases) {
        const RollbackRecord run{"t", RunOperation::Copy, c.entries};
        // A run without entries comes first, so the bad path sits in the second run. The message
        // is still the same as for the run written alone, because it names the path and not the
        // run.
        const auto text = history_to_json(RollbackHistory{{RollbackRecord{"t0", RunOperation::Move, {}}, run}});
        ASSERT_FALSE(text.has_value()) << c.why;
        EXPECT_EQ(text.error().kind(), CoreError::Kind::Json) << c.why;
        EXPECT_EQ(text.error().text(), invalid_path_text(c.shown)) << c.why;
        const auto single = record_to_json(run);
        ASSERT_FALSE(single.has_value()) << c.why;
        EXPECT_EQ(single.error().text(), invalid_path_text(c.shown)) << c.why;
    }
}

// The history is written without the JSON library's document, for speed; its text must still be
// the library's pretty form byte for byte. Each string below is put in every place a string goes.
TEST(HistoryJson, WrittenTextIsTheJsonLibrarysPrettyFormForAnyText) {
    std::string every_control_character;
    // Gives the 32 characters from 0x00 to 0x1F, which JSON does not allow unescaped inside a
    // string.
    for (int c = 0; c < 0x20; ++c) every_control_character += static_cast<char>(c);
    const std::string texts[] = {
        "",
        every_control_character,
        "quote \" backslash \\ slash / delete \x7f",
        "C:\\media\\clip.mxf",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xac \xef\xbf\xbd",  // two-, three- and four-byte characters
        std::string("nul\0inside", 11),
        "{\"runs\": []}",
    };
    using OrderedJson = nlohmann::ordered_json;
    for (const std::string& text : texts) {
        RollbackRecord run{text, run_operation_from_text(text), {}};
        // For the empty text the error is present but empty, which is not the same as absent: it
        // must be written as "error": "" and read back as set. The next entry has no error, so
        // both forms are met for each text.
        run.entries.push_back({"/m/" + text + ".mxf", text, RollbackStatus::Failed, text});
        run.entries.push_back({text, "/n.mxf", RollbackStatus::Planned, std::nullopt});
        const RollbackHistory history{{run, RollbackRecord{"t", RunOperation::Copy, {}}}};

        // Starting from array() matters for a run without entries: a default value would be null
        // and print as "null" instead of "[]". The ordered type keeps members as inserted, where
        // plain nlohmann::json would sort the keys and put "entries" before "operation".
        OrderedJson runs = OrderedJson::array();
        for (const RollbackRecord& record : history.runs) {
            OrderedJson entries = OrderedJson::array();
            for (const RollbackEntry& entry : record.entries) {
                OrderedJson item = {{"original_path", entry.original_path.native()},
                                    {"new_path", entry.new_path.native()},
                                    {"status", std::string(status_name(entry.status))}};
                if (entry.error) item["error"] = *entry.error;
                entries.push_back(item);
            }
            runs.push_back({{"created_utc", record.created_utc}, {"operation", std::string(choice_text(record.operation))}, {"entries", entries}});
        }
        const OrderedJson document = {{"runs", runs}};

        const auto written = history_to_json(history);
        ASSERT_TRUE(written.has_value()) << written.error().text();
        EXPECT_EQ(*written, document.dump(2)) << text;
        const auto single = record_to_json(run);
        ASSERT_TRUE(single.has_value());
        // The single-run form is indented from column one, so it is not simply a slice of the
        // history text, where the same run sits four spaces further in.
        EXPECT_EQ(*single, runs[0].dump(2)) << text;
        const auto back = history_from_json(*written);
        ASSERT_TRUE(back.has_value()) << back.error().text();
        EXPECT_EQ(*back, history);
    }
    const auto empty = history_to_json(RollbackHistory{});
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "{\n  \"runs\": []\n}");
}

TEST(HistoryJson, AnErrorTextThatIsNotUtf8FailsAsTheLibraryFails) {
    // Both paths are valid here, so the only bad byte is in the error text, and the message comes
    // out in the JSON library's wording.
    RollbackRecord run{"t", RunOperation::Copy, {{"/m/a.mxf", "/m/b.mxf", RollbackStatus::Failed, "bad \xff byte"}}};
    const auto text = history_to_json(RollbackHistory{{run}});
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().kind(), CoreError::Kind::Json);
    EXPECT_THAT(text.error().text(), HasSubstr("invalid UTF-8 byte"));
    // A path that is not Unicode is the file format's own error, whatever else is wrong.
    run.entries.push_back({"/m/\xfe.mxf", "/m/c.mxf", RollbackStatus::Planned, std::nullopt});
    // The first entry's bad error text comes before the new entry's bad path, yet the path is what
    // gets reported. The writer therefore cannot just stop at the first invalid string it meets.
    const auto both = record_to_json(run);
    ASSERT_FALSE(both.has_value());
    EXPECT_EQ(both.error().text(), invalid_path_text("/m/\xEF\xBF\xBD.mxf"));
}

TEST(HistoryJson, NestingAndKeysAreBoundedWithAClearError) {
    // The real form nests five levels deep; a value of an unknown key may nest a little more, but a
    // hostile text that nests without end is refused at once, with no stack or memory spent on it.
    const std::string some = "{\"runs\": [], \"x\": " + std::string(10, '[') + std::string(10, ']') + "}";
    EXPECT_TRUE(history_from_json(some).has_value());
    const std::string deep = "{\"runs\": [], \"x\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
    const auto result = history_from_json(deep);
    ASSERT_FALSE(result.has_value());
    // The text before the brackets is 18 characters long, so the first "[" is at column 19 and is
    // level 2, after the object. Level 16 is at column 33, and column 34 is the first bracket too
    // many.
    EXPECT_EQ(result.error().cause(), "nesting deeper than 16 levels at line 1, column 34");
    std::string keys = "{\"runs\": [{\"created_utc\": \"t\", \"entries\": []";
    // The keys are all different, so the duplicate key check cannot fire first. With "created_utc"
    // and "entries" already counted, k61 is the 64th key and k62 goes over the limit.
    for (int i = 0; i < 100000; ++i) keys += ", \"k" + std::to_string(i) + "\": 0";
    const auto wide = history_from_json(keys + "}]}");
    ASSERT_FALSE(wide.has_value());
    EXPECT_THAT(wide.error().cause(), HasSubstr("more than 64 keys in one object"));
    // The brackets are never closed, yet the depth is reported and not the unexpected end, so the
    // limit has to act while the text is being read.
    const auto cut = history_from_json("{\"runs\": [], \"x\": " + std::string(200000, '['));
    ASSERT_FALSE(cut.has_value());
    EXPECT_THAT(cut.error().cause(), HasSubstr("nesting deeper than 16 levels"));
}

TEST(HistoryJson, RecordsReadShareOneBudgetAndFailPastIt) {
    const RollbackRecord run{"t", RunOperation::Move, {{"/m/a.mxf", "/m/b.mxf", RollbackStatus::Done, std::nullopt}}};
    const std::string text = *record_to_json(run);
    HistoryReadBudget budget;
    ASSERT_TRUE(record_from_json(text, budget).has_value());
    // A fresh budget starts at max_history_record_bytes and the read lowers bytes_left, so the
    // difference is the cost of one run. Measuring it keeps the test free of fixed sizes.
    const std::size_t one_run = max_history_record_bytes - budget.bytes_left;
    EXPECT_GT(one_run, 0u);

    // Room for two runs: the third read fails, whichever file it comes from.
    HistoryReadBudget room{2 * one_run};
    EXPECT_TRUE(record_from_json(text, room).has_value());
    // The same run wrapped in a history must also fit in what the first read left over, so both
    // readers draw on the same count.
    EXPECT_TRUE(history_from_json(*history_to_json(RollbackHistory{{run}}), room).has_value());
    const auto third = record_from_json(text, room);
    ASSERT_FALSE(third.has_value());
    // The message gives the fixed 128 MiB limit even though this budget was set far smaller.
    EXPECT_EQ(third.error().cause(), "the rollback history would take more than 128 MiB of memory");
}

TEST(HistoryJson, APathCostsItsTextAlone) {
    // A path of many short components is kept as its text: 200 entries of 8 KB paths count about what
    // their texts take, not forty times as much as when each component was kept apart.
    std::string path;
    // The path comes to 4000 times 2 plus 4, or 8004 characters. With two paths in each of 200
    // entries, the path text alone is 3,201,600 bytes.
    for (int i = 0; i < 4000; ++i) path += "/a";
    path += ".mxf";
    std::string text = R"({"runs": [{"created_utc": "t", "entries": [)";
    for (int i = 0; i < 200; ++i) {
        text += std::string(i == 0 ? "" : ",") + R"({"original_path": ")" + path + R"(", "new_path": ")" + path +
                R"(", "status": "Done"})";
    }
    text += "]}]}";
    HistoryReadBudget budget;
    const auto result = history_from_json(text, budget);
    ASSERT_TRUE(result.has_value()) << result.error().text();
    EXPECT_EQ(result->runs[0].entries[199].new_path, path);
    const std::size_t counted = max_history_record_bytes - budget.bytes_left;
    EXPECT_GT(counted, text.size());
    // The upper bound allows the JSON text plus two RollbackEntry objects per entry and 4096
    // bytes. A cost for each of the 4000 components in a path would go far past that.
    EXPECT_LT(counted, text.size() + 200 * 2 * sizeof(RollbackEntry) + 4096);
}

}  // namespace
}  // namespace ovik
