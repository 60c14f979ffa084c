// The program's own runs, as the process job records them before a run's first file moves and an
// undo reads them back (rollback/known_runs.hpp). The rows come from a file anyone may have written
// to: a row that cannot be read whole is passed over (an undo then trusts that run no more than a
// history from elsewhere), and what is read is bounded.

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "memory/operations.hpp"
#include "memory/sqlite.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

constexpr std::string_view remember_statement =
    "INSERT OR REPLACE INTO known_runs (folder_device, folder_inode, digest, created_utc, run_index, run_folder, "
    "folders) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

constexpr std::string_view list_statement =
    "SELECT digest, created_utc, run_index, run_folder, folders FROM known_runs "
    "WHERE folder_device = ?1 AND folder_inode = ?2 ORDER BY run_index LIMIT ?3";

// A folder's runs, and one run's folders, past which the rest is not read: a folder's history holds
// at most a thousand files' worth of runs, and a run's files come from a few folders.
constexpr std::int64_t max_runs_per_folder = 10000;
constexpr std::size_t max_folders_per_run = 10000;
constexpr std::size_t max_folders_text = std::size_t{1} << 20;

// What run_digest writes: 64 lower-case hexadecimal digits.
bool is_digest(std::string_view text) {
    return text.size() == 64 &&
           std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::int64_t as_column(std::uint64_t value) { return static_cast<std::int64_t>(value); }
std::uint64_t from_column(std::int64_t value) { return static_cast<std::uint64_t>(value); }

std::string folders_text(const std::vector<NamedFolder>& folders) {
    nlohmann::json list = nlohmann::json::array();
    for (const NamedFolder& folder : folders) {
        nlohmann::json item{{"path", lossy_utf8(folder.path.native())}};
        if (folder.identity) {
            item["device"] = static_cast<std::uint64_t>(folder.identity->device);
            item["inode"] = static_cast<std::uint64_t>(folder.identity->inode);
        }
        list.push_back(std::move(item));
    }
    return list.dump();
}

// Nothing when the text is not a list of such folders.
std::optional<std::vector<NamedFolder>> folders_from_text(const std::string& text) {
    if (text.size() > max_folders_text) return std::nullopt;
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array() || list.size() > max_folders_per_run) return std::nullopt;
    std::vector<NamedFolder> folders;
    for (const nlohmann::json& item : list) {
        if (!item.is_object() || !item.contains("path") || !item["path"].is_string()) return std::nullopt;
        std::optional<FolderIdentity> identity;
        if (item.contains("device") || item.contains("inode")) {
            if (!item.contains("device") || !item.contains("inode") || !item["device"].is_number_unsigned() ||
                !item["inode"].is_number_unsigned()) {
                return std::nullopt;
            }
            identity = FolderIdentity{static_cast<dev_t>(item["device"].get<std::uint64_t>()),
                                      static_cast<ino_t>(item["inode"].get<std::uint64_t>())};
        }
        folders.emplace_back(item["path"].get<std::string>(), identity);
    }
    return folders;
}

}  // namespace

CoreResult<void> remember_known_run(MemoryConnection& db, const KnownRun& run) {
    auto statement = sqlite::Statement::prepare(db, remember_statement);
    if (!statement) return std::unexpected(std::move(statement.error()));
    const std::string folder = lossy_utf8(run.run_folder_path.native());
    const std::string folders = folders_text(run.folders);
    for (auto bound : {statement->bind_int(1, as_column(run.run_folder.device)),
                       statement->bind_int(2, as_column(run.run_folder.inode)), statement->bind_text(3, run.digest),
                       statement->bind_text(4, run.created_utc),
                       statement->bind_int(5, static_cast<std::int64_t>(run.index)), statement->bind_text(6, folder),
                       statement->bind_text(7, folders)}) {
        if (!bound) return bound;
    }
    auto done = statement->step();
    if (!done) return std::unexpected(std::move(done.error()));
    return {};
}

CoreResult<std::vector<KnownRun>> known_runs_in(MemoryConnection& db, const FolderIdentity& run_folder) {
    auto statement = sqlite::Statement::prepare(db, list_statement);
    if (!statement) return std::unexpected(std::move(statement.error()));
    for (auto bound : {statement->bind_int(1, as_column(run_folder.device)),
                       statement->bind_int(2, as_column(run_folder.inode)),
                       statement->bind_int(3, max_runs_per_folder)}) {
        if (!bound) return std::unexpected(std::move(bound.error()));
    }
    std::vector<KnownRun> runs;
    while (true) {
        auto row = statement->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        auto digest = statement->column_text(0);
        auto created = statement->column_text(1);
        auto index = statement->column_int(2);
        auto folder = statement->column_text(3);
        auto folders_column = statement->column_text(4);
        if (!digest || !created || !index || !folder || !folders_column || *index < 0 || !is_digest(*digest)) continue;
        auto folders = folders_from_text(*folders_column);
        if (!folders) continue;
        runs.push_back(KnownRun{run_folder, std::move(*folder), static_cast<std::size_t>(*index), std::move(*created),
                                std::move(*digest), std::move(*folders)});
    }
    return runs;
}

}  // namespace ovik
