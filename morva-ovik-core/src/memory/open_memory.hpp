#pragma once

// Opening the project memory database: its place, its connection settings, its schema and the
// column migrations that bring a file of an older version up to date.

#include <string>
#include <vector>

#include "core_error.hpp"
#include "memory/sqlite.hpp"

namespace ovik {

// An open connection to the project memory; closed when dropped, never shared between threads.
using MemoryConnection = sqlite::Database;

// How long a statement waits for another connection's lock before it fails.
inline constexpr int memory_busy_timeout_ms = 5000;

// Opens the database at memory_db_path(), first moving a database from the older place once,
// creating the folders, and bringing the schema up to date. An Io error when the folder cannot be
// made, a Database error when the file cannot be opened or brought up to date.
CoreResult<MemoryConnection> open_memory();

// Creates missing tables and the index, then adds the later columns that are missing.
CoreResult<void> init_schema(MemoryConnection& db);

// The column names of one of the memory's tables (projects by default), in column order.
CoreResult<std::vector<std::string>> table_columns(MemoryConnection& db, std::string_view table = "projects");

}  // namespace ovik
