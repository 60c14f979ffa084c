#pragma once

// The test's side of the stand-ins: it names the log and the event in this process's environment,
// which the probe and a stand-in it starts inherit, and waits for the event rather than for time.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "support/windows_files.hpp"

namespace updater_windows_test {

struct StandInCall {
    std::string program;  // the path the stand-in was started from
    std::vector<std::string> arguments;
};

class StandInWatch {
public:
    explicit StandInWatch(std::filesystem::path log);
    ~StandInWatch();
    StandInWatch(const StandInWatch&) = delete;
    StandInWatch& operator=(const StandInWatch&) = delete;

    // The call of the stand-in, once it has signalled (at most a minute from now).
    std::expected<StandInCall, std::string> wait() const;

    // True when a stand-in has written its log; certain only once everything that could start one
    // has ended.
    bool called() const;

private:
    std::filesystem::path log_;
    std::wstring event_name_;
    void* done_ = nullptr;  // the event's handle
    EnvironmentScope log_variable_;
    EnvironmentScope done_variable_;
};

}  // namespace updater_windows_test
