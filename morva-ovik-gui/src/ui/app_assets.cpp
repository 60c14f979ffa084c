// Until the embedded stylesheet, fonts and icon are built into the assets library, the window
// draws with this small stand-in stylesheet and a plain 32-pixel icon. Replace the body of
// app_assets() with the embedded assets; nothing else needs to change.
#include "ui/app_assets.hpp"

namespace ovik::ui {

namespace {

constexpr std::string_view stand_in_stylesheet = R"css(
* { margin: 0; padding: 0; box-sizing: border-box; }
html, body, #main { height: 100%; background: #161616; color: #e8e8e8; font-family: sans-serif;
  font-size: 14px; overflow: hidden; }
.app { display: flex; flex-direction: column; height: 100vh; padding: 14px; gap: 14px; }
.header { display: flex; align-items: center; gap: 12px; padding: 6px 10px; flex: 0 0 auto; }
.header img { width: 32px; height: 32px; object-fit: contain; flex-shrink: 0; }
.brand-row { display: flex; align-items: center; }
.brand-morva, .brand-app { font-size: 15px; font-weight: 700; color: #f08a24; }
.brand-app { color: #e8e8e8; }
.brand-separator { font-size: 15px; font-weight: 300; color: rgba(255, 255, 255, 0.15); margin: 0 4px; }
.project-display { display: flex; align-items: center; gap: 3px; background: none; border: none;
  color: #9a9a9a; font: inherit; font-weight: 500; padding: 2px 5px; cursor: pointer; }
.project-caret { opacity: 0.5; }
.header-actions { display: flex; align-items: center; gap: 8px; margin-left: auto; }
.header-btn { background: #222; border: 1px solid #333; border-radius: 8px; color: #e8e8e8; font: inherit;
  font-size: 13px; font-weight: 600; padding: 7px 12px; cursor: pointer; display: inline-flex;
  align-items: center; gap: 6px; }
.header-btn:disabled { opacity: 0.4; cursor: not-allowed; }
.material-icons { display: none; }  /* no icon font in the stand-in */
.columns { display: grid; grid-template-columns: 300px 1fr 340px; grid-template-rows: minmax(0, 1fr);
  gap: 14px; flex: 1 1 auto; min-height: 0; }
.column { background: #1d1d1d; border: 1px solid #333; border-radius: 12px; display: flex;
  flex-direction: column; min-height: 0; overflow: hidden; }
.column-header { padding: 14px 16px 10px; border-bottom: 1px solid #333; }
.column-header h2 { font-size: 13px; font-weight: 700; text-transform: uppercase; letter-spacing: 1.2px;
  color: #9a9a9a; }
.status-bar { flex: 0 0 auto; padding: 0 10px; color: #9a9a9a; font-size: 11px; text-align: center; }
)css";

// A 32 by 32 RGBA PNG of one colour.
constexpr unsigned char stand_in_icon[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0x73, 0x7a, 0x7a, 0xf4, 0x00, 0x00, 0x00,
    0x2f, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xce, 0x21, 0x01, 0x00, 0x00, 0x08, 0x03, 0x30, 0x1a, 0xd1,
    0x10, 0x4f, 0x6a, 0x88, 0x71, 0x33, 0x31, 0xbf, 0xea, 0xd9, 0x4b, 0x2a, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x81, 0x74, 0xe0, 0x01, 0x85, 0xb4, 0xd4, 0x79, 0x20, 0x70,
    0x7e, 0x03, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

AppAssets app_assets() {
    return AppAssets{stand_in_stylesheet, {},
                     std::string_view(reinterpret_cast<const char*>(stand_in_icon), sizeof stand_in_icon)};
}

}  // namespace ovik::ui
