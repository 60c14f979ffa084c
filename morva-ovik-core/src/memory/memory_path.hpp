#pragma once

// Where the project memory database lives.

#include <filesystem>
#include <optional>

namespace ovik {

// The database file: the value of OVIK_MEMORY_DB when it is set and not empty; otherwise
// "MorvaMediaTools/Ovik/ovik.db" under the per-user application data folder, or under the working
// folder "." when there is none. Reads the environment on every call; never fails.
std::filesystem::path memory_db_path();

// The older place of the database, "MorvaMedia/ovik/ovik.db" under APPDATA. It exists only when
// APPDATA is set.
std::optional<std::filesystem::path> legacy_memory_db_path();

// True when OVIK_MEMORY_DB names the database, so that no other place is looked at.
bool memory_db_path_is_explicit();

}  // namespace ovik
