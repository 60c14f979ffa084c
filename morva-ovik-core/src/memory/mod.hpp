#pragma once

// The project memory: the database's place, opening it, the settings record and every operation
// on it.

#include "memory/memory_path.hpp"     // IWYU pragma: export
#include "memory/open_memory.hpp"     // IWYU pragma: export
#include "memory/operations.hpp"      // IWYU pragma: export
#include "memory/project_settings.hpp"  // IWYU pragma: export
