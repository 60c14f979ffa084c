/*
 * Checks how a downloaded installer is launched and stored, in two independent halves. The Windows
 * launch is tested as plain data: a format, an installer path, a system root and the program's own
 * path go in, and a command with an optional fallback or an error comes out, so no Windows is
 * needed. Starting an installer for real is expected to be refused here for every format. The file
 * half writes to a scratch folder on disk and reads back names, contents and permission bits.
 */
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_files.hpp"
#include "updater/installer_command.hpp"
#include "updater/installer_file.hpp"
#include "updater/installer_start.hpp"

namespace updater {
namespace {

using Args = std::vector<std::string>;

TEST(WindowsInstallerLaunch, CommandsPerFormat) {
    const std::string exe = R"(C:\Users\ana\AppData\Local\Sorvel\updates\update-0123456789abcdef.exe)";
    const std::string msi = R"(C:\Users\ana\AppData\Local\Sorvel\updates\update-0123456789abcdef.msi)";
    const std::string self = R"(C:\Program Files\Ovik\ovik.exe)";
    const std::string root = R"(C:\Windows)";
    const std::string ps = R"(C:\Windows\System32\WindowsPowerShell\v1.0\powershell.exe)";
    // The installer path stands inside one pair of double quotes, which PowerShell reads as an
    // expandable string. That is why the refused rows below hold a dollar sign or a quote.
    const Args nsis_args = {"-NoProfile", "-WindowStyle", "Hidden", "Start-Process", "\"" + exe + "\"",
                            "-ArgumentList", "/P, /R"};
    // Two statements in one command: -Wait holds the first until msiexec has ended, then the
    // second Start-Process opens the program at its own path again. $env:SYSTEMROOT is left for
    // PowerShell to expand, so this text is the same with and without a known system root.
    const Args wix_args = {"-NoProfile", "-WindowStyle", "Hidden", "Start-Process", "-Wait", "-FilePath",
                           R"($env:SYSTEMROOT\System32\msiexec.exe)", "-ArgumentList", "/i,",
                           "\"\"\"" + msi + "\"\"\"", ", /passive, /promptrestart;", "Start-Process",
                           "\"" + self + "\""};
    // The fallback runs msiexec directly, so it has no second statement and doesn't start the
    // program again.
    const Args msiexec_args = {"/i", "\"\"\"" + msi + "\"\"\"", "/passive", "/promptrestart"};

    const struct {
        const char* why;
        UpdateFormat format;
        std::string path;
        // With a root, programs get full paths below it, such as C:\Windows\System32\msiexec.exe.
        // Without one, only the bare name is used and the system's search has to find it.
        std::optional<std::string> system_root;
        std::optional<InstallerLaunch> expected;  // nothing: refused
        // Compared only when expected is empty; rows that succeed leave it blank.
        std::string error;
    } cases[] = {
        {"nsis", UpdateFormat::Nsis, exe, root, InstallerLaunch{{ps, nsis_args}, std::nullopt}, ""},
        {"nsis without SYSTEMROOT", UpdateFormat::Nsis, exe, std::nullopt,
         InstallerLaunch{{"powershell.exe", nsis_args}, std::nullopt}, ""},
        {"wix falls back to msiexec", UpdateFormat::Wix, msi, root,
         InstallerLaunch{{ps, wix_args}, InstallerCommand{R"(C:\Windows\System32\msiexec.exe)", msiexec_args}}, ""},
        {"wix without SYSTEMROOT", UpdateFormat::Wix, msi, std::nullopt,
         InstallerLaunch{{"powershell.exe", wix_args}, InstallerCommand{"msiexec.exe", msiexec_args}}, ""},
        {"app", UpdateFormat::App, exe, root, std::nullopt, "Unsupported update format for the current target"},
        {"appimage", UpdateFormat::AppImage, exe, root, std::nullopt,
         "Unsupported update format for the current target"},
        // Inside PowerShell's double quotes "$x" would be expanded and '"' would end the text.
        {"dollar in the path", UpdateFormat::Nsis, R"(C:\Users\$evil\update.exe)", root, std::nullopt,
         R"(the installer path 'C:\Users\$evil\update.exe' holds characters that PowerShell would read as syntax)"},
        {"quote in the path", UpdateFormat::Wix, R"(C:\a"b\update.msi)", root, std::nullopt,
         R"(the installer path 'C:\a"b\update.msi' holds characters that PowerShell would read as syntax)"},
    };
    for (const auto& row : cases) {
        const auto launch = windows_installer_launch(row.format, row.path, row.system_root, self);
        if (row.expected) {
            ASSERT_TRUE(launch.has_value()) << row.why << ": " << launch.error();
            EXPECT_EQ(launch->command.program, row.expected->command.program) << row.why;
            EXPECT_EQ(launch->command.arguments, row.expected->command.arguments) << row.why;
            // Compares the whole optional, so the NSIS rows also prove that no fallback is
            // offered.
            EXPECT_EQ(launch->fallback, row.expected->fallback) << row.why;
        } else {
            ASSERT_FALSE(launch.has_value()) << row.why;
            EXPECT_EQ(launch.error(), row.error) << row.why;
        }
    }
    // The program's own path becomes part of the WiX command too, so it is held to the same rule
    // as the installer path. The backtick is PowerShell's escape character.
    const auto own_path_checked = windows_installer_launch(UpdateFormat::Wix, msi, root, R"(C:\`x\ovik.exe)");
    EXPECT_FALSE(own_path_checked.has_value());
}

TEST(StartInstaller, IsRefusedOnThisPlatformForEveryFormat) {
    for (const auto format : {UpdateFormat::Nsis, UpdateFormat::Wix, UpdateFormat::App, UpdateFormat::AppImage}) {
        UpdateRecord record;
        // Only the format is set: the refusal must not depend on the other fields.
        record.format = format;
        const auto started = start_installer(record, "verified bytes");
        ASSERT_FALSE(started.has_value());
        EXPECT_EQ(started.error(), "Unsupported update format for the current target");
    }
}

TEST(InstallerFile, IsNewPrivateAndNamedByUs) {
    const updater_test::ScratchFolder scratch;
    // Neither folder exists yet, so the first write has to create both levels.
    const auto folder = scratch.path() / "per-user" / "updates";
    const auto first = write_installer_file(folder, ".exe", "first");
    // Same folder and ending as before: the second write must accept the existing folder and still
    // pick a new name, or it would overwrite the first file.
    const auto second = write_installer_file(folder, ".exe", "second");
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->parent_path(), folder);
    EXPECT_TRUE(first->filename().string().starts_with("update-"));
    EXPECT_EQ(first->extension(), ".exe");
    EXPECT_EQ(updater_test::read_file(*first), "first");
    EXPECT_EQ(updater_test::read_file(*second), "second");
    struct stat info {};
    ASSERT_EQ(::stat(first->c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // A folder also needs the execute bit for its owner to reach the files inside, hence 0700 and
    // not 0600.
    EXPECT_EQ(info.st_mode & 0777, 0700U);
}

TEST(InstallerFile, RefusesAFolderThatIsALink) {
    const updater_test::ScratchFolder scratch;
    // The link's target is a real, usable folder, so a refusal can only be due to the link itself.
    std::filesystem::create_directory(scratch.path() / "elsewhere");
    std::filesystem::create_directory_symlink(scratch.path() / "elsewhere", scratch.path() / "updates");
    const auto written = write_installer_file(scratch.path() / "updates", ".msi", "bytes");
    ASSERT_FALSE(written.has_value());
    // An error alone isn't enough: nothing may have been written through the link before the
    // refusal.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path() / "elsewhere"));
}

}  // namespace
}  // namespace updater
