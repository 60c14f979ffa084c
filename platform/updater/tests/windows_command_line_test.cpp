// The command line built for a Windows program, as text: what the Windows tests then check
// against the system's own splitting.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "updater/windows_command_line.hpp"

namespace updater {
namespace {

TEST(WindowsCommandLine, QuotesWhatTheSplitWouldOtherwiseChange) {
    const struct {
        const char* why;
        std::string argument;
        std::string written;
    } cases[] = {
        {"plain text stays bare", "-NoProfile", "-NoProfile"},
        {"bare backslashes are text", R"(C:\dir\)", R"(C:\dir\)"},
        {"empty", "", R"("")"},
        {"space", "/P, /R", R"("/P, /R")"},
        {"tab", "a\tb", "\"a\tb\""},
        {"quotes", R"("C:\a b\x.exe")", R"("\"C:\a b\x.exe\"")"},
        {"three quotes on each side", R"("""C:\a b\x.msi""")", R"("\"\"\"C:\a b\x.msi\"\"\"")"},
        {"backslashes before a quote are doubled", R"(a\\"b)", R"("a\\\\\"b")"},
        {"backslashes before the closing quote are doubled", R"(C:\a b\)", R"("C:\a b\\")"},
        {"non-ASCII letters pass as they are", "C:\\T\xC3\xA9mp \xC3\x9F", "\"C:\\T\xC3\xA9mp \xC3\x9F\""},
    };
    for (const auto& row : cases) {
        const std::vector<std::string> arguments = {row.argument, "last"};
        const auto line = windows_command_line(R"(C:\Program Files\x.exe)", arguments);
        // Stops the test at a refused row, because the next line reads the value.
        ASSERT_TRUE(line.has_value()) << row.why << ": " << line.error();
        EXPECT_EQ(*line, R"("C:\Program Files\x.exe" )" + row.written + " last") << row.why;
    }
}

TEST(WindowsCommandLine, RefusesWhatNoCommandLineCanCarry) {
    const std::vector<std::string> none;
    // A quote in the program's path is refused, although one in an argument is escaped.
    EXPECT_FALSE(windows_command_line(R"(C:\a"b.exe)", none).has_value());
    EXPECT_FALSE(windows_command_line("", none).has_value());
    // The explicit length 3 keeps the zero character; the literal alone would end at a.
    const std::vector<std::string> nul = {std::string("a\0b", 3)};
    EXPECT_FALSE(windows_command_line("x.exe", nul).has_value());
}

}  // namespace
}  // namespace updater
