#include "rollback/entry_trust.hpp"

#include <algorithm>
#include <unordered_set>

namespace ovik {

EntryTrust::EntryTrust(const FolderIdentity& history_folder, const std::vector<RollbackRecord>& runs,
                       std::vector<KnownRun> held, bool held_may_be_recorded, KnownRunsReader recorded_in,
                       KnownRunSpender spend)
    : folder_(history_folder),
      runs_(runs),
      held_(std::move(held)),
      held_may_be_recorded_(held_may_be_recorded),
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
    // The memory's records first: they know which entries an earlier undo brought back. The caller's
    // own (the card's run) where the memory has none of that run.
    std::vector<KnownRun> candidates;
    std::optional<std::string> unreadable;
    if (recorded_in_) {
        if (auto read = recorded_in_(folder_, keys)) candidates = std::move(*read);
        else unreadable = read.error().text();
    }
    const std::size_t from_memory = candidates.size();
    const auto same_run = [](const KnownRun& a, const KnownRun& b) { return a.key() == b.key() && a.index == b.index; };
    const auto in_hand = [&](const KnownRun& record) {
        return std::ranges::any_of(held_, [&](const KnownRun& held) { return same_run(held, record); });
    };
    for (const KnownRun& held : held_) {
        const bool in_memory = std::ranges::any_of(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(from_memory),
                                                   [&](const KnownRun& known) { return same_run(known, held); });
        if (!in_memory) candidates.push_back(held);
    }
    const std::vector<const KnownRun*> records = records_of_runs(folder_, wanted, keys, candidates);
    // A record already given to a run of this history in an earlier look goes to no other.
    const auto given_earlier = [&](const KnownRun& record) {
        return std::ranges::any_of(records_, [&](const auto& slot) {
            return slot && *slot && (*slot)->record.key() == record.key() && (*slot)->record.index == record.index;
        });
    };
    std::vector<std::optional<Found>> chosen(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (records[i] == nullptr || given_earlier(*records[i])) continue;
        const bool held = records[i] >= candidates.data() + from_memory;
        if (held && unreadable && held_may_be_recorded_) {
            // The memory may hold this run's record, unspent or spent: acting on the run in hand
            // without noting it there would leave a record that vouches for what this undo brings
            // back.
            if (!unwritten_) unwritten_ = "the project memory could not be read (" + *unreadable + ")";
            unread_ = true;
            continue;
        }
        chosen[i] = Found{*records[i], held, in_hand(*records[i]), {}};
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (chosen[i]) records_[wanted[i]]->emplace(std::move(*chosen[i]));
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

const KnownRun* EntryTrust::folders_record(std::size_t run) {
    const Found* found = lookup(run);
    if (found == nullptr || !(found->own || proves_its_folders(found->record))) return nullptr;
    return &found->record;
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
