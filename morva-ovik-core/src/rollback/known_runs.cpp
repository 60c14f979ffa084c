#include "rollback/known_runs.hpp"

#include "rollback/text_digest.hpp"

namespace ovik {

std::string run_digest(const RollbackRecord& run) {
    TextDigest digest;
    digest.add_text(run.operation ? std::string(choice_text(*run.operation)) : run.operation.error());
    for (const RollbackEntry& entry : run.entries) {
        digest.add_text(entry.original_path.native());
        digest.add_text(entry.new_path.native());
    }
    return digest.hex();
}

RunKey run_key(const RollbackRecord& run) { return RunKey{run.created_utc, run_digest(run)}; }

KnownRun known_run_of(const OpenedFolder& run_folder, const RollbackRecord& run, std::size_t index,
                      std::vector<NamedFolder> held) {
    KnownRun known;
    known.run_folder = run_folder.folder_identity();
    known.run_folder_path = run_folder.path;
    known.index = index;
    known.created_utc = run.created_utc;
    known.digest = run_digest(run);
    known.folders = std::move(held);
    return known;
}

bool is_known_run(const KnownRun& known, const FolderIdentity& history_folder, const RunKey& key) {
    return known.run_folder == history_folder && known.created_utc == key.created_utc && !known.digest.empty() &&
           known.digest == key.digest;
}

}  // namespace ovik
