/*
 * Turns five pairs of begin and end symbols into string views and builds two style texts from them
 * through ui_style. The views cost almost nothing, so they are made afresh on each call. The texts
 * sit in function-local statics: the first call builds one, and later calls return a reference to
 * the same string.
 */
#include "assets/embedded_ui_assets.hpp"

#include "ui_style/style_texts.hpp"

extern "C" {
extern const char ovik_ui_stylesheet_begin[];
extern const char ovik_ui_stylesheet_end[];
extern const char ovik_ui_outfit_latin_begin[];
extern const char ovik_ui_outfit_latin_end[];
extern const char ovik_ui_outfit_latin_ext_begin[];
extern const char ovik_ui_outfit_latin_ext_end[];
extern const char ovik_ui_material_icons_begin[];
extern const char ovik_ui_material_icons_end[];
extern const char ovik_ui_window_icon_begin[];
extern const char ovik_ui_window_icon_end[];
}

namespace ovik::assets {
namespace {
std::string_view blob(const char* begin, const char* end) noexcept {
    return {begin, static_cast<std::size_t>(end - begin)};
}
}  // namespace

EmbeddedUiAssets embedded_ui_assets() noexcept {
    // Initialised by position, and all members are string views, so the compiler would not notice
    // two of them swapped.
    return {
        blob(ovik_ui_stylesheet_begin, ovik_ui_stylesheet_end),
        blob(ovik_ui_outfit_latin_begin, ovik_ui_outfit_latin_end),
        blob(ovik_ui_outfit_latin_ext_begin, ovik_ui_outfit_latin_ext_end),
        blob(ovik_ui_material_icons_begin, ovik_ui_material_icons_end),
        blob(ovik_ui_window_icon_begin, ovik_ui_window_icon_end),
    };
}

const std::string& app_stylesheet() {
    // C++ initialises a local static once even when threads race to the first call; the others
    // wait until the text is ready.
    static const std::string text = [] {
        const auto assets = embedded_ui_assets();
        return ui_style::app_stylesheet_text(assets.stylesheet,
                                             {assets.outfit_latin, assets.outfit_latin_extended});
    }();
    return text;
}

const std::string& icon_font_style() {
    static const std::string text =
        ui_style::icon_font_style_text(ui_style::woff2_data_url(embedded_ui_assets().material_icons_outlined));
    return text;
}

}  // namespace ovik::assets
