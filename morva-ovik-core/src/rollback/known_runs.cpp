#include "rollback/known_runs.hpp"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <set>

#include "pipeline/path_text.hpp"

namespace ovik {
namespace {

// Each text with its length in front, so that no two different lists of paths give the same bytes.
void add_text(crypto_generichash_state& state, std::string_view text) {
    std::array<unsigned char, 8> length{};
    std::uint64_t n = text.size();
    for (unsigned char& byte : length) {
        byte = static_cast<unsigned char>(n & 0xff);
        n >>= 8;
    }
    crypto_generichash_update(&state, length.data(), length.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace

std::string run_digest(const RollbackRecord& run) {
    // sodium_init is safe to call from several threads and again; the hash needs nothing else.
    if (sodium_init() < 0) return {};
    crypto_generichash_state state;
    std::array<unsigned char, 32> digest{};
    crypto_generichash_init(&state, nullptr, 0, digest.size());
    add_text(state, run.operation ? std::string(choice_text(*run.operation)) : run.operation.error());
    for (const RollbackEntry& entry : run.entries) {
        add_text(state, entry.original_path.native());
        add_text(state, entry.new_path.native());
    }
    crypto_generichash_final(&state, digest.data(), digest.size());
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

KnownRun known_run_of(const OpenedFolder& run_folder, const RollbackRecord& run, std::size_t index) {
    KnownRun known;
    known.run_folder = run_folder.folder_identity();
    known.run_folder_path = run_folder.path;
    known.index = index;
    known.created_utc = run.created_utc;
    known.digest = run_digest(run);
    std::set<std::string> seen;
    for (const RollbackEntry& entry : run.entries) {
        for (const StoredPath* path : {&entry.original_path, &entry.new_path}) {
            if (written_below(run_folder, path->path())) continue;
            const std::filesystem::path folder = folder_of(path->path());
            if (!seen.insert(folder.native()).second) continue;
            known.folders.emplace_back(folder, identity_of(folder));
        }
    }
    return known;
}

bool is_known_run(const KnownRun& known, const FolderIdentity& history_folder, const RollbackRecord& run) {
    return known.run_folder == history_folder && known.created_utc == run.created_utc &&
           !known.digest.empty() && known.digest == run_digest(run);
}

}  // namespace ovik
