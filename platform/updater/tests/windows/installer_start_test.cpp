// The Windows program's start of an installer, under Wine. A probe program starts it as the program
// does; stand-ins for powershell.exe and msiexec.exe, placed where Windows keeps the real ones
// (place_stand_ins.sh), record the arguments they get. The temporary folder and the folder of the
// started program hold spaces and non-ASCII letters, which the quoting must carry through.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/stand_in_protocol.hpp"
#include "support/stand_in_watch.hpp"
#include "support/windows_files.hpp"

namespace updater_windows_test {
namespace {

using Args = std::vector<std::string>;

constexpr std::string_view wine_powershell = R"(C:\windows\system32\WindowsPowerShell\v1.0\powershell.exe)";
constexpr std::string_view msiexec_only_root = R"(C:\msiexec-only)";
constexpr std::string_view empty_root = R"(C:\no-windows-here)";  // holds neither program

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// ".tmp", six letters or digits, the suffix.
bool is_temporary_name(std::string_view name, std::string_view suffix) {
    if (name.size() != 4 + 6 + suffix.size() || !name.starts_with(".tmp") || !name.ends_with(suffix)) return false;
    return std::ranges::all_of(name.substr(4, 6), [](unsigned char c) { return std::isalnum(c) != 0; });
}

class InstallerStartTest : public ::testing::Test {
protected:
    struct Run {
        unsigned long exit_code = 0;
        std::string error;  // the probe's failure text, when it had one
    };

    InstallerStartTest() {
        std::filesystem::create_directories(temp_);
        std::filesystem::create_directories(program_.parent_path());
        std::filesystem::copy_file(this_program_folder() / "installer_start_probe.exe", program_);
    }

    // Starts the installer of a package of `format` in the probe. `system_root` is a folder, or
    // "--no-system-root"; without it Wine's own stays.
    Run start(std::string format, std::optional<std::string_view> system_root = {}) {
        Args arguments = {std::move(format), utf8(temp_), utf8(error_file_)};
        if (system_root) arguments.emplace_back(*system_root);
        const auto exit_code = run_program(program_, arguments);
        if (!exit_code) {
            ADD_FAILURE() << exit_code.error();
            return {};
        }
        Run run{*exit_code, {}};
        if (std::filesystem::exists(error_file_)) run.error = read_file(error_file_);
        return run;
    }

    // The installer that the start wrote: the temporary folder's one file, holding the package.
    std::string installer_path(std::string_view suffix) const {
        const auto names = names_in(temp_);
        if (names.size() != 1 || !is_temporary_name(names.front(), suffix)) {
            ADD_FAILURE() << "not one installer file in the temporary folder but " << testing::PrintToString(names);
            return {};
        }
        const auto path = temp_ / std::filesystem::path(std::u8string(names.front().begin(), names.front().end()));
        EXPECT_EQ(read_file(path), probe_package);
        return utf8(path);
    }

    std::string own_path() const { return utf8(program_); }

