#pragma once

// What the Windows tests, the probe and the stand-ins agree on.
//
// A stand-in (for powershell.exe or msiexec.exe) writes its record to the file that the variable
// OVIK_STAND_IN_LOG names: the path it was started from, then each argument it got, every text in
// UTF-8 and ended by a NUL. Then it signals the named event that OVIK_STAND_IN_DONE names. Both
// reach it through the environment, which the probe and the stand-in inherit from the test.

#include <string_view>

namespace updater_windows_test {

inline constexpr wchar_t stand_in_log_variable[] = L"OVIK_STAND_IN_LOG";
inline constexpr wchar_t stand_in_done_variable[] = L"OVIK_STAND_IN_DONE";

// The bytes of the package the probe hands to the installer's start.
inline constexpr std::string_view probe_package = "MZ a package that no stand-in runs\r\n\xC3\xA9";

// The probe's exit code when the start returned a failure (0 is the start's own exit).
inline constexpr unsigned long probe_failed = 3;

}  // namespace updater_windows_test
