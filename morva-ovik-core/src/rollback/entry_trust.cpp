#include "rollback/entry_trust.hpp"

#include <algorithm>
#include <unordered_set>

namespace ovik {

EntryTrust::EntryTrust(const FolderIdentity& history_folder, const std::vector<RollbackRecord>& runs,
                       std::vector<KnownRun> held, KnownRunsReader recorded_in, KnownRunSpender spend)
    : folder_(history_folder),
      runs_(runs),
      held_(std::move(held)),
      recorded_in_(std::move(recorded_in)),
      spend_(std::move(spend)),
      records_(runs.size()) {}

void EntryTrust::learn(std::size_t first, std::size_t last) {
    std::vector<std::size_t> wanted;
    std::vector<RunKey> keys;
    const auto want = [&](std::size_t run) {
        records_[run].emplace();  // nothing found, unless a record is below
        wanted.push_back(run);
        keys.push_back(run_key(runs_[run]));
    };
    last = std::min(last, runs_.size());
    // With no record to look in, no run is one: its digest (a pass over all its paths) is not needed.
    const bool any = recorded_in_ || !held_.empty();
    std::unordered_set<std::string> times;
    for (std::size_t run = first; run < last; ++run) {
        if (records_[run]) continue;
        if (!any) {
            records_[run].emplace();
            continue;
        }
        want(run);
        times.insert(runs_[run].created_utc);
    }
    // Runs elsewhere in the history of the same time are looked at too, so that a copy of a recorded
    // run never takes its record from the run itself: only they can share a key.
    for (std::size_t run = 0; run < runs_.size() && !times.empty(); ++run) {
        if (!records_[run] && times.contains(runs_[run].created_utc)) want(run);
    }
    if (keys.empty()) return;
    const std::vector<KnownRun> found = recorded_in_ ? recorded_in_(folder_, keys) : std::vector<KnownRun>{};
    // The memory's record first: it knows which entries an earlier undo brought back. The caller's own
    // (the card's run, kept when the memory could not record it) otherwise.
    const std::vector<const KnownRun*> in_memory = records_of_runs(folder_, wanted, keys, found);
    const std::vector<const KnownRun*> in_hand = records_of_runs(folder_, wanted, keys, held_);
    // A record already given to a run of this history in an earlier look goes to no other; nor does a
    // record in hand go to a run whose key the memory's record was given for.
    const auto key_of = [&](std::size_t i) { return keys[i].created_utc + '\0' + keys[i].digest; };
    std::unordered_set<std::string> earlier, from_memory;
    for (const auto& record : records_) {
        if (record && *record) earlier.insert((*record)->record.created_utc + '\0' + (*record)->record.digest);
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (in_memory[i] != nullptr) from_memory.insert(key_of(i));
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const std::string key = key_of(i);
        if (earlier.contains(key)) continue;
        const bool held = in_memory[i] == nullptr;
        const KnownRun* record = held ? (from_memory.contains(key) ? nullptr : in_hand[i]) : in_memory[i];
        if (record != nullptr) records_[wanted[i]]->emplace(Found{*record, held, {}});
    }
}

void EntryTrust::learn_from(std::size_t from) { learn(from, runs_.size()); }

EntryTrust::Found* EntryTrust::lookup(std::size_t run) {
    if (run >= runs_.size()) return nullptr;
    // One run alone: the set-aside finisher asks for runs before the undo's first.
    learn(run, run + 1);
    return *records_[run] ? &**records_[run] : nullptr;
}

const KnownRun* EntryTrust::record_of(std::size_t run) {
    const Found* found = lookup(run);
    return found != nullptr ? &found->record : nullptr;
}

bool EntryTrust::vouches_for(std::size_t run, std::size_t entry) {
    const KnownRun* record = record_of(run);
    return record != nullptr && record->vouches_for(entry);
}

bool EntryTrust::may_act(std::size_t run, std::size_t entry) const {
    if (run >= records_.size() || !records_[run] || !*records_[run]) return false;
    const Found& found = **records_[run];
    return found.record.vouches_for(entry) && entry < found.noted.size() && found.noted[entry];
}

bool EntryTrust::note(const std::vector<std::pair<std::size_t, std::vector<std::size_t>>>& entries) {
    std::vector<SpentEntries> spent;
    for (const auto& [run, positions] : entries) {
        const Found& found = **records_[run];
        if (!found.held) spent.push_back(SpentEntries{&found.record, positions});
    }
    std::optional<std::string> failure;
    if (!spent.empty()) {
        if (!spend_) {
            failure = "nothing could note them";
        } else if (auto written = spend_(spent); !written) {
            failure = written.error().text();
        }
    }
    for (const auto& [run, positions] : entries) {
        auto& slot = *records_[run];
        if (failure && !slot->held) {
            slot.reset();  // its word is not used in this undo
            continue;
        }
        for (const std::size_t entry : positions) {
            if (slot->noted.size() <= entry) slot->noted.resize(entry + 1, false);
            slot->noted[entry] = true;
        }
    }
    if (failure && !unwritten_) unwritten_ = "the project memory could not be written (" + *failure + ")";
    return !failure;
}

bool EntryTrust::note_runs_from(std::size_t from) {
    learn_from(from);
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> entries;
    for (std::size_t run = from; run < runs_.size(); ++run) {
        const Found* found = lookup(run);
        if (found == nullptr) continue;
        std::vector<std::size_t> positions;
        const std::vector<RollbackEntry>& all = runs_[run].entries;
        for (std::size_t e = 0; e < all.size(); ++e) {
            const RollbackStatus status = all[e].status;
            if ((status == RollbackStatus::Done || status == RollbackStatus::Planned) &&
                found->record.vouches_for(e)) {
                positions.push_back(e);
            }
        }
        if (!positions.empty()) entries.emplace_back(run, std::move(positions));
    }
    if (entries.empty()) return true;
    return note(entries);
}

bool EntryTrust::note_entry(std::size_t run, std::size_t entry) {
    if (!vouches_for(run, entry)) return false;
    if (may_act(run, entry)) return true;
    return note({{run, {entry}}});
}

}  // namespace ovik
