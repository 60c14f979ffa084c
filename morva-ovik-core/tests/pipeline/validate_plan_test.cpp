/*
 * Pins down which renames validate_plan reports before a plan is carried out: a target that
 * already exists and a target that an earlier operation of the plan uses too. Each problem comes
 * back as one line of text, in plan order, so the tests compare whole lists and an empty list
 * means the plan may go ahead. The last test feeds plan_problems with presences gathered
 * beforehand by target_presence and expects the very list validate_plan gives for the same plan.
 */
#include "pipeline/validate_plan.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::rename_op;
using testing::ScratchFolder;
using testing::write_file;

// The first use is not reported, so n operations on one target give n - 1 lines: two give one,
// three give two. The sources are never created, and a missing source is not a problem here.
TEST(ValidatePlan, ReportsEveryRepeatOfATargetAfterItsFirstUse) {
    ScratchFolder dir;
    const fs::path t = dir / "T.mxf";
    EXPECT_THAT(validate_plan({rename_op(dir / "a.mxf", t), rename_op(dir / "b.mxf", t)}),
                ElementsAre("duplicate target: " + t.string()));
    EXPECT_THAT(validate_plan({rename_op(dir / "a.mxf", t), rename_op(dir / "b.mxf", t), rename_op(dir / "c.mxf", t)}),
                ElementsAre("duplicate target: " + t.string(), "duplicate target: " + t.string()));
}

TEST(ValidatePlan, ComparesTargetsAsPaths) {
    // Letter case counts; the two separators and repeated separators do not.
    EXPECT_THAT(validate_plan({rename_op("/m/a.mxf", "/m/T.mxf"), rename_op("/m/b.mxf", "/m/t.mxf")}), IsEmpty());
    // The line quotes the target as the later operation wrote it, backslashes included, not a
    // tidied form.
    EXPECT_THAT(validate_plan({rename_op("/m/a.mxf", "/nowhere-x/T.mxf"), rename_op("/m/b.mxf", "\\nowhere-x\\\\T.mxf")}),
                ElementsAre("duplicate target: \\nowhere-x\\\\T.mxf"));
}

TEST(ValidatePlan, ExistingTargetIsAProblemUnlessItIsTheSourceItself) {
    ScratchFolder dir;
    write_file(dir / "same.mxf", "x");
    write_file(dir / "other.mxf", "x");
    EXPECT_THAT(validate_plan({rename_op(dir / "same.mxf", dir / "same.mxf")}), IsEmpty());
    EXPECT_THAT(validate_plan({rename_op(dir / "a.mxf", dir / "other.mxf")}),
                ElementsAre("target exists: " + (dir / "other.mxf").string()));
    // Both problems on one operation, "target exists" first.
    EXPECT_THAT(validate_plan({rename_op(dir / "same.mxf", dir / "same.mxf"), rename_op(dir / "b.mxf", dir / "same.mxf")}),
                ElementsAre("target exists: " + (dir / "same.mxf").string(),
                            "duplicate target: " + (dir / "same.mxf").string()));
}

TEST(ValidatePlan, LinkAtTheTargetCountsAsExistingEvenWhenBroken) {
    ScratchFolder dir;
    // The link leads to nothing, so a check that followed it would find no file and let the rename
    // through.
    fs::create_symlink(dir / "nowhere.mxf", dir / "t.mxf");
    EXPECT_THAT(validate_plan({rename_op(dir / "a.mxf", dir / "t.mxf")}),
                ElementsAre("target exists: " + (dir / "t.mxf").string()));
}

TEST(ValidatePlan, ProblemsFromTargetsLookedAtBeforeAreThoseOfTheWholeCheck) {
    ScratchFolder dir;
    write_file(dir / "taken.mxf", "x");
    fs::create_symlink(dir / "nowhere.mxf", dir / "link.mxf");
    const std::vector<RenameOp> plan{rename_op(dir / "a.mxf", dir / "T.mxf"), rename_op(dir / "b.mxf", dir / "taken.mxf"),
                                     rename_op(dir / "c.mxf", (dir / "T.mxf").string() + "/"),
                                     rename_op(dir / "d.mxf", dir / "link.mxf"), rename_op(dir / "e.mxf", dir / "T.mxf")};
    const auto whole = validate_plan(plan);
    std::vector<TargetPresence> seen;
    for (const RenameOp& op : plan) seen.push_back(target_presence(op.target));
    EXPECT_THAT(seen, ElementsAre(TargetPresence::Absent, TargetPresence::Present, TargetPresence::Absent,
                                  TargetPresence::Link, TargetPresence::Absent));
    std::vector<CheckedTarget> checked;
    // The addresses point into plan, which has to outlive checked and stay unchanged.
    for (const RenameOp& op : plan) checked.push_back({&op.file.path, &op.target, target_presence(op.target)});
    std::vector<std::size_t> sharing;
    EXPECT_EQ(plan_problems(checked, &sharing), whole);
    // How many operations go to each one's target, compared as paths.
    EXPECT_THAT(sharing, ElementsAre(3, 1, 3, 1, 3));
}

}  // namespace
}  // namespace ovik
