// A large job's analysis is planned in parts on several threads: the parts cover the packages in
// order, whatever their sizes, and the analysis is the one a single thread gives: rows in package
// order, a duplicate target across two parts found, and the first package that cannot be planned
// reported even when a later part fails too.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "analysis/job_analysis.hpp"
#include "analysis/split_work.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

struct SplitCase {
    const char* why;
    std::vector<std::size_t> weights;
    std::size_t parts, least;
    std::vector<std::size_t> points;
};

TEST(SplitWork, RangesCoverTheItemsInOrderByWeight) {
    const std::vector<SplitCase> cases = {
        {"too light to split", {500, 500, 500}, 8, 1000, {0, 3}},
        {"even weights, as many parts as asked", {1000, 1000, 1000, 1000}, 4, 1000, {0, 1, 2, 3, 4}},
        {"no more parts than the weight allows", {1000, 1000, 1000, 1000}, 8, 2000, {0, 2, 4}},
        {"a heavy item makes a part alone", {100, 9000, 100, 100, 100}, 2, 1000, {0, 2, 5}},
        {"nothing to split", {}, 8, 1000, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split_points(c.weights.size(), [&](std::size_t i) { return c.weights[i]; }, c.parts, c.least), c.points)
            << c.why;
    }
}

TEST(SplitWork, EveryPartRunsAndAFailureIsThrownOnTheCallersThreadAfterAllEnded) {
    std::vector<int> ran(4, 0);
    EXPECT_THROW(run_split({0, 1, 2, 3, 4},
                           [&](std::size_t part, std::size_t first, std::size_t last) {
                               ran[part] = static_cast<int>(last - first);
                               if (part == 2) throw std::runtime_error("part 2");
                           }),
                 std::runtime_error);
    EXPECT_EQ(ran, (std::vector<int>{1, 1, 1, 1}));
}

// Packages A0000..A1999 and N0000..N1999 of two files each, "A/DUP" and "Z/DUP" (both named "DUP"
// with the right side taken, in the first part and the last), and two packages whose "/" choice
// names no mode: "M/X" in a middle part and "Z/Y" in the last.
ScanOutput large_scan() {
    ScanOutput scan;
    auto add = [&](const std::string& package, unsigned number) {
        std::string file = package;
        std::replace(file.begin(), file.end(), '/', '-');
        const auto name = fmt::format("{}_{}.V{:02}.mxf", file, scan.files.size(), number);
        scan.files.push_back(testing::make_file({.path = "/media/card/" + name, .package = package, .number = number}));
    };
    for (int i = 0; i < 2000; ++i) {
        add(fmt::format("A{:04}", i), 1);
        add(fmt::format("A{:04}", i), 2);
        add(fmt::format("N{:04}", i), 1);
        add(fmt::format("N{:04}", i), 2);
    }
    for (const char* package : {"A/DUP", "Z/DUP", "M/X", "Z/Y"}) add(package, 1);
    return scan;
}

TEST(SplitAnalysis, ALargeJobIsAnalysedAsOneThreadWould) {
    const ScanOutput scan = large_scan();
    WorkingSettings settings;
    settings.slash_mode = SlashMode::Right;
    const auto analysis = analyze_job(scan, settings, {}, true);
    ASSERT_EQ(analysis.groups.size(), 4004u);
    // Package order, and each row beside its own file.
    for (std::size_t g = 1; g < analysis.groups.size(); ++g) EXPECT_LT(analysis.groups[g - 1].name, analysis.groups[g].name);
    for (const auto& group : analysis.groups) {
        std::string file = group.name;
        std::replace(file.begin(), file.end(), '/', '-');
        for (const auto& row : group.rows) EXPECT_EQ(row.old_name.substr(0, file.size() + 1), file + "_") << row.old_name;
    }
    ASSERT_EQ(analysis.conflicts.size(), 1u);
    EXPECT_EQ(analysis.conflicts[0].rfind("duplicate target: /media/card/DUP", 0), 0u) << analysis.conflicts[0];
    std::size_t marked = 0;
    for (const auto& group : analysis.groups) {
        for (const auto& row : group.rows) marked += row.conflict ? 1 : 0;
    }
    EXPECT_EQ(marked, 2u);

    // A "/" choice that names no mode fails its package: the first such package is the one told.
    const SlashChoices choices = {{"M/X", {slash_mode_from_text("sideways"), "-"}},
                                  {"Z/Y", {slash_mode_from_text("upwards"), "-"}}};
    const auto failed = analyze_job(scan, settings, choices, true);
    EXPECT_TRUE(failed.groups.empty());
    ASSERT_EQ(failed.conflicts.size(), 1u);
    EXPECT_NE(failed.conflicts[0].find("sideways"), std::string::npos) << failed.conflicts[0];
}

}  // namespace
}  // namespace ovik
