/*
 * Pins values of the default theme, so that a changed colour, size or weight fails here, and
 * checks that two themes compare by their contents.
 */
#include "theme/theme.hpp"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

TEST(DefaultTheme, HoldsTheApplicationsValues) {
    const Theme theme = default_theme();
    EXPECT_EQ(theme.accent, "#14b8a6");
    EXPECT_EQ(theme.bg_app, "#111113");
    EXPECT_EQ(theme.shadow_card, "0 4px 20px rgba(0,0,0,0.5)");
    // Two fields share one text; two others differ only in alpha.
    EXPECT_EQ(theme.accent_strong, theme.accent_tint);
    EXPECT_EQ(theme.accent_soft, "rgba(20,184,166,0.15)");
    EXPECT_EQ(theme.accent_faint, "rgba(20,184,166,0.12)");
    EXPECT_TRUE(theme.font_family.starts_with("'Outfit', "));
    EXPECT_EQ(theme.font_size_xl, "18px");
    EXPECT_EQ(theme.font_weight_semibold, 600);
    EXPECT_EQ(theme.radius_round, "50%");
    // px adds the CSS unit: the spacing field itself takes a bare number, as the assignment of 5
    // in the next test shows.
    EXPECT_EQ(px(theme.space_extra_3), "20px");
    EXPECT_EQ(px(theme.space_xs), "4px");
}

TEST(DefaultTheme, ComparesFieldByField) {
    Theme changed = default_theme();
    EXPECT_EQ(changed, default_theme());
    changed.space_extra_2 = 5;
    EXPECT_NE(changed, default_theme());
}

}  // namespace
}  // namespace sorvel
