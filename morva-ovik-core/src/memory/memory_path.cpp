/*
 * Turns the environment and the per-user folders into a database path. Both the path and the
 * explicit check go through one helper, so they agree on what counts as set.
 */
#include "memory/memory_path.hpp"

#include <cstdlib>
#include <string_view>

#include "app_data/app_data.hpp"

namespace ovik {
namespace {

const char* explicit_path() {
    const char* value = std::getenv("OVIK_MEMORY_DB");
    // An empty value would make SQLite open a private temporary database and lose every change.
    return value != nullptr && !std::string_view(value).empty() ? value : nullptr;
}

}  // namespace

bool memory_db_path_is_explicit() { return explicit_path() != nullptr; }

std::filesystem::path memory_db_path() {
    // The path copies the text at once, as a later change of the environment may invalidate
    // getenv's pointer.
    if (const char* value = explicit_path()) return std::filesystem::path(value);
    std::filesystem::path base = ".";
    if (auto folder = app_data::user_data_folder()) base = std::move(folder->path);
    return base / "MorvaMediaTools" / "Ovik" / "ovik.db";
}

std::optional<std::filesystem::path> legacy_memory_db_path() {
    auto appdata = app_data::appdata_folder();
    if (!appdata) return std::nullopt;
    return *appdata / "MorvaMedia" / "ovik" / "ovik.db";
}

}  // namespace ovik
