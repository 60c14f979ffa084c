// The program's own runs, as the process job records them before a run's first file moves and an
// undo reads them back (rollback/known_runs.hpp). The rows come from a file anyone may have written
// to: a row that cannot be read whole is passed over (an undo then trusts that run no more than a
// history from elsewhere), and what is read is bounded.
//
// A run is looked up by what identifies it (its folder, its time and the digest of its pairs), never
// among a folder's rows in some order up to a limit: records are never removed, and a folder whose
// history was moved away starts again at run 0, so a destination that has seen ten thousand runs
// would otherwise hide a new one.

#include <algorithm>
#include <charconv>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "memory/operations.hpp"
#include "memory/query.hpp"
#include "memory/sqlite.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

// A record, once written, is never replaced: written over, a run's row would forget the entries an
// undo brought back and vouch for them again. The same run recorded twice is refused.
constexpr std::string_view remember_statement =
    "INSERT INTO known_runs (folder_device, folder_inode, digest, created_utc, run_index, run_folder, "
    "folders, folder_birth, folder_generation, undone) VALUES (?1, ?2, ?4, ?3, ?5, ?6, ?7, ?8, ?9, NULL)";

constexpr std::string_view find_statement =
    "SELECT run_index, run_folder, folders, folder_birth, undone, folder_generation FROM known_runs "
    "WHERE folder_device = ?1 AND folder_inode = ?2 AND created_utc = ?3 AND digest = ?4";

// One record, by the whole key: a folder made anew on the same inode within the second has records
// of its own.
constexpr std::string_view undone_statement =
    "SELECT undone FROM known_runs WHERE folder_device = ?1 AND folder_inode = ?2 AND created_utc = ?3 AND "
    "digest = ?4 AND run_index = ?6 AND folder_birth IS ?7 AND folder_generation IS ?8";

constexpr std::string_view spend_statement =
    "UPDATE known_runs SET undone = ?5 WHERE folder_device = ?1 AND folder_inode = ?2 AND created_utc = ?3 AND "
    "digest = ?4 AND run_index = ?6 AND folder_birth IS ?7 AND folder_generation IS ?8";

// One run's folders, and the texts read, past which the rest is not read: a run's files come from the
// few folders of its job.
constexpr std::size_t max_folders_per_run = 10000;
constexpr std::size_t max_folders_text = std::size_t{1} << 20;
// The undone entries, one bit each as hexadecimal digits: room for a history's largest run.
constexpr std::size_t max_undone_text = std::size_t{1} << 20;

