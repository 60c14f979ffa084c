// The installer file on Windows: new, named as temporary files are, holding exactly the package.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/windows_files.hpp"
#include "updater/installer_file.hpp"

namespace updater_windows_test {
namespace {

TEST(WindowsInstallerFile, IsANewTemporaryFileWithThePackage) {
    const ScratchFolder scratch;
    const std::string package("MZ\0\r\n\xff package", 14);
    const auto first = updater::write_installer_file(scratch.path(), ".exe", package);
    const auto second = updater::write_installer_file(scratch.path(), ".exe", "second");
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->parent_path(), scratch.path());
    const std::string name = utf8(first->filename());
    EXPECT_EQ(name.size(), std::string(".tmp123456.exe").size()) << name;
    EXPECT_TRUE(name.starts_with(".tmp") && name.ends_with(".exe")) << name;
    EXPECT_EQ(read_file(*first), package);
    EXPECT_EQ(read_file(*second), "second");
}

TEST(WindowsInstallerFile, AFolderThatIsNotThereFailsToPersist) {
    const ScratchFolder scratch;
    const auto written = updater::write_installer_file(scratch.path() / "missing", ".msi", "bytes");
    ASSERT_FALSE(written.has_value());
    EXPECT_TRUE(written.error().starts_with("failed to persist temporary file: ")) << written.error();
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "missing"));
}

}  // namespace
}  // namespace updater_windows_test