    ScratchFolder scratch_;
    const std::filesystem::path temp_ = scratch_.path() / u8"Temp ünï ß";
    const std::filesystem::path program_ = scratch_.path() / u8"Programme Ovik ö" / "ovik.exe";
    const std::filesystem::path error_file_ = scratch_.path() / "error.txt";
    const StandInWatch stand_in_{scratch_.path() / "stand-in.log"};
};

TEST_F(InstallerStartTest, NsisStartsPowerShellFromSystemRootAndTheProgramEnds) {
    const Run run = start("nsis");
    EXPECT_EQ(run.exit_code, 0U) << run.error;
    const auto call = stand_in_.wait();
    ASSERT_TRUE(call.has_value()) << call.error();
    EXPECT_EQ(lower(call->program), lower(std::string(wine_powershell)));
    const std::string path = installer_path(".exe");
    EXPECT_EQ(call->arguments, (Args{"-NoProfile", "-WindowStyle", "Hidden", "Start-Process", "\"" + path + "\"",
                                     "-ArgumentList", "/P, /R"}));
}

TEST_F(InstallerStartTest, WixStartsPowerShellToWaitForMsiexecAndStartTheProgramAgain) {
    const Run run = start("wix");
    EXPECT_EQ(run.exit_code, 0U) << run.error;
    const auto call = stand_in_.wait();
    ASSERT_TRUE(call.has_value()) << call.error();
    EXPECT_EQ(lower(call->program), lower(std::string(wine_powershell)));
    const std::string path = installer_path(".msi");
    EXPECT_EQ(call->arguments,
              (Args{"-NoProfile", "-WindowStyle", "Hidden", "Start-Process", "-Wait", "-FilePath",
                    R"($env:SYSTEMROOT\System32\msiexec.exe)", "-ArgumentList", "/i,", "\"\"\"" + path + "\"\"\"",
                    ", /passive, /promptrestart;", "Start-Process", "\"" + own_path() + "\""}));
}

// Found where Windows looks for a program by name: here in a folder put first on the PATH.
TEST_F(InstallerStartTest, WithoutSystemRootPowerShellIsStartedByName) {
    const auto on_path = scratch_.path() / u8"On the PATH ä";
    std::filesystem::create_directory(on_path);
    std::filesystem::copy_file(this_program_folder() / "stand-ins" / "powershell.exe", on_path / "powershell.exe");
    const EnvironmentScope path(L"PATH", on_path.native() + L";" + EnvironmentScope::get(L"PATH").value_or(L""));

    const Run run = start("nsis", "--no-system-root");
    EXPECT_EQ(run.exit_code, 0U) << run.error;
    const auto call = stand_in_.wait();
    ASSERT_TRUE(call.has_value()) << call.error();
    EXPECT_EQ(lower(call->program), lower(utf8(on_path / "powershell.exe")));
    EXPECT_EQ(call->arguments, (Args{"-NoProfile", "-WindowStyle", "Hidden", "Start-Process",
                                     "\"" + installer_path(".exe") + "\"", "-ArgumentList", "/P, /R"}));
}

TEST_F(InstallerStartTest, WixWithoutPowerShellStartsMsiexecDirectly) {
    const Run run = start("wix", msiexec_only_root);
    EXPECT_EQ(run.exit_code, 0U) << run.error;
    const auto call = stand_in_.wait();
    ASSERT_TRUE(call.has_value()) << call.error();
    EXPECT_EQ(lower(call->program), lower(std::string(msiexec_only_root) + R"(\System32\msiexec.exe)"));
    EXPECT_EQ(call->arguments,
              (Args{"/i", "\"\"\"" + installer_path(".msi") + "\"\"\"", "/passive", "/promptrestart"}));
}

// The probe has ended, so nothing it could have started is still to come.
TEST_F(InstallerStartTest, WithoutPowerShellNsisAndWithoutMsiexecWixFailToStart) {
    for (const std::string format : {"nsis", "wix"}) {
        const Run run = start(format, empty_root);
        EXPECT_EQ(run.exit_code, probe_failed) << format;
        EXPECT_EQ(run.error, "installer failed to start") << format;
        EXPECT_FALSE(stand_in_.called()) << format;
        std::filesystem::remove(error_file_);
    }
    EXPECT_EQ(names_in(temp_).size(), 2U) << "a failed start leaves its installer file";
}

TEST_F(InstallerStartTest, OtherFormatsAreRefusedBeforeAnythingIsWritten) {
    for (const std::string format : {"app", "appimage"}) {
        const Run run = start(format);
        EXPECT_EQ(run.exit_code, probe_failed) << format;
        EXPECT_EQ(run.error, "Unsupported update format for the current target") << format;
        EXPECT_FALSE(stand_in_.called()) << format;
        EXPECT_TRUE(names_in(temp_).empty()) << format;
        std::filesystem::remove(error_file_);
    }
}

}  // namespace
}  // namespace updater_windows_test
