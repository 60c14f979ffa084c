// Copies that an undo moved to their hidden name and was stopped before deleting: the next undo or
// run of the folder finishes what was started, and the scan never offers them as media.

#include "rollback/set_aside_copies.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "pipeline/find_mxf_files.hpp"
#include "pipeline/path_text.hpp"
#include "pipeline/perform_run.hpp"
#include "rollback/history_files.hpp"
#include "rollback/set_aside_names.hpp"
#include "rollback/undo.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::exists_no_follow;
using testing::names_in;
using testing::read_file;
using testing::rename_op;
using testing::ScratchFolder;
using testing::write_file;
using testing::done;

// The names in the folder that an undo sets copies aside under.
std::vector<std::string> set_aside_in(const fs::path& folder) {
    std::vector<std::string> found;
    for (const std::string& name : names_in(folder)) {
        if (is_set_aside_name(name)) found.push_back(name);
    }
    return found;
}

TEST(SetAsideNames, CarryTheOldNameWhereItFits) {
    const std::string aside = set_aside_name("A001_V01.mxf");
    EXPECT_TRUE(aside.starts_with(".ovik-undo-")) << aside;
    EXPECT_TRUE(is_set_aside_name(aside));
    EXPECT_EQ(name_before_set_aside(aside), "A001_V01.mxf");
    // A name too long to carry gets the short form, which carries none.
    const std::string long_aside = set_aside_name(std::string(240, 'a') + ".mxf");
    EXPECT_TRUE(is_set_aside_name(long_aside)) << long_aside;
    EXPECT_EQ(long_aside.size(), std::string(".ovik-undo-123456.mxf").size());
    EXPECT_EQ(name_before_set_aside(long_aside), std::nullopt);
    for (const char* other : {".ovik-undo-.mxf", ".ovik-undo-abc.mxf", ".ovik-undo-ab_12c-x.mxf", "ovik-undo-abcdef-x",
                              ".ovik-undo-abcdef-", ".ovik-undo-abcdefx.mxf"}) {
        EXPECT_FALSE(is_set_aside_name(other)) << other;
    }
    EXPECT_EQ(name_before_set_aside(".ovik-undo-abcdef-.."), std::nullopt);
}

TEST(SetAsideCopies, EachLeftoverIsFinishedAsItsStateAllows) {
    // A copy run of one file from `source` into the folder, its copy found set aside. Each row arranges
    // what happened since, then an undo of the folder runs.
    struct Case {
        const char* why;
        std::function<std::string(const fs::path& folder, const fs::path& original)> arrange;  // the set-aside name
        std::vector<std::string> names_after;  // besides rollback.ovik and its lock file
        bool rolled_back;                      // the entry ends RolledBack
        const char* error;                     // in the outcome, when not empty
        bool recorded = true;                  // the program recorded the copy run
    };
    const Case cases[] = {
        {"still a true copy: deleted",
         [](const fs::path& folder, const fs::path&) {
             const std::string aside = set_aside_name("copy.mxf");
             write_file(folder / aside, "the bytes");
             return aside;
         },
         {}, true, ""},
        {"the short form, still a true copy: found by its bytes and deleted",
         [](const fs::path& folder, const fs::path&) {
             write_file(folder / ".ovik-undo-Ab12Cd.mxf", "the bytes");
             return std::string(".ovik-undo-Ab12Cd.mxf");
         },
         {}, true, ""},
        {"the original changed since: it gets its name back, and the undo keeps it as no copy",
         [](const fs::path& folder, const fs::path& original) {
             write_file(original, "edited since");
             const std::string aside = set_aside_name("copy.mxf");
             write_file(folder / aside, "the bytes");
             return aside;
         },
         {"copy.mxf"}, false, "it is not a copy of"},
        {"the original changed and its name is taken: left, and said where",
         [](const fs::path& folder, const fs::path& original) {
             write_file(original, "edited since");
             write_file(folder / "copy.mxf", "another clip");
             const std::string aside = set_aside_name("copy.mxf");
             write_file(folder / aside, "the bytes");
             return aside;
         },
         {"ASIDE", "copy.mxf"}, false, "is a copy that an undo set aside to delete"},
        {"a hard link planted under such a name is none of ours: left alone, and the entry back already",
         [](const fs::path& folder, const fs::path& original) {
             write_file(folder_of(original) / "kept.mxf", "the bytes");
             const std::string aside = set_aside_name("copy.mxf");
             fs::create_hard_link(folder_of(original) / "kept.mxf", folder / aside);
             return aside;
         },
         {"ASIDE"}, true, ""},
        {"still a true copy, of a run the program did not record: its name back, and kept",
         [](const fs::path& folder, const fs::path&) {
             const std::string aside = set_aside_name("copy.mxf");
             write_file(folder / aside, "the bytes");
             return aside;
         },
         {"copy.mxf"}, false, "Ovik has no record of making it", false},
        {"its original since swapped for a link to a file of the same bytes: its name back, and kept",
         [](const fs::path& folder, const fs::path& original) {
             write_file(folder_of(original) / "backup" / "orig.mxf", "the bytes");
             fs::remove(original);
             fs::create_symlink(folder_of(original) / "backup" / "orig.mxf", original);
             const std::string aside = set_aside_name("copy.mxf");
             write_file(folder / aside, "the bytes");
             return aside;
         },
         {"copy.mxf"}, false, "which a rollback never follows"},
        {"a link under such a name is no copy: left alone, and the entry back already",
         [](const fs::path& folder, const fs::path& original) {
             const std::string aside = set_aside_name("copy.mxf");
             fs::create_symlink(original, folder / aside);
             return aside;
         },
         {"ASIDE"}, true, ""},
    };
    for (const Case& c : cases) {
        ScratchFolder source;
        ScratchFolder dir;
        write_file(source / "orig.mxf", "the bytes");
        const RollbackRecord run{"t", RunOperation::Copy, {done(source / "orig.mxf", dir / "copy.mxf")}};
        ASSERT_TRUE(save_history(dir.path(), RollbackHistory{{run}}).has_value());
        // The program's own run, its record holding the folder the copy came from.
        const UndoScope recorded{
            .known = {known_run_of(hold_folder(dir.path()).value(), run, 0, {NamedFolder(source.path(), identity_of(source.path()))})}};
        const std::string aside = c.arrange(dir.path(), source / "orig.mxf");
        EXPECT_THAT(*find_mxf_files(dir.path()), ::testing::Not(::testing::Contains(dir / aside))) << c.why;

        // The leftover's outcome comes first; an entry it gives back to the undo may add its own.
        const auto outcomes = rollback_run(dir.path(), 0, c.recorded ? recorded : UndoScope{});
        ASSERT_TRUE(outcomes.has_value()) << c.why;
        ASSERT_FALSE(outcomes->empty()) << c.why;
        if (*c.error == '\0') {
            EXPECT_EQ((*outcomes)[0].error, std::nullopt) << c.why;
        } else {
            ASSERT_TRUE((*outcomes)[0].error.has_value()) << c.why;
            EXPECT_THAT(*(*outcomes)[0].error, HasSubstr(c.error)) << c.why;
        }
        std::vector<std::string> expected;
        for (const std::string& name : c.names_after) expected.push_back(name == "ASIDE" ? aside : name);
        std::vector<std::string> left;
        for (const std::string& name : names_in(dir.path())) {
            if (name != "rollback.ovik" && name != ".rollback.ovik.lock") left.push_back(name);
        }
        EXPECT_EQ(left, expected) << c.why;
        const auto history = load_history(dir.path());
        ASSERT_TRUE(history.has_value()) << c.why;
        EXPECT_EQ(history->runs[0].entries[0].status == RollbackStatus::RolledBack, c.rolled_back) << c.why;
        EXPECT_EQ(read_file(source / "orig.mxf").empty(), false) << c.why;
    }
}

