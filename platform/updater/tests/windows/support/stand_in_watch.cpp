#include "support/stand_in_watch.hpp"

#include <windows.h>

#include <stdexcept>
#include <string_view>

#include "support/stand_in_protocol.hpp"
#include "support/windows_files.hpp"

namespace updater_windows_test {
namespace {

std::wstring new_event_name() {
    static unsigned counter = 0;
    return L"Local\\ovik-stand-in-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
}

}  // namespace

StandInWatch::StandInWatch(std::filesystem::path log)
    : log_(std::move(log)),
      event_name_(new_event_name()),
      done_(::CreateEventW(nullptr, TRUE, FALSE, event_name_.c_str())),
      log_variable_(stand_in_log_variable, log_.native()),
      done_variable_(stand_in_done_variable, event_name_) {
    if (done_ == nullptr) throw std::runtime_error("cannot make the stand-in's event");
}

StandInWatch::~StandInWatch() {
    if (done_ != nullptr) ::CloseHandle(done_);
}

std::expected<StandInCall, std::string> StandInWatch::wait() const {
    if (::WaitForSingleObject(done_, 60'000) != WAIT_OBJECT_0) {
        return std::unexpected(std::string("no stand-in was started within a minute"));
    }
    const std::string log = read_file(log_);
    StandInCall call;
    bool first = true;
    for (std::size_t start = 0; start < log.size();) {
        const std::size_t end = log.find('\0', start);
        if (end == std::string::npos) return std::unexpected(std::string("the stand-in's log is cut short"));
        std::string text = log.substr(start, end - start);
        if (first) {
            call.program = std::move(text);
            first = false;
        } else {
            call.arguments.push_back(std::move(text));
        }
        start = end + 1;
    }
    if (first) return std::unexpected(std::string("the stand-in's log is empty"));
    return call;
}

bool StandInWatch::called() const { return std::filesystem::exists(log_); }

}  // namespace updater_windows_test
