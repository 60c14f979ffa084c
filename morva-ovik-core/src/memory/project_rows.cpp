// Listing, deleting and renaming projects.

#include "memory/operations.hpp"
#include "memory/query.hpp"

namespace ovik {
namespace {

constexpr std::string_view project_exists = "SELECT 1 FROM projects WHERE project = ?1";

}  // namespace

CoreResult<std::vector<std::string>> list_project_names(MemoryConnection& db) {
    // The comparison gives 1 for "_default" and 0 for the others, so DESC puts it first. Names
    // "alpha", "_default" and "Zeta" come back as "_default", "Zeta", "alpha", since "Z" is a
    // lower byte than "a".
    return memory_query::all_texts(db, "SELECT project FROM projects ORDER BY project = ?1 DESC, project",
                                   {"_default"});
}

CoreResult<bool> delete_project_rows(MemoryConnection& db, std::string_view project) {
    if (auto deleted = memory_query::execute(db, "DELETE FROM projects WHERE project = ?1", {project}); !deleted) {
        return std::unexpected(std::move(deleted.error()));
    }
    // Read before the next deletes, which replace the connection's change count with their own.
    const bool had_row = db.changes() > 0;
    // The folders and the last-project entry are tidied as well as can be; their failures do not
    // undo the deletion that already happened.
    (void)memory_query::execute(db, "DELETE FROM project_folders WHERE project = ?1", {project});
    (void)memory_query::execute(db, "DELETE FROM app_state WHERE key = 'last_project' AND value = ?1", {project});
    return had_row;
}

CoreResult<bool> rename_project_rows(MemoryConnection& db, std::string_view old_name, std::string_view new_name) {
    // Answered before the lookups, which would find the name taken by the project itself and give
    // false.
    if (old_name == new_name) return true;
    // The write lock comes before both lookups, so no other connection can take the new name
    // between the check and the updates. An early return below drops the transaction and so rolls
    // it back.
    auto transaction = memory_query::Transaction::begin_immediate(db);
    if (!transaction) return std::unexpected(std::move(transaction.error()));

    auto old_exists = memory_query::has_row(db, project_exists, {old_name});
    if (!old_exists) return std::unexpected(std::move(old_exists.error()));
    if (!*old_exists) return false;
    auto new_exists = memory_query::has_row(db, project_exists, {new_name});
    if (!new_exists) return std::unexpected(std::move(new_exists.error()));
    if (*new_exists) return false;

    // Each text takes the new name as ?1 and the old one as ?2. Folders can be remembered under a
    // name that has no settings row, so the new name may already hold the same folder; OR IGNORE
    // keeps that clash of keys from failing the whole rename.
    constexpr std::string_view moves[] = {
        "UPDATE projects SET project = ?1 WHERE project = ?2",
        "UPDATE OR IGNORE project_folders SET project = ?1 WHERE project = ?2",
        "UPDATE app_state SET value = ?1 WHERE key = 'last_project' AND value = ?2",
    };
    for (const std::string_view sql : moves) {
        if (auto moved = memory_query::execute(db, sql, {new_name, old_name}); !moved) {
            return std::unexpected(std::move(moved.error()));
        }
    }
    if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
    return true;
}

}  // namespace ovik