// Forks a child that undoes the folder and is killed the moment its first copy is set aside.
void undo_killed_after_setting_aside(const fs::path& folder, const UndoScope& scope) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        undo_hooks::after_set_aside = [] { ::kill(::getpid(), SIGKILL); };
        (void)rollback_run(folder, 0, scope);
        ::_exit(0);  // never reached while the run holds a copy
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the undo was not stopped at its set-aside";
}

TEST(SetAsideCopies, AnUndoKilledBetweenSettingACopyAsideAndDeletingItIsFinishedByTheNextUndoOrRun) {
    struct Case {
        const char* why;
        bool by_run;
    };
    for (const Case& c : {Case{"the next undo", false}, Case{"the next run into the folder", true}}) {
        ScratchFolder source;
        ScratchFolder dir;
        std::vector<RenameOp> plan;
        for (const char* name : {"a", "b", "c"}) {
            write_file(source / (std::string(name) + ".mxf"), std::string("bytes of ") + name);
            plan.push_back(rename_op(source / (std::string(name) + ".mxf"), dir / (std::string(name) + "_V01.mxf")));
        }
        const auto copied = testing::perform_run_in(dir.path(), plan, RunOperation::Copy);
        ASSERT_TRUE(copied.has_value());
        // The card's own record of its run, handed over as the card hands it.
        UndoScope scope{.known = {copied->known}};
        undo_killed_after_setting_aside(dir.path(), scope);
        // The last file's copy is the first undone: it stands set aside, its entry still Done.
        ASSERT_EQ(set_aside_in(dir.path()).size(), 1u) << c.why;
        EXPECT_EQ(name_before_set_aside(set_aside_in(dir.path())[0]), "c_V01.mxf") << c.why;
        EXPECT_EQ(find_mxf_files(dir.path())->size(), 2u) << c.why;  // a_V01 and b_V01, not the hidden one

        if (c.by_run) {
            write_file(source / "d.mxf", "bytes of d");
            const auto performed =
                testing::perform_run_in(dir.path(), {rename_op(source / "d.mxf", dir / "d_V01.mxf")}, RunOperation::Copy);
            ASSERT_TRUE(performed.has_value()) << c.why;
            EXPECT_THAT(performed->problems, IsEmpty()) << c.why;
            EXPECT_THAT(set_aside_in(dir.path()), IsEmpty()) << c.why;
            // A run holds no record that vouches for the copy: it gives it back its name, its entry
            // still Done, for the next undo to judge.
            EXPECT_EQ(read_file(dir / "c_V01.mxf"), "bytes of c") << c.why;
            const auto history = load_history(dir.path());
            ASSERT_TRUE(history.has_value());
            EXPECT_EQ(history->runs[0].entries[2].status, RollbackStatus::Done) << c.why;
            scope.known.push_back(performed->known);
        }
        const auto outcomes = rollback_run(dir.path(), 0, scope);
        ASSERT_TRUE(outcomes.has_value()) << c.why;
        for (const RollbackOutcome& outcome : *outcomes) EXPECT_EQ(outcome.error, std::nullopt) << c.why;
        EXPECT_EQ(outcomes->size(), c.by_run ? 4u : 3u) << c.why;
        EXPECT_THAT(set_aside_in(dir.path()), IsEmpty()) << c.why;
        EXPECT_THAT(*find_mxf_files(dir.path()), IsEmpty()) << c.why;
        for (const char* name : {"a", "b", "c"}) {
            EXPECT_EQ(read_file(source / (std::string(name) + ".mxf")), std::string("bytes of ") + name) << c.why;
        }
    }
}

}  // namespace
}  // namespace ovik
