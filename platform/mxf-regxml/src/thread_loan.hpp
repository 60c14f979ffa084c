#pragma once

// The calling thread's one T, lent to one conversion at a time: what a conversion works out is kept
// for the next conversion on the thread. A conversion started while it is lent (from inside a sink),
// or one that may not share it, gets a new T of its own.

#include <memory>

namespace mxf_regxml::detail {

template <class T>
class ThreadLoan {
public:
    explicit ThreadLoan(bool share = true) {
        Slot& slot = thread_slot();
        if (!share || slot.lent) {
            own_ = std::make_unique<T>();
            value_ = own_.get();
            return;
        }
        slot.lent = true;
        value_ = &slot.value;
    }
    ~ThreadLoan() {
        if (!own_) thread_slot().lent = false;
    }
    ThreadLoan(const ThreadLoan&) = delete;
    ThreadLoan& operator=(const ThreadLoan&) = delete;

    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

private:
    struct Slot {
        T value;
        bool lent = false;
    };
    static Slot& thread_slot() {
        thread_local Slot slot;
        return slot;
    }

    std::unique_ptr<T> own_;
    T* value_ = nullptr;
};

}  // namespace mxf_regxml::detail
