/*
 * Follows the working settings on their way to a rename plan. The settings become a naming
 * configuration and then a namer, the namer's rules are applied to package groups with a slash
 * choice per package, and the finished plan also lists targets that are already taken. Refused
 * settings come back as error text, and the tests pin that text because the interface can show it
 * as it is. The paths under "/m" are made up; only the last test creates files.
 */
#include <gtest/gtest.h>

#include "plan/rename_plan.hpp"
#include "support/controller_harness.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

// One file per group, so the operations in a plan line up with the groups by index.
PackageGroup group_of(const std::string& package, const std::filesystem::path& path) {
    return PackageGroup{
        package, {testing::make_file({.path = path.string(), .package = package})}, Resolution::UnknownRes};
}

TEST(MakeNamer, FillsTheFieldsTheInterfaceNeverShows) {
    WorkingSettings settings;
    settings.pattern = "{track}";
    settings.res_marker = false;
    NamingConfig config = naming_config_of(settings);
    EXPECT_FALSE(config.pattern.has_value());  // package-name mode takes no pattern
    EXPECT_FALSE(config.prefix.has_value());
    EXPECT_EQ(config.date_format, "YYMMDD");
    EXPECT_FALSE(config.package_regex.has_value());
    EXPECT_TRUE(config.include_resolution);
    EXPECT_FALSE(config.res_marker);

    settings.mode = NamingMode::Variables;
    // A single blank counts as a prefix and is passed on untrimmed.
    settings.prefix = " ";
    config = naming_config_of(settings);
    EXPECT_EQ(config.pattern, "{track}");
    EXPECT_EQ(config.prefix, " ");
}

TEST(MakeNamer, RefusedModesGiveTheErrorText) {
    WorkingSettings settings;
    // The unknown word is kept in the parsed value, not replaced by a default, so the error can
    // quote it.
    settings.slash_mode = slash_mode_from_text("middle");
    auto namer = make_namer(settings);
    ASSERT_FALSE(namer.has_value());
    EXPECT_EQ(namer.error().rfind("Invalid naming pattern: ", 0), 0U);
    EXPECT_NE(namer.error().find("Invalid slash_mode: middle (expected combine, left, or right)"), std::string::npos);
    // Starts afresh, so the slash mode refused above cannot be the error that is found for the
    // naming mode.
    settings = WorkingSettings{};
    settings.mode = naming_mode_from_text("clever");
    EXPECT_NE(make_namer(settings).error().find("Invalid naming mode: clever"), std::string::npos);
}

TEST(CheckRenameOperations, EachPackageUsesTheJobsOwnSlashChoice) {
    WorkingSettings settings;
    settings.res_marker = false;
    const std::vector<PackageGroup> groups = {group_of("LEFT/RIGHT", "/m/a.V01.mxf"), group_of("ONE/TWO", "/m/b.V01.mxf")};
    // "ONE/TWO" has no choice and falls back to the settings, which join it as "ONE - TWO". The
    // entry for a package outside the groups has no effect.
    const SlashChoices choices = {{"LEFT/RIGHT", {SlashMode::Left, " - "}}, {"NOT SCANNED", {SlashMode::Right, "+"}}};
    auto operations = check_rename_operations(groups, settings, choices);
    ASSERT_TRUE(operations.has_value()) << operations.error();
    ASSERT_EQ(operations->size(), 2U);
    const auto first = (*operations)[0].target.filename().string();
    const auto second = (*operations)[1].target.filename().string();
    EXPECT_EQ(first.rfind("LEFT", 0), 0U) << first;
    EXPECT_EQ(first.find("RIGHT"), std::string::npos) << first;
    EXPECT_EQ(second.rfind("ONE - TWO", 0), 0U) << second;
    EXPECT_EQ((*operations)[0].target.parent_path(), std::filesystem::path("/m"));
}

TEST(CheckRenameOperations, ChoicesThatComeBackAfterOtherPackagesKeepTheirOwnHandling) {
    WorkingSettings settings;
    settings.res_marker = false;
    const std::vector<PackageGroup> groups = {group_of("A/1", "/m/a.V01.mxf"), group_of("B/2", "/m/b.V01.mxf"),
                                              group_of("C/3", "/m/c.V01.mxf"), group_of("D/4", "/m/d.V01.mxf")};
    // A and C share a choice, B between them has none, and D has another. Handling left over from
    // the group before would show up in the names, for example as "B" in place of "B - 2".
    const SlashChoices choices = {{"A/1", {SlashMode::Left, "+"}}, {"C/3", {SlashMode::Left, "+"}}, {"D/4", {SlashMode::Combine, "+"}}};
    auto operations = check_rename_operations(groups, settings, choices);
    ASSERT_TRUE(operations.has_value()) << operations.error();
    std::vector<std::string> names;
    // Five characters are enough to show the slash handling and where the track name begins.
    for (const auto& op : *operations) names.push_back(op.target.filename().string().substr(0, 5));
    EXPECT_EQ(names, (std::vector<std::string>{"A_V01", "B - 2", "C_V01", "D+4_V"}));
    EXPECT_EQ((*operations)[2].file.path, std::filesystem::path("/m/c.V01.mxf"));
}

TEST(CheckRenameOperations, TheFirstFailingGroupEndsThePlan) {
    WorkingSettings settings;
    const std::vector<PackageGroup> groups = {group_of("GOOD", "/m/a.V01.mxf"), group_of("BAD/X", "/m/b.V01.mxf")};
    // The first group could be named, but the failure of the second makes the whole result an
    // error; no partial list comes back.
    auto operations = check_rename_operations(groups, settings, {{"BAD/X", {slash_mode_from_text("sideways"), "-"}}});
    ASSERT_FALSE(operations.has_value());
    EXPECT_NE(operations.error().find("Invalid slash_mode: sideways"), std::string::npos);

    settings.in_place = false;
    operations = check_rename_operations(groups, settings, {});
    ASSERT_FALSE(operations.has_value());
    EXPECT_EQ(operations.error(), "Invalid naming pattern: Destination required unless in-place");
    // The settings still lack a destination, but without groups nothing has to be named and the
    // empty plan succeeds.
    EXPECT_TRUE(check_rename_operations({}, settings, {}).value().empty());
}

TEST(BuildRenamePlan, ReportsTargetsThatExistAsProblems) {
    testing::ScratchFolder temp;
    WorkingSettings settings;
    settings.in_place = false;
    settings.destination = temp.path();
    ScanOutput scan{{testing::make_file({.path = "/m/a.V01.mxf", .package = "CLIP"})}, {}};
    auto plan = build_rename_plan(scan, settings, {});
    ASSERT_TRUE(plan.has_value()) << plan.error();
    ASSERT_EQ(plan->operations.size(), 1U);
    EXPECT_TRUE(plan->problems.empty());

    // Uses the target the first plan worked out, so the second plan is sure to meet it. A taken
    // target is listed as a problem; the plan itself still has a value.
    testing::write_file(plan->operations[0].target, "in the way");
    plan = build_rename_plan(scan, settings, {});
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->problems.size(), 1U);
    EXPECT_EQ(plan->problems[0].rfind("target exists: ", 0), 0U);
}

}  // namespace
}  // namespace ovik
