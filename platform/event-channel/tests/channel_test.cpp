/*
 * Exercises a channel from both ends: what drain, try_recv and recv hand over, when finished turns
 * true, what send returns, and when the wake function runs. Most tests stay on one thread and end
 * a sender or receiver by moving it into a local of an inner block, whose closing brace destroys
 * it. The last test adds worker threads.
 */
#include "event_channel/channel.hpp"

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using event_channel::channel;

TEST(EventChannel, DrainTakesWhatIsQueuedInOrderWithoutWaiting) {
    auto [sender, receiver] = channel<int>();
    std::vector<int> got;
    EXPECT_EQ(receiver.drain([&](int v) { got.push_back(v); }), 0U);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(sender.send(i));
    EXPECT_EQ(receiver.drain([&](int v) { got.push_back(v); }), 3U);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(receiver.try_recv().has_value());
    EXPECT_FALSE(receiver.finished());
}

TEST(EventChannel, ValuesSentDuringADrainWaitForTheNextOne) {
    auto [sender, receiver] = channel<int>();
    sender.send(1);
    std::vector<int> got;
    const auto taken = receiver.drain([&](int v) {
        got.push_back(v);
        sender.send(v + 1);
    });
    // The 2 sent by the callback is not taken by the drain that is running, which is what keeps
    // such a callback from looping forever.
    EXPECT_EQ(taken, 1U);
    EXPECT_EQ(got, (std::vector<int>{1}));
    EXPECT_EQ(receiver.try_recv(), 2);
}

TEST(EventChannel, TheEndComesOnlyAfterEverySenderIsGoneAndTheQueueIsEmpty) {
    auto [sender, receiver] = channel<std::string>();
    {
        auto clone = sender;
        clone.send("from clone");
    }
    EXPECT_FALSE(receiver.finished());
    { auto last = std::move(sender); }
    // No sender is left, yet the queued string still holds the end back until recv takes it.
    EXPECT_FALSE(receiver.finished());
    EXPECT_EQ(receiver.recv(), "from clone");
    EXPECT_TRUE(receiver.finished());
    EXPECT_FALSE(receiver.recv().has_value());
}

TEST(EventChannel, ASendAfterTheReceiverIsGoneIsDroppedAndSaysSo) {
    auto pair = channel<int>();
    auto sender = pair.first;
    { auto gone = std::move(pair.second); }
    EXPECT_FALSE(sender.send(7));
}

TEST(EventChannel, TheWakeHookFiresForEverySendAndForTheLastSender) {
    auto [sender, receiver] = channel<int>();
    int wakes = 0;
    receiver.set_wake([&] { ++wakes; });
    sender.send(1);
    sender.send(2);
    EXPECT_EQ(wakes, 2);
    { auto gone = std::move(sender); }
    // Two sends and the end of the last sender make 2 + 1 = 3 calls.
    EXPECT_EQ(wakes, 3);
}

TEST(EventChannel, AGoneReceiverNoLongerWakesAnything) {
    auto pair = channel<int>();
    auto sender = pair.first;
    int wakes = 0;
    pair.second.set_wake([&] { ++wakes; });
    { auto gone = std::move(pair.second); }
    sender.send(1);
    { auto last = std::move(sender); }
    { auto first = std::move(pair.first); }
    EXPECT_EQ(wakes, 0);
}

TEST(EventChannel, ManyThreadsSendAndEachThreadsOrderIsKept) {
    auto [sender, receiver] = channel<std::pair<int, int>>();
    constexpr int threads = 4;
    constexpr int per_thread = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Each worker owns a copy of the sender. The loop below can end only when all four copies
        // and the original, given up after the workers start, are gone.
        workers.emplace_back([t, clone = sender] {
            for (int i = 0; i < per_thread; ++i) clone.send({t, i});
        });
    }
    { auto gone = std::move(sender); }
    std::map<int, int> next;
    int received = 0;
    while (auto value = receiver.recv()) {
        // A thread not seen before starts at 0, because operator[] inserts a zero. After {2, 0},
        // the next value from thread 2 must be {2, 1}.
        EXPECT_EQ(value->second, next[value->first]);
        next[value->first] = value->second + 1;
        ++received;
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(received, threads * per_thread);
}

}  // namespace
