#include "memory/open_memory.hpp"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "memory/memory_path.hpp"
#include "memory/query.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view schema_batch =
    "CREATE TABLE IF NOT EXISTS projects (\n"
    "                project         TEXT PRIMARY KEY,\n"
    "                mode            TEXT NOT NULL,\n"
    "                pattern         TEXT NOT NULL,\n"
    "                prefix          TEXT NOT NULL,\n"
    "                res_marker      INTEGER NOT NULL,\n"
    "                in_place        INTEGER NOT NULL,\n"
    "                operation       TEXT NOT NULL,\n"
    "                slash_mode      TEXT NOT NULL,\n"
    "                slash_separator TEXT NOT NULL\n"
    "            );\n"
    "            CREATE TABLE IF NOT EXISTS project_folders (\n"
    "                project TEXT NOT NULL,\n"
    "                folder  TEXT NOT NULL,\n"
    "                PRIMARY KEY (project, folder)\n"
    "            );\n"
    "            CREATE INDEX IF NOT EXISTS idx_project_folders_project ON project_folders(project);\n"
    "            CREATE TABLE IF NOT EXISTS app_state (\n"
    "                key   TEXT PRIMARY KEY,\n"
    "                value TEXT\n"
    "            );\n"
    "            CREATE TABLE IF NOT EXISTS known_runs (\n"
    "                folder_device INTEGER NOT NULL,\n"
    "                folder_inode  INTEGER NOT NULL,\n"
    "                digest        TEXT NOT NULL,\n"
    "                created_utc   TEXT NOT NULL,\n"
    "                run_index     INTEGER NOT NULL,\n"
    "                run_folder    TEXT NOT NULL,\n"
    "                folders       TEXT NOT NULL,\n"
    "                folder_birth  TEXT,\n"
    "                undone        TEXT,\n"
    "                folder_generation INTEGER\n"
    "            );";

// A run is known by its folder's whole identity (device, inode, birth time, generation), its time and
// pairs, and its position: two runs of the same pairs recorded in the same second (a run undone and
// made again at once) are two records, each vouching for its own run, and so are the runs of a folder
// removed and made anew within the second on the inode just freed. The key is a unique index, as a
// folder without a birth time or a generation keeps none (NULL), which a primary key would let repeat.
constexpr std::string_view known_runs_key =
    "CREATE UNIQUE INDEX known_runs_by_identity ON known_runs (folder_device, folder_inode,\n"
    "    ifnull(folder_birth, ''), ifnull(folder_generation, -1), digest, created_utc, run_index);";

// Tables made before were keyed by a primary key without the birth time and generation (or also
// without the position), and are made anew once, unkeyed, their rows kept as they are.
constexpr std::string_view unkey_known_runs =
    "CREATE TABLE known_runs_by_identity (\n"
    "    folder_device INTEGER NOT NULL, folder_inode INTEGER NOT NULL, digest TEXT NOT NULL,\n"
    "    created_utc TEXT NOT NULL, run_index INTEGER NOT NULL, run_folder TEXT NOT NULL, folders TEXT NOT NULL,\n"
    "    folder_birth TEXT, undone TEXT, folder_generation INTEGER\n"
    ");\n"
    "INSERT INTO known_runs_by_identity (folder_device, folder_inode, digest, created_utc, run_index, run_folder,\n"
    "    folders, folder_birth, undone, folder_generation)\n"
    "    SELECT folder_device, folder_inode, digest, created_utc, run_index, run_folder, folders, folder_birth,\n"
    "    undone, folder_generation FROM known_runs;\n"
    "DROP TABLE known_runs;\n"
    "ALTER TABLE known_runs_by_identity RENAME TO known_runs;";

struct LaterColumn {
    std::string_view table;
    std::string_view name;
    std::string_view statement;
};

