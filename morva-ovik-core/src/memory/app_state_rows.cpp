// The small named values of the app_state table: the last project and the media signatures.

#include "memory/operations.hpp"
#include "memory/query.hpp"

namespace ovik {
namespace {

// The prefix keeps signatures apart from the table's other keys: a project called last_project
// gets "media_signature:last_project" and cannot overwrite the last project's row.
std::string signature_key(std::string_view project) { return "media_signature:" + std::string(project); }

}  // namespace

CoreResult<std::optional<std::string>> get_last_project(MemoryConnection& db) {
    return memory_query::first_text(db, "SELECT value FROM app_state WHERE key = 'last_project'", {});
}

// No project removes the row instead of storing a blank value, while an empty string is still
// stored as a value. Deleting a row that is not there is no error in SQL.
CoreResult<void> set_last_project(MemoryConnection& db, const std::optional<std::string>& project) {
    if (project) {
        return memory_query::execute(
            db, "INSERT OR REPLACE INTO app_state (key, value) VALUES ('last_project', ?1)", {*project});
    }
    return memory_query::execute(db, "DELETE FROM app_state WHERE key = 'last_project'", {});
}

CoreResult<std::optional<std::string>> get_media_signature(MemoryConnection& db, std::string_view project) {
    return memory_query::first_text(db, "SELECT value FROM app_state WHERE key = ?1", {signature_key(project)});
}

// Must build its key with signature_key, as get_media_signature does, or the stored value would
// not be found again.
CoreResult<void> set_media_signature(MemoryConnection& db, std::string_view project, std::string_view signature) {
    return memory_query::execute(db, "INSERT OR REPLACE INTO app_state (key, value) VALUES (?1, ?2)",
                                 {signature_key(project), signature});
}

}  // namespace ovik
