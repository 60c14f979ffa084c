// The command line we build, split again by Windows itself (CommandLineToArgvW, the rules that the
// C runtime and the stand-ins follow): every argument must come back as it went in.

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "updater/windows_command_line.hpp"
#include "updater/windows_text.hpp"

namespace updater_windows_test {
namespace {

std::vector<std::string> split_by_windows(const std::string& line) {
    const auto wide = updater::to_wide(line);
    EXPECT_TRUE(wide.has_value());
    int count = 0;
    wchar_t** split = ::CommandLineToArgvW(wide->c_str(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; split != nullptr && i < count; ++i) arguments.push_back(updater::to_utf8(split[i]).value());
    ::LocalFree(split);
    return arguments;
}

TEST(WindowsCommandLineSplit, GivesBackEveryArgument) {
    const std::string program = R"(C:\Program Files\Ovik ö\ovik.exe)";
    const std::vector<std::string> arguments = {
        "-NoProfile", "", " ", "/P, /R", "a\tb", R"("C:\Temp ü\x.exe")", R"("""C:\Temp ü\x.msi""")",
        ", /passive, /promptrestart;", R"($env:SYSTEMROOT\System32\msiexec.exe)", R"(a\\"b)", R"(C:\a b\)",
        R"(C:\dir\)", R"(\\server\share\)", R"(trailing quote")", "\xE6\x97\xA5\xE6\x9C\xAC"};
    const auto line = updater::windows_command_line(program, arguments);
    ASSERT_TRUE(line.has_value()) << line.error();
    std::vector<std::string> expected = {program};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(split_by_windows(*line), expected) << *line;
}

TEST(WindowsText, RefusesWhatTheOtherSideCannotHold) {
    EXPECT_FALSE(updater::to_wide("bad \xff UTF-8").has_value());
    EXPECT_FALSE(updater::to_utf8(std::wstring(1, wchar_t{0xD800})).has_value());
    EXPECT_EQ(updater::to_utf8(updater::to_wide("T\xC3\xA9mp \xF0\x9F\x93\xA6").value()).value(),
              "T\xC3\xA9mp \xF0\x9F\x93\xA6");
}

}  // namespace
}  // namespace updater_windows_test