constexpr LaterColumn later_columns[] = {
    {"projects", "convention", "ALTER TABLE projects ADD COLUMN convention TEXT;"},
    {"projects", "slash_remembered", "ALTER TABLE projects ADD COLUMN slash_remembered INTEGER NOT NULL DEFAULT 0;"},
    {"projects", "audio_labels", "ALTER TABLE projects ADD COLUMN audio_labels TEXT;"},
    {"projects", "audio_camera_keys", "ALTER TABLE projects ADD COLUMN audio_camera_keys TEXT;"},
    {"projects", "use_audio_labels", "ALTER TABLE projects ADD COLUMN use_audio_labels INTEGER NOT NULL DEFAULT 0;"},
    // A record of a run from before birth times were kept has none, and matches no folder that
    // has one: such a run is offered like a history from elsewhere.
    {"known_runs", "folder_birth", "ALTER TABLE known_runs ADD COLUMN folder_birth TEXT;"},
    {"known_runs", "undone", "ALTER TABLE known_runs ADD COLUMN undone TEXT;"},
    // The run folder's generation, kept where it had no birth time. A record from before has none,
    // and matches no folder that has one: such a run is offered like a history from elsewhere.
    {"known_runs", "folder_generation", "ALTER TABLE known_runs ADD COLUMN folder_generation INTEGER;"},
};

// Moves a database left at the older place to the new one, once, while nothing is at the new
// place. Every failure here is ignored: the open goes on at the new place.
void move_legacy_database(const fs::path& path) {
    if (memory_db_path_is_explicit()) return;
    std::error_code ec;
    // Anything at the new place, a dangling link included, stays untouched.
    if (fs::exists(fs::symlink_status(path, ec))) return;
    const auto legacy = legacy_memory_db_path();
    if (!legacy || !fs::is_regular_file(*legacy, ec)) return;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::rename(*legacy, path, ec);
}

// Whether known_runs is keyed by the whole identity (its unique index exists).
CoreResult<bool> keyed_by_identity(MemoryConnection& db) {
    return memory_query::has_row(
        db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'known_runs_by_identity'", {});
}

// Whether known_runs has a primary key (table_info's pk says where a column stands in it, 0 for none).
CoreResult<bool> has_primary_key(MemoryConnection& db) {
    return memory_query::has_row(db, "SELECT 1 FROM pragma_table_info('known_runs') WHERE pk > 0", {});
}

CoreResult<void> key_known_runs_by_identity(MemoryConnection& db) {
    auto keyed = keyed_by_identity(db);
    if (!keyed) return std::unexpected(std::move(keyed.error()));
    if (*keyed) return {};
    // Another instance may be doing the same: the check is made again under the write lock.
    auto transaction = memory_query::Transaction::begin_immediate(db);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    keyed = keyed_by_identity(db);
    if (!keyed) return std::unexpected(std::move(keyed.error()));
    if (*keyed) return {};
    auto primary = has_primary_key(db);
    if (!primary) return std::unexpected(std::move(primary.error()));
    if (*primary) {
        if (auto done = db.execute_batch(unkey_known_runs); !done) return done;
    }
    if (auto done = db.execute_batch(known_runs_key); !done) return done;
    return transaction->commit();
}

}  // namespace

CoreResult<std::vector<std::string>> table_columns(MemoryConnection& db, std::string_view table) {
    // The table's name is one of this file's own, never outside text.
    auto statement = sqlite::Statement::prepare(db, "PRAGMA table_info(" + std::string(table) + ")");
    if (!statement) return std::unexpected(std::move(statement.error()));
    std::vector<std::string> columns;
    while (true) {
        auto row = statement->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        auto name = statement->column_text(1);
        if (!name) return std::unexpected(std::move(name.error()));
        columns.push_back(std::move(*name));
    }
    return columns;
}

CoreResult<void> init_schema(MemoryConnection& db) {
    if (auto done = db.execute_batch(schema_batch); !done) return done;
    for (const LaterColumn& column : later_columns) {
        auto columns = table_columns(db, column.table);
        if (!columns) return std::unexpected(std::move(columns.error()));
        bool present = false;
        for (const std::string& name : *columns) present = present || name == column.name;
        if (present) continue;
        if (auto added = db.execute_batch(column.statement); !added) return added;
    }
    return key_known_runs_by_identity(db);
}

CoreResult<MemoryConnection> open_memory() {
    const fs::path path = memory_db_path();
    move_legacy_database(path);
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return std::unexpected(CoreError(ec));
    }
    auto db = MemoryConnection::open(path);
    if (!db) return std::unexpected(std::move(db.error()));
    if (auto waiting = db->set_busy_timeout(memory_busy_timeout_ms); !waiting) {
        return std::unexpected(std::move(waiting.error()));
    }
    if (auto schema = init_schema(*db); !schema) return std::unexpected(std::move(schema.error()));
    return db;
}

}  // namespace ovik
