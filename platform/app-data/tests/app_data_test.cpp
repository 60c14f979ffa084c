/*
 * Sets APPDATA, XDG_DATA_HOME and HOME to chosen values and checks which of them gives the folder.
 * One test runs a table of combinations through user_data_folder() and compares both path and
 * source; the other varies APPDATA alone and watches appdata_folder().
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app_data/app_data.hpp"
#include "test_support/env_scope.hpp"

namespace app_data {
namespace {

using ovik::testing::EnvScope;

TEST(UserDataFolder, FollowsTheVariablesInOrder) {
    using V = std::optional<std::string>;
    struct Case {
        V appdata, xdg, home;
        std::optional<std::string> folder;
        // Not compared in the rows that expect no folder; Appdata only fills the place there.
        FolderSource source;
    };
    const Case cases[] = {
        {"/win/roaming", "/xdg", "/home/u", "/win/roaming", FolderSource::Appdata},
        {std::nullopt, "/xdg", "/home/u", "/xdg", FolderSource::XdgDataHome},
        {"", "/xdg", "/home/u", "/xdg", FolderSource::XdgDataHome},
        {std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share", FolderSource::HomeLocalShare},
        {std::nullopt, "", "/home/u", "/home/u/.local/share", FolderSource::HomeLocalShare},
        {std::nullopt, "relative/xdg", "/home/u", "/home/u/.local/share", FolderSource::HomeLocalShare},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, FolderSource::Appdata},
        {std::nullopt, std::nullopt, "", std::nullopt, FolderSource::Appdata},
    };
    for (const Case& c : cases) {
        EnvScope env;
        // All three are set for each row, so neither the machine's own environment nor the row
        // before can decide the result.
        env.set("APPDATA", c.appdata);
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        const auto folder = user_data_folder();
        SCOPED_TRACE(c.folder.value_or("(none)"));
        // A mismatch ends the test here, so the lines below never read an empty optional.
        ASSERT_EQ(folder.has_value(), c.folder.has_value());
        if (!folder) continue;
        EXPECT_EQ(folder->path, std::filesystem::path(*c.folder));
        EXPECT_EQ(folder->source, c.source);
    }
}

TEST(AppdataFolder, OnlyTheAppdataVariable) {
    EnvScope env;
    // A usable XDG_DATA_HOME shows that appdata_folder() does not fall back on it.
    env.set("XDG_DATA_HOME", "/xdg");
    env.set("APPDATA", std::nullopt);
    EXPECT_FALSE(appdata_folder());
    env.set("APPDATA", "");
    EXPECT_FALSE(appdata_folder());
    env.set("APPDATA", "C:/Users/u/AppData/Roaming");
    EXPECT_EQ(appdata_folder(), std::filesystem::path("C:/Users/u/AppData/Roaming"));
}

}  // namespace
}  // namespace app_data
