#include "rollback/entry_trust.hpp"

#include <algorithm>

namespace ovik {

EntryTrust::EntryTrust(const FolderIdentity& history_folder, const std::vector<RollbackRecord>& runs,
                       std::vector<KnownRun> held, KnownRunsReader recorded_in)
    : folder_(history_folder),
      runs_(runs),
      held_(std::move(held)),
      recorded_in_(std::move(recorded_in)),
      records_(runs.size()) {}

void EntryTrust::learn(std::size_t first, std::size_t last) {
    std::vector<std::size_t> wanted;
    std::vector<RunKey> keys;
    for (std::size_t run = first; run < last && run < runs_.size(); ++run) {
        if (records_[run]) continue;
        records_[run].emplace();  // nothing found, unless a record is below
        // With no record to look in, no run is one: its digest (a pass over all its paths) is not
        // needed.
        if (!recorded_in_ && held_.empty()) continue;
        wanted.push_back(run);
        keys.push_back(run_key(runs_[run]));
    }
    if (keys.empty()) return;
    const std::vector<KnownRun> found = recorded_in_ ? recorded_in_(folder_, keys) : std::vector<KnownRun>{};
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // The memory's record first: it knows which entries an earlier undo brought back. The
        // caller's own (the card's run, kept when the memory could not record it) otherwise.
        const auto matches = [&](const KnownRun& known) { return is_known_run(known, folder_, keys[i]); };
        if (const auto record = std::ranges::find_if(found, matches); record != found.end()) {
            records_[wanted[i]]->emplace(*record);
        } else if (const auto held = std::ranges::find_if(held_, matches); held != held_.end()) {
            records_[wanted[i]]->emplace(*held);
        }
    }
}

void EntryTrust::learn_from(std::size_t from) { learn(from, runs_.size()); }

KnownRun* EntryTrust::lookup(std::size_t run) {
    if (run >= runs_.size()) return nullptr;
    // One run alone: the set-aside finisher asks for runs before the undo's first.
    learn(run, run + 1);
    return *records_[run] ? &**records_[run] : nullptr;
}

const KnownRun* EntryTrust::record_of(std::size_t run) { return lookup(run); }

bool EntryTrust::vouches_for(std::size_t run, std::size_t entry) {
    const KnownRun* record = record_of(run);
    return record != nullptr && record->vouches_for(entry);
}

void EntryTrust::brought_back(std::size_t run, std::size_t entry) {
    KnownRun* known = lookup(run);
    if (known == nullptr) return;
    if (known->undone.size() <= entry) known->undone.resize(entry + 1, false);
    known->undone[entry] = true;
    const auto at = std::ranges::find_if(spent_, [&](const auto& spent) { return spent.first == run; });
    if (at != spent_.end()) at->second.push_back(entry);
    else spent_.emplace_back(run, std::vector<std::size_t>{entry});
}

void EntryTrust::spend(const KnownRunSpender& spender) {
    if (spender) {
        for (const auto& [run, entries] : spent_) {
            if (const KnownRun* record = record_of(run)) spender(*record, entries);
        }
    }
    spent_.clear();
}

}  // namespace ovik
