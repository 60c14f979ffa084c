#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <functional>
#include <future>
#include <thread>

#include "memory/operations.hpp"
#include "memory_test_support.hpp"

namespace ovik {
namespace {

using memory_test::MemoryTest;
using Names = std::vector<std::string>;

// Another connection on its own thread holds a write transaction for about 300 ms while this one
// runs an operation: the busy timeout makes the operation wait for the lock instead of failing.
class ConcurrentWriters : public MemoryTest {};

TEST_F(ConcurrentWriters, OperationsWaitForAnotherWriter) {
    struct Case {
        const char* name;
        std::function<CoreResult<void>(MemoryConnection&)> operation;
        Names projects_after;
    };
    const auto as_void = [](auto result) -> CoreResult<void> {
        if (!result) return std::unexpected(result.error());
        return {};
    };
    const Case cases[] = {
        {"save", [](MemoryConnection& db) { return save_project_settings(db, "Mine", default_project_settings()); },
         {"Mine", "Old", "Theirs"}},
        // The rename reads before it writes; begun as a deferred transaction, its first write would be
        // refused at once while this connection already holds a read lock.
        {"rename",
         [&](MemoryConnection& db) -> CoreResult<void> {
             auto renamed = rename_project_rows(db, "Old", "New");
             if (renamed && !*renamed) return std::unexpected(DatabaseError{"rename gave false"});
             return as_void(renamed);
         },
         {"New", "Theirs"}},
        {"delete", [&](MemoryConnection& db) { return as_void(delete_project_rows(db, "Old")); }, {"Theirs"}},
        {"reset", [&](MemoryConnection& db) { return as_void(reset_project_settings(db, "Old")); }, {"Old", "Theirs"}},
        {"folder", [](MemoryConnection& db) { return add_project_folder(db, "Old", "/media"); }, {"Old", "Theirs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(db_path());
        {
            auto db = open();
            ASSERT_TRUE(save_project_settings(db, "Old", default_project_settings()));
        }

        std::promise<void> locked;
        std::optional<CoreError> their_failure;
        std::thread other([&] {
            auto db = open_memory();
            auto step = [&](CoreResult<void> result) {
                if (!result && !their_failure) their_failure = result.error();
            };
            if (!db) {
                step(std::unexpected(db.error()));
                locked.set_value();
                return;
            }
            step(db->execute_batch("BEGIN IMMEDIATE"));
            step(save_project_settings(*db, "Theirs", default_project_settings()));
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            step(db->execute_batch("COMMIT"));
        });
        locked.get_future().wait();

        auto db = open();
        auto mine = c.operation(db);
        other.join();
        ASSERT_FALSE(their_failure) << their_failure->text();
        ASSERT_TRUE(mine) << mine.error().text();
        EXPECT_EQ(list_project_names(db), c.projects_after);
    }
}

}  // namespace
}  // namespace ovik
