// Runs raced by another process that exchanges the run folder with a link to another folder of the
// user's, again and again, while the run goes: the run holds its folder once, checks that it is the
// one the job added, and reaches its history and the files below it from there. Whatever the timing,
// the other folder never changes and the run always ends.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "pipeline/perform_run.hpp"
#include "support/swapping_child.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::contents;
using testing::exchange;
using testing::rename_op;
using testing::ScratchFolder;
using testing::SwappingChild;
using testing::write_file;

TEST(RunRace, ARunFolderSwappedForALinkDuringTheRunChangesNothingOutside) {
    // The other folder holds files under the names the run reads and writes, and a history of its own.
    struct Case {
        const char* name;
        RunOperation operation;
        bool in_place;  // else a copy from a source folder into the run folder
    };
    const Case cases[] = {
        {"a copy into a destination", RunOperation::Copy, false},
        {"a move in place", RunOperation::Move, true},
    };
    constexpr int rounds = 20;
    constexpr int files = 200;
    for (const Case& c : cases) {
        int refused = 0, finished = 0;
        for (int round = 0; round < rounds; ++round) {
            ScratchFolder parent;
            const fs::path run = parent / "run", other = parent / "other", link = parent / "link";
            const fs::path source = c.in_place ? run : parent / "source";
            fs::create_directories(run);
            fs::create_directories(source);
            fs::create_directories(other);
            fs::create_directory_symlink(other, link);
            std::vector<RenameOp> plan;
            for (int i = 0; i < files; ++i) {
                const std::string n = std::to_string(i);
                write_file(source / ("clip" + n + ".mxf"), "ours " + n);
                write_file(other / ("clip" + n + ".mxf"), "user " + n);
                plan.push_back(rename_op(source / ("clip" + n + ".mxf"), run / ("Show_" + n + ".mxf")));
            }
            write_file(other / "rollback.ovik", R"({"runs": []})");
            const auto outside = contents(other);
            const auto added = identity_of(run);
            ASSERT_TRUE(added.has_value());

            const std::string a = run.string(), b = link.string();
            CoreResult<PerformedRun> performed = std::unexpected(CoreError::io("not run"));
            {
                const SwappingChild child([&] { exchange(a, b); });
                performed = perform_run(NamedFolder(run, added), plan, c.operation);
            }
            if (fs::is_symlink(run)) exchange(a, b);

            EXPECT_EQ(contents(other), outside) << c.name << ", round " << round;
            if (!performed) {
                EXPECT_THAT(performed.error().text(), HasSubstr("is no longer the folder it was when it was added"))
                    << c.name;
                ++refused;
                continue;
            }
            ++finished;
            EXPECT_TRUE(performed->failed.empty()) << c.name << ", round " << round;
            EXPECT_TRUE(performed->problems.empty()) << c.name << ", round " << round;
            const auto inside = contents(run);
            for (int i = 0; i < files; ++i) {
                const std::string n = std::to_string(i);
                ASSERT_TRUE(inside.contains("Show_" + n + ".mxf")) << c.name << ", round " << round;
                EXPECT_EQ(inside.at("Show_" + n + ".mxf"), "ours " + n);
            }
        }
        std::cout << "[ rounds ] " << c.name << ": " << rounds << " rounds, " << finished << " finished in the run "
                  << "folder, " << refused << " refused as swapped\n";
    }
}

}  // namespace
}  // namespace ovik
