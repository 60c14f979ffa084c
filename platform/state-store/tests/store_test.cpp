/*
 * Checks when a Store write ends and what its listeners then see. Ending a guard, by scope,
 * release or reset, runs the listeners before the next statement. Each test builds its own store,
 * so ids and counts start at zero.
 */
#include "state_store/store.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Counter {
    int a = 0;
    int b = 0;
};

TEST(StateStore, ListenersSeeOnlyWholeWritesAndRunAfterRelease) {
    state_store::Store<Counter> store(Counter{});
    std::vector<std::pair<int, int>> seen;
    store.subscribe([&] {
        EXPECT_FALSE(store.writing());
        seen.emplace_back(store.read().a, store.read().b);
    });
    {
        auto state = store.write();
        state->a = 1;
        EXPECT_TRUE(seen.empty());
        state->b = 2;
    }
    {
        auto state = store.write();
        state->a = 3;
    }
    // b stays 2 because the second write edits the same record in place.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 2}, {3, 2}}));
    EXPECT_EQ(store.completed_writes(), 2U);
}

TEST(StateStore, NoSecondWriteWhileOneIsOpenAndAnEarlyReleaseEndsIt) {
    state_store::Store<Counter> store(Counter{});
    auto first = store.write();
    EXPECT_FALSE(store.try_write().has_value());
    first.release();
    EXPECT_EQ(store.completed_writes(), 1U);
    auto second = store.try_write();
    ASSERT_TRUE(second.has_value());
    (*second)->a = 5;
    second.reset();
    EXPECT_EQ(store.read().a, 5);
    EXPECT_EQ(store.completed_writes(), 2U);
}

TEST(StateStoreDeathTest, ANestedWriteStopsTheProgram) {
    state_store::Store<Counter> store(Counter{});
    EXPECT_DEATH(
        {
            auto outer = store.write();
            auto inner = store.write();
        },
        "another write was open");
}

TEST(StateStore, ListenersMayUnsubscribeDuringNotification) {
    state_store::Store<Counter> store(Counter{});
    std::vector<std::string> calls;
    state_store::Listeners::Id second = 0;
    const auto first = store.subscribe([&] {
        calls.push_back("first");
        store.unsubscribe(second);
    });
    // Captured by reference, so the first listener reads the id 1 set here; at 0 it would remove
    // itself.
    second = store.subscribe([&] { calls.push_back("second"); });
    // The unnamed guard dies at the semicolon; notify gathers ids 0 and 1, then skips the removed
    // 1.
    store.write();
    store.unsubscribe(first);
    store.write();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

}  // namespace
