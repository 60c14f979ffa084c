// The program's own runs in the project memory: kept as a run starts and read back by the folder
// that holds their history; a row that cannot be read whole is passed over, never trusted.

#include <gtest/gtest.h>

#include "memory/operations.hpp"
#include "memory_test_support.hpp"

namespace ovik::memory_test {
namespace {

KnownRun a_run(FolderIdentity folder, std::string digest) {
    return KnownRun{folder, "/media/D", 2, "2024-05-01T10:00:00Z", std::move(digest),
                    {NamedFolder("/media/S", FolderIdentity{7, 11}), NamedFolder("/media/unknown")}};
}

class KnownRunRows : public MemoryTest {};

TEST_F(KnownRunRows, AreReadBackByTheirFolderAndNoOther) {
    auto db = open();
    const KnownRun first = a_run({1, 100}, std::string(64, 'a'));
    const KnownRun second = a_run({1, 100}, std::string(64, 'b'));
    const KnownRun elsewhere = a_run({1, 200}, std::string(64, 'a'));
    for (const KnownRun& run : {first, second, elsewhere}) ASSERT_TRUE(remember_known_run(db, run).has_value());
    ASSERT_TRUE(remember_known_run(db, first).has_value());  // the same run again replaces its row
    EXPECT_EQ(known_runs_in(db, {1, 100}).value(), (std::vector<KnownRun>{first, second}));
    EXPECT_EQ(known_runs_in(db, {1, 200}).value(), std::vector<KnownRun>{elsewhere});
    EXPECT_TRUE(known_runs_in(db, {2, 100}).value().empty());
}

TEST_F(KnownRunRows, ARowThatCannotBeReadWholeIsPassedOver) {
    auto db = open();
    const KnownRun good = a_run({1, 100}, std::string(64, 'a'));
    ASSERT_TRUE(remember_known_run(db, good).has_value());
    // Each row holds one fault; its digest is a well-formed one of its own unless the fault is there.
    struct Case {
        const char* why;
        std::string digest;
        const char* index;
        const char* folders;
    };
    const auto digest = [](char c) { return "'" + std::string(64, c) + "'"; };
    const Case cases[] = {
        {"folders that are no JSON", digest('b'), "1", "'[{\"path\": '"},
        {"folders that are no list", digest('c'), "1", "'{\"path\": \"/x\"}'"},
        {"a folder without a path", digest('d'), "1", "'[{\"device\": 1, \"inode\": 2}]'"},
        {"an identity half given", digest('e'), "1", "'[{\"path\": \"/x\", \"device\": 1}]'"},
        {"an identity that is no number", digest('f'), "1", "'[{\"path\": \"/x\", \"device\": \"1\", \"inode\": 2}]'"},
        {"a negative index", digest('1'), "-1", "'[]'"},
        {"a digest that is no digest", "'abc'", "1", "'[]'"},
        {"a digest in capitals", digest('A'), "1", "'[]'"},
        {"folders far too long", digest('2'), "1", "'[' || replace(hex(zeroblob(600000)), '00', '{}') || ']'"},
    };
    for (const Case& c : cases) {
        sql("INSERT INTO known_runs VALUES (1, 100, " + c.digest + ", 't', " + c.index + ", '/m', " + c.folders + ");");
    }
    EXPECT_EQ(known_runs_in(db, {1, 100}).value(), std::vector<KnownRun>{good});
}

}  // namespace
}  // namespace ovik::memory_test
