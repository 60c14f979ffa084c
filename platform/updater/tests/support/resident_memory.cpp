#include "support/resident_memory.hpp"

#include <fstream>
#include <stdexcept>
#include <string>

namespace updater_test {
namespace {

// The value of a "Name:   123 kB" line, in bytes.
std::uint64_t status_kilobytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(name + ":")) return std::stoull(line.substr(name.size() + 1)) * 1024;
    }
    throw std::runtime_error("no " + name + " in /proc/self/status");
}

}  // namespace

std::uint64_t resident_bytes() { return status_kilobytes("VmRSS"); }

std::uint64_t peak_resident_bytes() { return status_kilobytes("VmHWM"); }

void reset_peak_resident() {
    std::ofstream clear_refs("/proc/self/clear_refs");
    clear_refs << "5";  // 5 resets the peak resident size
    clear_refs.flush();
    if (!clear_refs) throw std::runtime_error("cannot reset the peak resident size");
}

}  // namespace updater_test
