// The folders remembered per project.

#include "memory/operations.hpp"
#include "memory/query.hpp"
#include "text/utf8.hpp"

namespace ovik {

// The query has no ORDER BY, so callers must not rely on the order of the folders. A failed query
// passes its error on instead of giving an empty list.
CoreResult<std::vector<std::filesystem::path>> list_project_folders(MemoryConnection& db, std::string_view project) {
    auto texts = memory_query::all_texts(db, "SELECT folder FROM project_folders WHERE project = ?1", {project});
    if (!texts) return std::unexpected(std::move(texts.error()));
    std::vector<std::filesystem::path> folders;
    folders.reserve(texts->size());
    for (std::string& text : *texts) folders.emplace_back(std::move(text));
    return folders;
}

// With OR IGNORE, a row that would break a uniqueness constraint is skipped without an error.
CoreResult<void> add_project_folder(MemoryConnection& db, std::string_view project,
                                    const std::filesystem::path& folder) {
    const std::string text = lossy_utf8(folder.native());
    return memory_query::execute(db, "INSERT OR IGNORE INTO project_folders (project, folder) VALUES (?1, ?2)",
                                 {project, text});
}

}  // namespace ovik
