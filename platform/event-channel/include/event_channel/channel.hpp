#pragma once

// An unbounded multi-producer, single-consumer channel. A send never blocks and fails only when
// the receiver is gone (the value is then dropped). The receiver is drained without waiting by a
// UI loop, which a wake hook tells about new values, or waited on; it sees the end once every
// sender is gone and the queue is empty. Copying a sender clones it.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "event_channel/wake_hook.hpp"

namespace event_channel {

template <class T>
class Sender;
template <class T>
class Receiver;
template <class T>
std::pair<Sender<T>, Receiver<T>> channel();

namespace detail {

template <class T>
struct Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    std::size_t senders = 0;
    bool receiver_alive = true;
    WakeHook wake;
};

}  // namespace detail

template <class T>
class Sender {
public:
    Sender(const Sender& other) : shared_(other.shared_) { attach(); }
    Sender(Sender&& other) noexcept : shared_(std::move(other.shared_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(shared_, other.shared_);
        return *this;
    }
    ~Sender() { detach(); }

    // Queues the value; false (the value dropped) when the receiver is gone.
    bool send(T value) const {
        {
            std::lock_guard lock(shared_->mutex);
            if (!shared_->receiver_alive) return false;
            shared_->queue.push_back(std::move(value));
        }
        shared_->ready.notify_one();
        shared_->wake.fire();
        return true;
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> channel();
    explicit Sender(std::shared_ptr<detail::Shared<T>> shared) : shared_(std::move(shared)) { attach(); }

    void attach() {
        std::lock_guard lock(shared_->mutex);
        ++shared_->senders;
    }
    void detach() {
        if (!shared_) return;
        bool last = false;
        {
            std::lock_guard lock(shared_->mutex);
            last = --shared_->senders == 0;
        }
        if (last) {
            shared_->ready.notify_all();
            shared_->wake.fire();
        }
    }

    std::shared_ptr<detail::Shared<T>> shared_;
};

template <class T>
class Receiver {
public:
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) noexcept = default;
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() {
        if (!shared_) return;
        shared_->wake.set(nullptr);  // the loop it woke is going away with the receiver
        std::deque<T> dropped;
        {
            std::lock_guard lock(shared_->mutex);
            shared_->receiver_alive = false;
            dropped.swap(shared_->queue);
        }
    }

    // The oldest queued value, without waiting.
    std::optional<T> try_recv() {
        std::lock_guard lock(shared_->mutex);
        return pop_locked();
    }

    // Waits for the next value; none once every sender is gone and the queue is empty.
    std::optional<T> recv() {
        std::unique_lock lock(shared_->mutex);
        shared_->ready.wait(lock, [&] { return !shared_->queue.empty() || shared_->senders == 0; });
        return pop_locked();
    }

    // Hands every value queued now to `apply`, one at a time in arrival order, without waiting.
    // Values sent meanwhile wait for the next drain, so a busy sender cannot keep the loop here.
    // Returns how many were handed over.
    template <class F>
    std::size_t drain(F&& apply) {
        std::size_t count = 0;
        {
            std::lock_guard lock(shared_->mutex);
            count = shared_->queue.size();
        }
        for (std::size_t i = 0; i < count; ++i) {
            auto value = try_recv();
            if (!value) return i;
            apply(std::move(*value));
        }
        return count;
    }

    // True once every sender is gone and nothing is left to receive.
    bool finished() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->senders == 0 && shared_->queue.empty();
    }

    // Called on the sending thread after every send and when the last sender goes.
    void set_wake(std::function<void()> wake) { shared_->wake.set(std::move(wake)); }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> channel();
    explicit Receiver(std::shared_ptr<detail::Shared<T>> shared) : shared_(std::move(shared)) {}

    std::optional<T> pop_locked() {
        if (shared_->queue.empty()) return std::nullopt;
        std::optional<T> value(std::move(shared_->queue.front()));
        shared_->queue.pop_front();
        return value;
    }

    std::shared_ptr<detail::Shared<T>> shared_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
    auto shared = std::make_shared<detail::Shared<T>>();
    Sender<T> sender(shared);
    Receiver<T> receiver(std::move(shared));
    return {std::move(sender), std::move(receiver)};
}

}  // namespace event_channel
