// The bounds of a folder's history at the scale of real work: what the program writes it reads back,
// a run that would outgrow the history is refused before any file moves, and error texts never push
// a history past what the reader takes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "pipeline/perform_run.hpp"
#include "rollback/history_files.hpp"
#include "rollback/history_io.hpp"
#include "rollback/history_json.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::read_file;
using testing::rename_op;
using testing::ScratchFolder;
using testing::write_file;

// A run of `files` files of a usual media folder, renamed in place.
RollbackRecord media_run(std::size_t run, std::size_t files) {
    RollbackRecord record{"2024-05-01T10:00:00Z", RunOperation::Move, {}};
    record.entries.reserve(files);
    for (std::size_t i = 0; i < files; ++i) {
        const std::string n = std::to_string(run) + "_" + std::to_string(i);
        record.entries.push_back(RollbackEntry{"/srv/avid/Avid MediaFiles/MXF/1/A001C" + n + "_240501_R1AB.V01.mxf",
                                               "/srv/avid/Avid MediaFiles/MXF/1/ShowName_240501_A_Hi_V01_" + n + ".mxf",
                                               RollbackStatus::Done, std::nullopt});
    }
    return record;
}

std::size_t entry_count(const RollbackHistory& history) {
    std::size_t count = 0;
    for (const RollbackRecord& run : history.runs) count += run.entries.size();
    return count;
}

TEST(HistoryBounds, TwentyFiveRunsOfTenThousandFilesAreKeptAndReadBack) {
    // One folder renamed in place again and again: every run stays undoable, and one more is taken.
    ScratchFolder dir;
    RollbackHistory history;
    for (std::size_t run = 0; run < 25; ++run) history.runs.push_back(media_run(run, 10000));
    ASSERT_TRUE(save_history(dir.path(), history).has_value());
    const auto loaded = load_history(dir.path());
    ASSERT_TRUE(loaded.has_value()) << loaded.error().text();
    EXPECT_EQ(entry_count(*loaded), 250000u);
    EXPECT_EQ(loaded->runs[24].entries[9999], history.runs[24].entries[9999]);

    std::vector<PathPair> more;
    for (const RollbackEntry& entry : media_run(25, 10000).entries) more.emplace_back(entry.original_path.native(), entry.new_path.native());
    const auto recorded = record_run(dir.path(), more, RunOperation::Move);
    ASSERT_TRUE(recorded.has_value()) << recorded.error().text();
    const auto again = load_history(dir.path());
    ASSERT_TRUE(again.has_value()) << again.error().text();
    EXPECT_EQ(again->runs.size(), 26u);
}

TEST(HistoryBounds, ARunThatWouldOutgrowTheHistoryIsRefusedBeforeAnyFileMoves) {
    // A history filled to just below the room a new run may take: one more file does not fit.
    const RollbackEntry small{"/m/a.mxf", "/m/b.mxf", RollbackStatus::Done, std::nullopt};
    const RollbackHistory empty_run{{RollbackRecord{"2024-05-01T10:00:00Z", RunOperation::Move, {}}}};
    RollbackHistory one_entry = empty_run;
    one_entry.runs[0].entries.push_back(small);
    const std::size_t per_entry = history_read_cost(one_entry) - history_read_cost(empty_run);
    const std::size_t room = max_history_record_bytes / 8 * 7;
    RollbackHistory full = empty_run;
    full.runs[0].entries.assign((room - history_read_cost(empty_run)) / per_entry, small);

    ScratchFolder dir;
    ASSERT_TRUE(save_history(dir.path(), full).has_value());
    const auto size_before = fs::file_size(dir / "rollback.ovik");
    write_file(dir / "A001.mxf", "media");
    const auto run = testing::perform_run_in(dir.path(), {rename_op(dir / "A001.mxf", dir / "Show_V01.mxf")}, RunOperation::Move);
    ASSERT_FALSE(run.has_value());
    EXPECT_THAT(run.error().text(),
                HasSubstr("the rollback history of " + dir.path().string() + " is full: with this run of 1 files"));
    EXPECT_THAT(run.error().text(), HasSubstr("Process into another folder"));
    EXPECT_EQ(read_file(dir / "A001.mxf"), "media");
    EXPECT_FALSE(testing::exists_no_follow(dir / "Show_V01.mxf"));
    EXPECT_EQ(fs::file_size(dir / "rollback.ovik"), size_before);
    const auto kept = load_history(dir.path());
    ASSERT_TRUE(kept.has_value()) << kept.error().text();
    EXPECT_EQ(kept->runs.size(), 1u);
}

