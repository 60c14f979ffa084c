#pragma once

// One state record that one thread reads and writes. A write is taken once for a whole action and
// released at its end; the release tells every listener, so a listener only ever sees the state
// before or after a whole action. Writes never nest: an action that calls another action or starts
// a thread releases its write first.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "state_store/listeners.hpp"

namespace state_store {

template <class T>
class Store {
public:
    class WriteGuard {
    public:
        WriteGuard(WriteGuard&& other) noexcept : store_(std::exchange(other.store_, nullptr)) {}
        WriteGuard& operator=(WriteGuard&&) = delete;
        WriteGuard(const WriteGuard&) = delete;
        WriteGuard& operator=(const WriteGuard&) = delete;
        ~WriteGuard() { release(); }

        T& operator*() const { return store_->value_; }
        T* operator->() const { return &store_->value_; }

        // Ends the write early; the guard is empty afterwards.
        void release() {
            if (store_ != nullptr) std::exchange(store_, nullptr)->end_write();
        }

    private:
        friend class Store;
        explicit WriteGuard(Store* store) : store_(store) {}
        Store* store_;
    };

    explicit Store(T initial) : value_(std::move(initial)) {}
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Takes the write; none while another write is open.
    std::optional<WriteGuard> try_write() {
        if (writing_) return std::nullopt;
        writing_ = true;
        return WriteGuard(this);
    }

    // Takes the write. A nested write is a programming error and stops the program with a message,
    // because half an action would otherwise be shown.
    WriteGuard write() {
        auto guard = try_write();
        if (!guard) {
            std::fputs("state_store: a write was taken while another write was open\n", stderr);
            std::abort();
        }
        return std::move(*guard);
    }

    const T& read() const { return value_; }
    bool writing() const { return writing_; }
    // How many writes have ended since the store was made.
    std::uint64_t completed_writes() const { return completed_writes_; }

    Listeners::Id subscribe(std::function<void()> listener) { return listeners_.add(std::move(listener)); }
    void unsubscribe(Listeners::Id id) { listeners_.remove(id); }

private:
    void end_write() {
        writing_ = false;
        ++completed_writes_;
        listeners_.notify();
    }

    T value_;
    bool writing_ = false;
    std::uint64_t completed_writes_ = 0;
    Listeners listeners_;
};

}  // namespace state_store
