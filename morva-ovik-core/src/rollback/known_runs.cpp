/*
 * Ties a run read back from a history to the record kept of it. Both sides are reduced to a time
 * and a digest of the planned pairs, so both must get that digest from run_digest. is_known_run
 * compares one run with one record, and records_of_runs builds on it to hand out records one to
 * one.
 */
#include "rollback/known_runs.hpp"

#include <algorithm>

#include "rollback/text_digest.hpp"

namespace ovik {

std::string run_digest(const RollbackRecord& run) {
    TextDigest digest;
    // An operation text that is no known choice is digested as it was read, so such a run still
    // has a stable key.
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
    // undone is left empty, so the new record vouches for every entry.
    KnownRun known;
    known.run_folder = run_folder.folder_identity();
    known.run_folder_path = run_folder.path;
    known.index = index;
    known.created_utc = run.created_utc;
    known.digest = run_digest(run);
    known.folders = std::move(held);
    return known;
}

bool proves_its_folders(const KnownRun& run) {
    // With no held folders the run folder alone decides; one held folder without an identity fails
    // the whole record.
    return run.run_folder.tells_new_folder_apart() &&
           std::ranges::all_of(run.folders, [](const NamedFolder& folder) {
               return folder.identity && folder.identity->tells_new_folder_apart();
           });
}

bool is_known_run(const KnownRun& known, const FolderIdentity& history_folder, const RunKey& key) {
    // Without the empty check, two missing digests would count as equal.
    return known.run_folder == history_folder && known.created_utc == key.created_utc && !known.digest.empty() &&
           known.digest == key.digest;
}

std::vector<const KnownRun*> records_of_runs(const FolderIdentity& history_folder, const std::vector<std::size_t>& positions,
                                             const std::vector<RunKey>& keys, const std::vector<KnownRun>& records) {
    // Every run with every record of its key, nearest first: each run gets one record, each record
    // goes to one run.
    struct Match {
        std::size_t distance, run, record;
    };
    // The same record may be given more than once (read back for each run of its key): it counts once.
    std::vector<bool> repeated(records.size(), false);
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (std::size_t earlier = 0; earlier < r && !repeated[r]; ++earlier) {
            repeated[r] = records[earlier].run_folder == records[r].run_folder &&
                          records[earlier].key() == records[r].key() && records[earlier].index == records[r].index;
        }
    }
    std::vector<Match> matches;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (std::size_t r = 0; r < records.size(); ++r) {
            if (repeated[r] || !is_known_run(records[r], history_folder, keys[i])) continue;
            const std::size_t at = positions[i], recorded = records[r].index;
            // The smaller position is taken from the larger, as an unsigned difference would wrap.
            // With equal runs at 4 and 7 and their record at 6, the distances are 2 and 1, so the
            // run at 7 gets it.
            matches.push_back(Match{at > recorded ? at - recorded : recorded - at, i, r});
        }
    }
    // Must be stable: equal distances keep the order of keys, then of records.
    std::ranges::stable_sort(matches, {}, &Match::distance);
    std::vector<const KnownRun*> found(keys.size(), nullptr);
    std::vector<bool> given(records.size(), false);
    for (const Match& match : matches) {
        if (found[match.run] != nullptr || given[match.record]) continue;
        // Points into the caller's records, so it holds only while that vector is unchanged.
        found[match.run] = &records[match.record];
        given[match.record] = true;
    }
    return found;
}

}  // namespace ovik