TEST(HistoryBounds, ErrorTextsAreCutShortSoThatTheHistoryStaysReadable) {
    // Undos that failed with long texts on every entry would push the history past what the reader
    // takes: the texts are cut, the paths and statuses kept.
    RollbackHistory history = {{media_run(0, 150)}};
    for (RollbackEntry& entry : history.runs[0].entries) entry.error = std::string(900 * 1024, 'x') + "\u00e9";
    ScratchFolder dir;
    ASSERT_TRUE(save_history(dir.path(), history).has_value());
    EXPECT_LT(fs::file_size(dir / "rollback.ovik"), max_history_bytes);
    const auto loaded = load_history(dir.path());
    ASSERT_TRUE(loaded.has_value()) << loaded.error().text();
    ASSERT_EQ(loaded->runs[0].entries.size(), 150u);
    for (std::size_t i = 0; i < 150; ++i) {
        const RollbackEntry& entry = loaded->runs[0].entries[i];
        EXPECT_EQ(entry.new_path, history.runs[0].entries[i].new_path);
        EXPECT_EQ(entry.status, RollbackStatus::Done);
        ASSERT_TRUE(entry.error.has_value());
        EXPECT_LE(entry.error->size(), 1024u + 3);
        EXPECT_TRUE(entry.error->starts_with("xxxx"));
        EXPECT_TRUE(entry.error->ends_with("\u2026"));
    }
    // A few long texts that fit are kept whole.
    history.runs[0].entries.resize(3);
    ASSERT_TRUE(save_history(dir.path(), history).has_value());
    const auto whole = load_history(dir.path());
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->runs[0].entries[2].error, history.runs[0].entries[2].error);
}

TEST(HistoryBounds, AHistoryFileIsReadAPieceAtATimeAsIfWhole) {
    // Characters, line breaks and errors far past the first piece the file is read in.
    ScratchFolder dir;
    RollbackHistory history{{media_run(0, 2000)}};
    for (std::size_t i = 0; i < history.runs[0].entries.size(); i += 7) {
        history.runs[0].entries[i].error = "caf\u00e9 \u6771\u4eac \U0001F3AC " + std::to_string(i);
    }
    const std::string text = *history_to_json(history);
    ASSERT_GT(text.size(), std::size_t{4} << 20 >> 4);
    write_file(dir / "rollback.ovik", text);
    const auto loaded = load_history(dir.path());
    ASSERT_TRUE(loaded.has_value()) << loaded.error().text();
    EXPECT_EQ(*loaded, history);

    const std::string not_utf8 = "IO error: " + (dir / "rollback.ovik").string() +
                                 " cannot be read as a rollback history (it is not UTF-8 text): no run or rollback can "
                                 "use its folder's history until it is moved out of the folder";
    const auto not_a_history = [&](const std::string& cause) {
        return "JSON parsing error: " + (dir / "rollback.ovik").string() +
               " is not a rollback history the program can read (" + cause +
               "): no run or rollback can use its folder's history until it is moved out of the folder";
    };
    // The text ends with its closing brace alone on the last line.
    const std::size_t last_line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const std::string open = text.substr(0, text.size() - 1);
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"a repeated key far down", open + ", \"runs\": []}",
         not_a_history(fmt::format("duplicate key \"runs\" at line {}, column 8", last_line))},
        {"a NUL byte far down", text + std::string(1, '\0') + "{}",
         not_a_history(fmt::format("unexpected NUL byte at line {}, column 2", last_line))},
        {"a byte that is no UTF-8 far down", open + "\xC0}", not_utf8},
        {"a character cut at the end", open + "}\xE6\x9D", not_utf8},
    };
    for (const Case& c : cases) {
        write_file(dir / "rollback.ovik", c.text);
        const auto damaged = load_history(dir.path());
        ASSERT_FALSE(damaged.has_value()) << c.name;
        EXPECT_EQ(damaged.error().text(), c.message) << c.name;
    }
}

TEST(HistoryBounds, AValueOrWhiteSpaceLongerThanAnyHistoryHoldsIsRefusedEarly) {
    const std::string head = R"({"runs": [{"created_utc": "t", "entries": [{"original_path": ")";
    const std::string tail = R"(.mxf", "new_path": "/b.mxf", "status": "Done"}]}]})";
    const std::string long_path = "/" + std::string(max_json_stretch - 100, 'a');
    EXPECT_TRUE(history_from_json(head + long_path + tail).has_value());
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a path", head + "/" + std::string(max_json_stretch, 'a') + tail},
        {"a value of an unknown key", R"({"runs": [], "x": ")" + std::string(max_json_stretch, 'a') + "\"}"},
        {"white space", "{\"runs\": []" + std::string(max_json_stretch + 1, ' ') + "}"},
    };
    for (const Case& c : cases) {
        const auto refused = history_from_json(c.text);
        ASSERT_FALSE(refused.has_value()) << c.name;
        EXPECT_THAT(refused.error().cause(), HasSubstr("a value or white space longer than 1024 KiB at line 1"))
            << c.name;
    }
}

TEST(HistoryBounds, TheKeysHeldByOpenObjectsCountAgainstTheRecordsBudget) {
    // Three levels of three distinct keys of 100 KiB each: the reader holds every one of them until
    // its object ends. Within a budget that leaves room for them the text reads; in a smaller one
    // it is refused, as a text of records that size would be.
    std::string text = R"({"runs": [])";
    for (int level = 0; level < 3; ++level) {
        text += R"(, "x": {"a": 0)";
        for (char k = 'b'; k < 'e'; ++k) text += ", \"" + std::string(100 * 1024, k) + "\": 0";
    }
    text += "}}}}";
    HistoryReadBudget roomy{std::size_t{8} << 20};
    EXPECT_TRUE(history_from_json(text, roomy).has_value());
    HistoryReadBudget tight{std::size_t{1} << 20};
    const auto refused = history_from_json(text, tight);
    ASSERT_FALSE(refused.has_value());
    EXPECT_THAT(refused.error().text(), HasSubstr("would take more than 128 MiB of memory"));
}

}  // namespace
}  // namespace ovik
