#pragma once

// The kinds of package a release feed may offer. Only nsis (an .exe) and wix (an .msi) install on
// Windows; app and appimage are other targets' packages.

namespace updater {

enum class UpdateFormat { Nsis, Wix, App, AppImage };

}  // namespace updater