// What run_digest writes: 64 lower-case hexadecimal digits.
bool is_digest(std::string_view text) {
    return text.size() == 64 &&
           std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::int64_t as_column(std::uint64_t value) { return static_cast<std::int64_t>(value); }

// A birth time as "seconds.nanoseconds".
std::string birth_text(const BirthTime& birth) { return std::to_string(birth.seconds) + "." + std::to_string(birth.nanoseconds); }

std::optional<BirthTime> birth_from_text(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    BirthTime birth;
    const char* end = text.data() + text.size();
    const auto seconds = std::from_chars(text.data(), text.data() + dot, birth.seconds);
    const auto nanoseconds = std::from_chars(text.data() + dot + 1, end, birth.nanoseconds);
    if (seconds.ec != std::errc() || seconds.ptr != text.data() + dot || nanoseconds.ec != std::errc() ||
        nanoseconds.ptr != end || birth.nanoseconds >= 1'000'000'000u) {
        return std::nullopt;
    }
    return birth;
}

// What an inode's generation can be: the kernel gives 32 bits.
std::optional<std::uint32_t> generation_from(std::int64_t value) {
    if (value < 0 || value > std::int64_t{UINT32_MAX}) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::string folders_text(const std::vector<NamedFolder>& folders) {
    nlohmann::json list = nlohmann::json::array();
    for (const NamedFolder& folder : folders) {
        nlohmann::json item{{"path", lossy_utf8(folder.path.native())}};
        if (folder.identity) {
            item["device"] = static_cast<std::uint64_t>(folder.identity->device);
            item["inode"] = static_cast<std::uint64_t>(folder.identity->inode);
            if (folder.identity->birth) item["birth"] = birth_text(*folder.identity->birth);
            if (folder.identity->generation) item["generation"] = *folder.identity->generation;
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
        if (item.contains("device") || item.contains("inode") || item.contains("birth") ||
            item.contains("generation")) {
            if (!item.contains("device") || !item.contains("inode") || !item["device"].is_number_unsigned() ||
                !item["inode"].is_number_unsigned()) {
                return std::nullopt;
            }
            identity = FolderIdentity{static_cast<dev_t>(item["device"].get<std::uint64_t>()),
                                      static_cast<ino_t>(item["inode"].get<std::uint64_t>()), std::nullopt,
                                      std::nullopt};
            if (item.contains("birth")) {
                if (!item["birth"].is_string()) return std::nullopt;
                identity->birth = birth_from_text(item["birth"].get<std::string>());
                if (!identity->birth) return std::nullopt;
            }
            if (item.contains("generation")) {
                const nlohmann::json& generation = item["generation"];
                if (!generation.is_number_unsigned() || generation.get<std::uint64_t>() > UINT32_MAX) {
                    return std::nullopt;
                }
                identity->generation = static_cast<std::uint32_t>(generation.get<std::uint64_t>());
            }
        }
        folders.emplace_back(item["path"].get<std::string>(), identity);
    }
    return folders;
}

// The undone entries as hexadecimal digits, four entries a digit, the first entry in the lowest bit
// of the first digit.
std::string undone_text(const std::vector<bool>& undone) {
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    text.reserve((undone.size() + 3) / 4);
    for (std::size_t first = 0; first < undone.size(); first += 4) {
        unsigned value = 0;
        for (std::size_t bit = 0; bit < 4 && first + bit < undone.size(); ++bit) value |= undone[first + bit] ? 1u << bit : 0u;
        text += digits[value];
    }
    return text;
}

std::optional<std::vector<bool>> undone_from_text(std::string_view text) {
    if (text.size() > max_undone_text) return std::nullopt;
    std::vector<bool> undone(text.size() * 4, false);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int value = 0;
        if (c >= '0' && c <= '9') value = c - '0';
        else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
        else return std::nullopt;
        for (int bit = 0; bit < 4; ++bit) undone[i * 4 + static_cast<std::size_t>(bit)] = (value >> bit & 1) != 0;
    }
    return undone;
}

CoreResult<void> bind_key(sqlite::Statement& statement, const FolderIdentity& folder, const RunKey& key) {
    for (auto bound : {statement.bind_int(1, as_column(folder.device)), statement.bind_int(2, as_column(folder.inode)),
                       statement.bind_text(3, key.created_utc), statement.bind_text(4, key.digest)}) {
        if (!bound) return bound;
    }
    return {};
}

// The rest of one record's key: its position, and its folder's birth time and generation (NULL where
// it has none).
CoreResult<void> bind_record(sqlite::Statement& statement, const KnownRun& run) {
    const FolderIdentity& folder = run.run_folder;
    for (auto bound : {statement.bind_int(6, static_cast<std::int64_t>(run.index)),
                       folder.birth ? statement.bind_text(7, birth_text(*folder.birth)) : statement.bind_null(7),
                       folder.generation ? statement.bind_int(8, *folder.generation) : statement.bind_null(8)}) {
        if (!bound) return bound;
    }
    return {};
}

// The run of the current row, or nothing when the row cannot be read whole or is of another folder
// (same device and inode, another birth time or generation: a folder made anew on a reused inode).
std::optional<KnownRun> run_of_row(const sqlite::Statement& statement, const FolderIdentity& folder,
                                   const RunKey& key) {
    auto index = statement.column_int(0);
    auto path = statement.column_text(1);
    auto folders_column = statement.column_text(2);
    auto birth = statement.column_optional_text(3);
    auto undone = statement.column_optional_text(4);
    auto generation = statement.column_optional_int(5);
    if (!index || !path || !folders_column || !birth || !undone || !generation || *index < 0) return std::nullopt;
    auto folders = folders_from_text(*folders_column);
    if (!folders) return std::nullopt;
    KnownRun run{FolderIdentity{folder.device, folder.inode, std::nullopt, std::nullopt}, std::move(*path),
                 static_cast<std::size_t>(*index), key.created_utc, key.digest, std::move(*folders), {}};
    if (*birth) {
        run.run_folder.birth = birth_from_text(**birth);
        if (!run.run_folder.birth) return std::nullopt;
    }
    if (*generation) {
        run.run_folder.generation = generation_from(**generation);
        if (!run.run_folder.generation) return std::nullopt;
    }
    if (*undone) {
        auto entries = undone_from_text(**undone);
        if (!entries) return std::nullopt;
        run.undone = std::move(*entries);
    }
    if (run.run_folder != folder) return std::nullopt;
    return run;
}

}  // namespace

CoreResult<void> remember_known_run(MemoryConnection& db, const KnownRun& run) {
    auto statement = sqlite::Statement::prepare(db, remember_statement);
    if (!statement) return std::unexpected(std::move(statement.error()));
    const std::string folder = lossy_utf8(run.run_folder_path.native());
    const std::string folders = folders_text(run.folders);
    if (auto bound = bind_key(*statement, run.run_folder, run.key()); !bound) return bound;
    for (auto bound : {statement->bind_int(5, static_cast<std::int64_t>(run.index)), statement->bind_text(6, folder),
                       statement->bind_text(7, folders),
                       run.run_folder.birth ? statement->bind_text(8, birth_text(*run.run_folder.birth))
                                            : statement->bind_null(8),
                       run.run_folder.generation ? statement->bind_int(9, *run.run_folder.generation)
                                                 : statement->bind_null(9)}) {
        if (!bound) return bound;
    }
    return statement->run();
}

CoreResult<std::vector<KnownRun>> known_runs_in(MemoryConnection& db, const FolderIdentity& run_folder,
                                                const std::vector<RunKey>& keys) {
    std::vector<KnownRun> runs;
    auto statement = sqlite::Statement::prepare(db, find_statement);
    if (!statement) return std::unexpected(std::move(statement.error()));
    for (const RunKey& key : keys) {
        if (!is_digest(key.digest)) continue;
        statement->reset();
        if (auto bound = bind_key(*statement, run_folder, key); !bound) return std::unexpected(std::move(bound.error()));
        while (true) {
            auto row = statement->step();
            if (!row) return std::unexpected(std::move(row.error()));
            if (!*row) break;
            if (auto run = run_of_row(*statement, run_folder, key)) runs.push_back(std::move(*run));
        }
    }
    return runs;
}

CoreResult<void> spend_known_runs(MemoryConnection& db, const std::vector<SpentEntries>& spent) {
    // All of an undo's notes in one write: either every record is noted before the undo acts on it,
    // or none is and the undo uses none.
    auto transaction = memory_query::Transaction::begin_immediate(db);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    auto read = sqlite::Statement::prepare(db, undone_statement);
    if (!read) return std::unexpected(std::move(read.error()));
    auto write = sqlite::Statement::prepare(db, spend_statement);
    if (!write) return std::unexpected(std::move(write.error()));
    for (const SpentEntries& run : spent) {
        if (run.run == nullptr || run.entries.empty()) continue;
        read->reset();
        if (auto bound = bind_key(*read, run.run->run_folder, run.run->key()); !bound) return bound;
        if (auto bound = bind_record(*read, *run.run); !bound) return bound;
        auto row = read->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) continue;  // no record of it (the card's own run, kept when the memory could not record it)
        std::vector<bool> undone;
        auto stored = read->column_optional_text(0);
        read->reset();  // done reading before the row is written
        if (!stored) continue;  // a row that cannot be read whole vouches for nothing (run_of_row): it stays so
        if (*stored) {
            auto parsed = undone_from_text(**stored);
            // Written over, it would vouch again for the entries it no longer names.
            if (!parsed) continue;
            undone = std::move(*parsed);
        }
        for (const std::size_t entry : run.entries) {
            if (entry >= max_undone_text * 4) continue;
            if (entry >= undone.size()) undone.resize(entry + 1, false);
            undone[entry] = true;
        }
        write->reset();
        if (auto bound = bind_key(*write, run.run->run_folder, run.run->key()); !bound) return bound;
        if (auto bound = write->bind_text(5, undone_text(undone)); !bound) return bound;
        if (auto bound = bind_record(*write, *run.run); !bound) return bound;
        if (auto done = write->run(); !done) return done;
    }
    return transaction->commit();
}

}  // namespace ovik
