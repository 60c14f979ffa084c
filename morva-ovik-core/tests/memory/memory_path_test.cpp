/*
 * Checks which database path follows from the environment, by setting four variables and comparing
 * the path that comes back. OVIK_MEMORY_DB comes first, then APPDATA, XDG_DATA_HOME and HOME, and
 * the working folder is the last resort. The older place is derived from APPDATA alone.
 */
#include <gtest/gtest.h>

#include "memory/memory_path.hpp"
#include "memory_test_support.hpp"

namespace ovik {
namespace {

using testing::EnvScope;

TEST(MemoryDbPath, ChoosesThePlaceByTheEnvironment) {
    using V = std::optional<std::string>;
    struct Case {
        // Without a value the variable is not set for that row.
        V explicit_db, appdata, xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/my.db", "/roaming", "/xdg", "/home/u", "/data/my.db"},
        {"relative/my.db", std::nullopt, std::nullopt, std::nullopt, "relative/my.db"},
        {std::nullopt, "/roaming", "/xdg", "/home/u", "/roaming/MorvaMediaTools/Ovik/ovik.db"},
        {std::nullopt, std::nullopt, "/xdg", "/home/u", "/xdg/MorvaMediaTools/Ovik/ovik.db"},
        {std::nullopt, std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/MorvaMediaTools/Ovik/ovik.db"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "./MorvaMediaTools/Ovik/ovik.db"},
        // An empty OVIK_MEMORY_DB would open a throw-away temporary database: it counts as unset.
        {"", std::nullopt, "/xdg", std::nullopt, "/xdg/MorvaMediaTools/Ovik/ovik.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EnvScope env;
        // All four variables are given in each row, so neither an earlier row nor the environment
        // the tests were started in can decide the result.
        env.set("OVIK_MEMORY_DB", c.explicit_db);
        env.set("APPDATA", c.appdata);
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(memory_db_path(), std::filesystem::path(c.expected));
        EXPECT_EQ(memory_db_path_is_explicit(), c.explicit_db && !c.explicit_db->empty());
    }
}

TEST(MemoryDbPath, LegacyPlaceExistsOnlyUnderAppdata) {
    EnvScope env;
    env.set("APPDATA", std::nullopt);
    // XDG_DATA_HOME is enough to place the current database, yet it must not yield a legacy place.
    env.set("XDG_DATA_HOME", "/xdg");
    EXPECT_FALSE(legacy_memory_db_path());
    env.set("APPDATA", "/roaming");
    EXPECT_EQ(legacy_memory_db_path(), std::filesystem::path("/roaming/MorvaMedia/ovik/ovik.db"));
}

}  // namespace
}  // namespace ovik
