#pragma once

// This process's resident memory as Linux counts it (/proc/self/status), for tests that hold a
// download to a memory bound: the peak is reset before the download and read after it.

#include <cstdint>

namespace updater_test {

std::uint64_t resident_bytes();       // VmRSS
std::uint64_t peak_resident_bytes();  // VmHWM: the highest VmRSS since start or the last reset

// Makes the peak the present resident size again. Throws when the system refuses.
void reset_peak_resident();

}  // namespace updater_test
