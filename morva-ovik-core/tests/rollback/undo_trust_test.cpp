// What a history may make an undo do on the word of whoever wrote it. A neighbour who can write a
// shared folder the user drops can write its history: such a history never gets a clip of the
// user's deleted as a "copy", never has the program's trust in its own runs spent twice, and never
// passes for a run of a folder that was removed and made anew.

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>

#include "pipeline/perform_run.hpp"
#include "rollback/history_files.hpp"
#include "rollback/history_json.hpp"
#include "rollback/known_runs.hpp"
#include "rollback/set_aside_names.hpp"
#include "rollback/undo.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"
#include "support/as_user.hpp"
#include "support/small_inode_ext4.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::exists_no_follow;
using testing::read_file;
using testing::rename_op;
using testing::ScratchFolder;
using testing::write_file;
using testing::done;

void give_to(const fs::path& file, uid_t owner) { ASSERT_EQ(::chown(file.c_str(), owner, owner), 0) << file; }

// The project memory's records of the program's own runs, as the tests play it: read by folder and
// key, and told which entries an undo brings back, unless it cannot be written (a read-only or full
// disk, another instance holding its write lock) or not even read (damaged, or another instance
// writing past the wait).
struct Memory {
    std::vector<KnownRun> runs;
    bool writable = true;
    bool readable = true;

    UndoScope scope() {
        UndoScope scope;
        scope.recorded_in = [this](const FolderIdentity& folder,
                                   const std::vector<RunKey>& keys) -> CoreResult<std::vector<KnownRun>> {
            if (!readable) return std::unexpected(CoreError::io("database is locked"));
            std::vector<KnownRun> found;
            for (const KnownRun& run : runs) {
                for (const RunKey& key : keys) {
                    if (is_known_run(run, folder, key)) found.push_back(run);
                }
            }
            return found;
        };
        scope.spend = [this](const std::vector<SpentEntries>& spent) -> CoreResult<void> {
            if (!writable) return std::unexpected(CoreError(DatabaseError{"attempt to write a readonly database"}));
            for (const SpentEntries& noted : spent) {
                for (KnownRun& run : runs) {
                    if (run.run_folder != noted.run->run_folder || run.key() != noted.run->key()) continue;
                    for (std::size_t entry : noted.entries) {
                        if (run.undone.size() <= entry) run.undone.resize(entry + 1, false);
                        run.undone[entry] = true;
                    }
                }
            }
            return {};
        };
        return scope;
    }
};

TEST(UndoTrust, ACopyIsDeletedOnlyWhenARecordOfTheProgramsOwnVouchesForIt) {
    // The user's clip lies in a shared folder. A history names it as the copy in a "copy" entry, and
    // names a file of the same bytes as its original: a neighbour's duplicate, the user's own copy in
    // another folder (made by one of the user's own copy runs), or a link of the neighbour's to the
    // user's private backup. Equal bytes and owners tell nothing of who made which; only the
    // program's record of its own run does, and only while it vouches for the entry.
    if (!testing::can_switch_users()) GTEST_SKIP() << "files of two owners need root to be made";
    enum class Original { NeighboursDuplicate, UsersOwnCopy, LinkToUsersBackup };
    struct Case {
        const char* why;
        Original original;
        bool recorded;      // the program recorded this copy run
        bool spent;         // and an undo of it brought the entry back already
        bool per_run_file;  // the entry comes from an older per-run file
        bool deleted;
        const char* kept_because;  // when not deleted
    };
    const char* no_record = "Ovik has no record of making it";
    const char* record_used = "Ovik's record of making it was used by an earlier rollback";
    const Case cases[] = {
        {"a history from elsewhere naming another user's duplicate", Original::NeighboursDuplicate, false, false, false,
         false, no_record},
        {"the same in an older per-run file", Original::NeighboursDuplicate, false, false, true, false, no_record},
        {"a history from elsewhere naming the user's own copy", Original::UsersOwnCopy, false, false, false, false,
         no_record},
        {"the same in an older per-run file", Original::UsersOwnCopy, false, false, true, false, no_record},
        {"a history from elsewhere naming a link to the user's backup", Original::LinkToUsersBackup, false, false, true,
         false, no_record},
        {"the program's own copy of a colleague's clip", Original::NeighboursDuplicate, true, false, false, true, ""},
        {"the program's own copy, brought back once and set to Done again", Original::NeighboursDuplicate, true, true,
         false, false, record_used},
        {"the program's own copy whose original became a link to the user's backup", Original::LinkToUsersBackup, true,
         false, false, false, "which a rollback never follows"},
    };
    for (const Case& c : cases) {
        ScratchFolder shared;
        ScratchFolder theirs;
        ScratchFolder backup;
        fs::create_directories(shared / "alice");
        write_file(shared / "alice" / "A001C001.mxf", "the user's clip");
        give_to(shared / "alice" / "A001C001.mxf", testing::user);
        write_file(backup / "A001C001.mxf", "the user's clip");
        give_to(backup / "A001C001.mxf", testing::user);
        if (c.original == Original::LinkToUsersBackup) {
            fs::create_symlink(backup / "A001C001.mxf", theirs / "dup.mxf");
        } else {
            write_file(theirs / "dup.mxf", "the user's clip");
            give_to(theirs / "dup.mxf", c.original == Original::UsersOwnCopy ? testing::user : testing::neighbour);
        }
        const RollbackRecord run{"2026-12-01T10:00:00Z", RunOperation::Copy,
                                 {done(theirs / "dup.mxf", shared / "alice" / "A001C001.mxf")}};
        if (c.per_run_file) {
            write_file(shared / "rollback-1.ovik", readable_record_text(run).value());
        } else {
            ASSERT_TRUE(save_history(shared.path(), RollbackHistory{{run}}).has_value());
        }
        Memory memory;
        if (c.recorded) {
            KnownRun known = known_run_of(hold_folder(shared.path()).value(), run, 0,
                                          {NamedFolder(theirs.path(), identity_of(theirs.path()))});
            if (c.spent) known.undone = {true};
            memory.runs.push_back(known);
        }
        const auto outcomes = rollback_run(shared.path(), 0, memory.scope());
        ASSERT_TRUE(outcomes.has_value()) << c.why << ": " << outcomes.error().text();
        ASSERT_EQ(outcomes->size(), 1u) << c.why;
        EXPECT_EQ(exists_no_follow(shared / "alice" / "A001C001.mxf"), !c.deleted) << c.why;
        EXPECT_EQ(read_file(theirs / "dup.mxf"), "the user's clip") << c.why;
        EXPECT_EQ(read_file(backup / "A001C001.mxf"), "the user's clip") << c.why;
        if (c.deleted) {
            EXPECT_EQ(outcomes->front().error, std::nullopt) << c.why;
            continue;
        }
        EXPECT_THAT(outcomes->front().error.value_or(""), HasSubstr(c.kept_because)) << c.why;
        EXPECT_EQ(outcomes->front().left == LeftBecause::CopyNotProven, c.kept_because == no_record) << c.why;
        EXPECT_EQ(outcomes->front().left == LeftBecause::CopyRecordSpent, c.kept_because == record_used) << c.why;
        EXPECT_EQ(read_file(shared / "alice" / "A001C001.mxf"), "the user's clip") << c.why;
        // Undone again, the entry is judged again, and the clip still stays: no entry is reported
        // twice, a per-run file's included.
        const auto again = rollback_run(shared.path(), 0, memory.scope());
        ASSERT_TRUE(again.has_value()) << c.why;
        EXPECT_EQ(again->size(), 1u) << c.why;
        EXPECT_TRUE(exists_no_follow(shared / "alice" / "A001C001.mxf")) << c.why;
    }
}

TEST(UndoTrust, AClipIsNeverPutUnderAHiddenNameForTheNextUndoOrRunToDeleteAsACopy) {
    // The neighbour's history: a copy entry naming the user's clip and the neighbour's duplicate, and
    // a later move entry whose "original" is the hidden name an undo sets copies aside under. The
    // undo of the move would put the clip there, and the next undo or run would finish it as a copy.
    if (!testing::can_switch_users()) GTEST_SKIP() << "files of two owners need root to be made";
    ScratchFolder shared;
    ScratchFolder theirs;
    const std::string aside = ".ovik-undo-AbC123-A001C001.mxf";
    write_file(shared / "A001C001.mxf", "the user's clip");
    write_file(theirs / "dup.mxf", "the user's clip");
    give_to(theirs / "dup.mxf", testing::neighbour);
    const RollbackRecord copy{"t0", RunOperation::Copy, {done(theirs / "dup.mxf", shared / "A001C001.mxf")}};
    const RollbackRecord move{"t1", RunOperation::Move, {done(shared / aside, shared / "A001C001.mxf")}};
    ASSERT_TRUE(save_history(shared.path(), RollbackHistory{{copy, move}}).has_value());
    const auto outcomes = rollback_run(shared.path(), 1);
    ASSERT_TRUE(outcomes.has_value());
    ASSERT_EQ(outcomes->size(), 1u);
    EXPECT_THAT(outcomes->front().error.value_or(""), HasSubstr("one Ovik keeps for its own hidden files"));
    EXPECT_EQ(read_file(shared / "A001C001.mxf"), "the user's clip");

    // A clip found under that name (an earlier version's undo put it there) is no copy of the
    // program's either: the next run of the folder gives it back its name.
    fs::rename(shared / "A001C001.mxf", shared / aside);
    write_file(shared / "B.mxf", "another clip");
    const auto performed =
        testing::perform_run_in(shared.path(), {rename_op(shared / "B.mxf", shared / "B_V01.mxf")}, RunOperation::Move);
    ASSERT_TRUE(performed.has_value()) << performed.error().text();
    EXPECT_EQ(read_file(shared / "A001C001.mxf"), "the user's clip");
    EXPECT_FALSE(exists_no_follow(shared / aside));
}

// A move of three clips of S into the destination D by the program, recorded as the process job
// records it.
struct MovedIntoDestination {
    ScratchFolder scratch;
    fs::path parent;
    fs::path source;
    fs::path destination;
    std::vector<RenameOp> plan;
    Memory memory;

    // In a scratch folder, or in `root` (a file system of its own).
    explicit MovedIntoDestination(const std::optional<fs::path>& root = std::nullopt)
        : parent(root.value_or(scratch.path())), source(parent / "S"), destination(parent / "D") {
        fs::create_directories(source);
        fs::create_directories(destination);
        for (const char* name : {"A", "B", "C"}) {
            write_file(source / (std::string(name) + ".mxf"), std::string("clip ") + name);
            plan.push_back(rename_op(source / (std::string(name) + ".mxf"), destination / (std::string("Show_") + name + ".mxf")));
        }
        auto performed = perform_run(
            RunFolders{NamedFolder(destination, identity_of(destination)), {NamedFolder(source, identity_of(source))}},
            plan, RunOperation::Move, {}, {}, [&](const KnownRun& run) { memory.runs.push_back(run); });
        if (!performed || !performed->problems.empty()) throw std::runtime_error("the run did not go through");
    }

    // What the neighbour writes: the run as it was, every entry Done again, and files of its own at
    // the run's new names.
    void replay(const RollbackRecord& run) {
        RollbackRecord replayed = run;
        for (RollbackEntry& entry : replayed.entries) {
            entry.status = RollbackStatus::Done;
            entry.error.reset();
        }
        if (!save_history(destination, RollbackHistory{{replayed}}).has_value()) throw std::runtime_error("no save");
        for (const RenameOp& op : plan) write_file(op.target, "the neighbour's " + op.target.filename().string());
    }
};

TEST(UndoTrust, TrustInTheProgramsOwnRunIsSpentOnce) {
    MovedIntoDestination moved;
    const auto first = rollback_run(moved.destination, 0, moved.memory.scope());
    ASSERT_TRUE(first.has_value());
    for (const auto& outcome : *first) EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(read_file(moved.source / "A.mxf"), "clip A");
    // The user moves the clips on; S is a folder the neighbour cannot write.
    ScratchFolder elsewhere;
    for (const char* name : {"A", "B", "C"}) {
        fs::rename(moved.source / (std::string(name) + ".mxf"), elsewhere / (std::string(name) + ".mxf"));
    }
    const RollbackRecord run = load_history(moved.destination).value().runs.at(0);
    moved.replay(run);

    const auto second = rollback_run(moved.destination, 0, moved.memory.scope());
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(fs::is_empty(moved.source)) << "the neighbour's files were moved into S";
    ASSERT_EQ(second->size(), 3u);
    for (const auto& outcome : *second) {
        EXPECT_EQ(outcome.left, LeftBecause::OutsideFolder);
        EXPECT_EQ(outcome.outside, moved.source);
    }
}

TEST(UndoTrust, ARecordsWordIsNotedAsSpentBeforeTheUndoActsOnItOrNotUsed) {
    // The project memory cannot be written while the user undoes the run (a read-only or full disk,
    // another instance holding its write lock). Noting after the act would leave the record vouching
    // for entries brought back, for a neighbour to replay; so the record is not relied on at all.
    MovedIntoDestination moved;
    moved.memory.writable = false;
    const auto history_text = [&] { return read_file(moved.destination / "rollback.ovik"); };

    // The card's undo: the files stay where the run put them, and the message says why.
    const auto card = rollback_run(moved.destination, 0, moved.memory.scope());
    ASSERT_TRUE(card.has_value()) << card.error().text();
    EXPECT_TRUE(fs::is_empty(moved.source));
    std::size_t left = 0, unused = 0;
    for (const RollbackOutcome& outcome : *card) {
        if (outcome.left == LeftBecause::RecordsUnused) {
            ++unused;
            EXPECT_THAT(outcome.error.value_or(""),
                        HasSubstr("the project memory could not be written (Project memory database error: attempt "
                                  "to write a readonly database), so Ovik did not rely on its records of the runs it "
                                  "made into " + moved.destination.string()));
            EXPECT_THAT(outcome.error.value_or(""), HasSubstr("then roll back again"));
            continue;
        }
        ++left;
        EXPECT_EQ(outcome.outside, moved.source);
    }
    EXPECT_EQ(left, 3u);
    EXPECT_EQ(unused, 1u);
    EXPECT_TRUE(moved.memory.runs.at(0).undone.empty());

    // The rollback dialog's: nothing is undone or written, and the caller shows the dialog again
    // without the records.
    const std::string before = history_text();
    std::string digest;
    const RollbackRecord run = load_history(hold_folder(moved.destination).value(), &digest).value().runs.at(0);
    const NamedFolder destination(moved.destination, identity_of(moved.destination));
    const ChosenRuns chosen{digest, run_key(run), 0};
    const auto dialog = rollback_chosen(destination, chosen, moved.memory.scope());
    ASSERT_TRUE(dialog.has_value()) << dialog.error().text();
    EXPECT_THAT(dialog->records_unused.value_or(""), HasSubstr("the project memory could not be written"));
    EXPECT_TRUE(dialog->outcomes.empty());
    EXPECT_TRUE(fs::is_empty(moved.source));
    EXPECT_EQ(history_text(), before);

    // Once the memory can be written, the record is noted first and then relied on.
    moved.memory.writable = true;
    const auto undone = rollback_chosen(destination, chosen, moved.memory.scope());
    ASSERT_TRUE(undone.has_value());
    EXPECT_FALSE(undone->records_unused.has_value());
    EXPECT_EQ(undone->outcomes.size(), 3u);
    for (const auto& outcome : undone->outcomes) EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(read_file(moved.source / "A.mxf"), "clip A");
    EXPECT_EQ(moved.memory.runs.at(0).undone, (std::vector<bool>{true, true, true}));
}

TEST(UndoTrust, TheCardsOwnRunIsUndoneFromItsHandWhereNoRecordOfItCanBeReplayed) {
    // The card holds the run it just made. Where the memory holds the run's record, the record is
    // noted before the undo acts, or not relied on where it cannot be noted; where the memory holds
    // none (deleted, made anew), the run in hand serves, as no record of it is left to replay; where
    // the memory cannot be read, it may hold an unspent one, so the run in hand is not relied on,
    // unless the memory never kept it. The same where the file system keeps no birth times, which
    // no record can prove its folders by: the run in hand is the card's own.
    enum class Memory { KeepsTheRecord, ReadOnly, MadeAnew, Unreadable, UnreadableNeverKeptIt };
    struct Case {
        const char* why;
        Memory memory;
        const char* left_because;  // what the undo says, when it moves nothing out of D
    };
    const Case cases[] = {
        {"the memory keeps the record: noted, then undone", Memory::KeepsTheRecord, nullptr},
        {"the memory cannot be written", Memory::ReadOnly, "the project memory could not be written"},
        {"the memory was deleted or made anew: the run in hand", Memory::MadeAnew, nullptr},
        {"the memory cannot be read", Memory::Unreadable, "the project memory could not be read (IO error: database is locked)"},
        {"the memory cannot be read and never kept the run: the run in hand", Memory::UnreadableNeverKeptIt, nullptr},
    };
    testing::SmallInodeExt4 no_birth_times;
    for (const bool small_inodes : {false, true}) {
        if (small_inodes && no_birth_times.unavailable()) {
            std::cout << "[ skipped ] a file system without birth times: " << *no_birth_times.unavailable() << "\n";
            continue;
        }
        int n = 0;
        for (const Case& c : cases) {
            const std::string why = std::string(c.why) + (small_inodes ? ", without birth times" : "");
            std::optional<fs::path> root;
            if (small_inodes) {
                root = no_birth_times.root() / std::to_string(n++);
                fs::create_directory(*root);
            }
            MovedIntoDestination moved(root);
            const KnownRun in_hand = moved.memory.runs.at(0);
            moved.memory.writable = c.memory != Memory::ReadOnly;
            moved.memory.readable = c.memory != Memory::Unreadable && c.memory != Memory::UnreadableNeverKeptIt;
            if (c.memory == Memory::MadeAnew || c.memory == Memory::UnreadableNeverKeptIt) moved.memory.runs.clear();
            UndoScope scope = moved.memory.scope();
            scope.known = {in_hand};
            scope.known_may_be_recorded = c.memory != Memory::UnreadableNeverKeptIt;

            const auto outcomes = rollback_file(moved.destination / "rollback.ovik", std::nullopt, scope);
            ASSERT_TRUE(outcomes.has_value()) << why << ": " << outcomes.error().text();
            if (c.left_because == nullptr) {
                EXPECT_EQ(testing::names_in(moved.source), (std::vector<std::string>{"A.mxf", "B.mxf", "C.mxf"})) << why;
                for (const auto& outcome : *outcomes) EXPECT_EQ(outcome.error, std::nullopt) << why;
            } else {
                EXPECT_TRUE(fs::is_empty(moved.source)) << why;
                ASSERT_FALSE(outcomes->empty()) << why;
                EXPECT_EQ(outcomes->back().left, LeftBecause::RecordsUnused) << why;
                EXPECT_THAT(outcomes->back().error.value_or(""), HasSubstr(c.left_because)) << why;
                EXPECT_THAT(outcomes->back().error.value_or(""),
                            HasSubstr("close the other Ovik window, then roll back again")) << why;
            }
            if (c.memory == Memory::KeepsTheRecord) {
                EXPECT_EQ(moved.memory.runs.at(0).undone, (std::vector<bool>{true, true, true})) << why;
            }
        }
    }
}

TEST(UndoTrust, TheRunsUndoneAreThoseTheDialogShowedFromTheChosenPointAndACopyOfARecordedRunGetsNoTrust) {
    // Two runs of the user's move clips of S into the shared destination D, each recorded. The
    // neighbour appends a copy of the first (same time, same pairs, Done), with a file of its own at
    // its new name. The dialog shows three points.
    ScratchFolder parent;
    const fs::path source = parent / "S", destination = parent / "D";
    fs::create_directories(source);
    fs::create_directories(destination);
    Memory memory;
    const auto move = [&](const std::string& name) {
        write_file(source / (name + ".mxf"), "clip " + name);
        const std::vector<RenameOp> plan{rename_op(source / (name + ".mxf"), destination / ("Show_" + name + ".mxf"))};
        auto performed = perform_run(
            RunFolders{NamedFolder(destination, identity_of(destination)), {NamedFolder(source, identity_of(source))}},
            plan, RunOperation::Move, {}, {}, [&](const KnownRun& run) { memory.runs.push_back(run); });
        ASSERT_TRUE(performed.has_value() && performed->failed.empty());
    };
    move("A");
    move("B");
    RollbackHistory history = load_history(destination).value();
    ASSERT_EQ(history.runs.size(), 2u);
    history.runs.push_back(history.runs.at(0));
    ASSERT_TRUE(save_history(destination, history).has_value());
    std::string digest;
    ASSERT_TRUE(load_history(hold_folder(destination).value(), &digest).has_value());
    const NamedFolder held(destination, identity_of(destination));

    // A point handed over that is not the run the dialog showed at that position undoes nothing.
    struct Case {
        const char* why;
        std::size_t position;
        std::size_t key_of;  // the run whose key is handed over
    };
    const Case refused[] = {
        {"the second run's key at the first run's position", 0, 1},
        {"a position past the last run", 3, 0},
    };
    for (const Case& c : refused) {
        const auto undone = rollback_chosen(held, ChosenRuns{digest, run_key(history.runs.at(c.key_of)), c.position},
                                            memory.scope());
        ASSERT_TRUE(undone.has_value()) << c.why;
        EXPECT_TRUE(undone->history_changed) << c.why;
        EXPECT_TRUE(undone->outcomes.empty()) << c.why;
    }

    // The user keeps the first point, "original names": the copy, the second run and the first run,
    // newest first. The copy gets no trust (the record is its original's), so its file stays in D
    // and S gets nothing through it; both of the user's clips come back, the first by its own run.
    const auto undone = rollback_chosen(held, ChosenRuns{digest, run_key(history.runs.at(0)), 0}, memory.scope());
    ASSERT_TRUE(undone.has_value()) << undone.error().text();
    EXPECT_FALSE(undone->history_changed);
    EXPECT_EQ(read_file(source / "A.mxf"), "clip A");
    EXPECT_EQ(read_file(source / "B.mxf"), "clip B");
    std::size_t restored = 0;
    for (const auto& outcome : undone->outcomes) {
        if (!outcome.error) ++restored;
    }
    EXPECT_EQ(restored, 2u);
    const RollbackHistory after = load_history(destination).value();
    EXPECT_EQ(after.runs.at(0).entries.at(0).status, RollbackStatus::RolledBack);
    EXPECT_EQ(after.runs.at(1).entries.at(0).status, RollbackStatus::RolledBack);
    EXPECT_EQ(after.runs.at(2).entries.at(0).status, RollbackStatus::Done);
}

TEST(UndoTrust, AnEntryTheRunDidNotMoveIsVouchedForByNoRecord) {
    // The neighbour puts a file of its own at one of the run's new names in the shared destination
    // before the run gets there: that file's move fails. Later the user files the clip away, and the
    // neighbour rewrites the entry as Done. The record must not vouch for a move the run never made.
    ScratchFolder parent;
    const fs::path source = parent / "S", destination = parent / "D";
    fs::create_directories(source);
    fs::create_directories(destination);
    std::vector<RenameOp> plan;
    for (const char* name : {"A", "B"}) {
        write_file(source / (std::string(name) + ".mxf"), std::string("clip ") + name);
        plan.push_back(rename_op(source / (std::string(name) + ".mxf"), destination / (std::string("Show_") + name + ".mxf")));
    }
    write_file(destination / "Show_B.mxf", "the neighbour's");
    const auto performed = perform_run(
        RunFolders{NamedFolder(destination, identity_of(destination)), {NamedFolder(source, identity_of(source))}}, plan,
        RunOperation::Move);
    ASSERT_TRUE(performed.has_value());
    ASSERT_EQ(performed->failed.size(), 1u);
    EXPECT_TRUE(performed->known.vouches_for(0));
    EXPECT_FALSE(performed->known.vouches_for(1));

    ScratchFolder elsewhere;
    fs::rename(source / "B.mxf", elsewhere / "B.mxf");
    RollbackHistory history = load_history(destination).value();
    history.runs.at(0).entries.at(1).status = RollbackStatus::Done;
    history.runs.at(0).entries.at(1).error.reset();
    ASSERT_TRUE(save_history(destination, history).has_value());

    const auto outcomes = rollback_run(destination, 0, UndoScope{.known = {performed->known}});
    ASSERT_TRUE(outcomes.has_value());
    EXPECT_EQ(read_file(source / "A.mxf"), "clip A");
    EXPECT_FALSE(exists_no_follow(source / "B.mxf")) << "the neighbour's file was moved into S";
    EXPECT_EQ(read_file(destination / "Show_B.mxf"), "the neighbour's");
}

TEST(UndoTrust, AFolderMadeAnewIsNotTheFolderTheProgramRecordedEvenOnTheSameInode) {
    // On the machine's own file system (a birth time tells the folders apart), and on those that keep
    // no birth time (the ext family with 128-byte inodes): there the neighbour who makes the folder
    // anew also sets the old inode generation where the file system lets the owner set it, so the
    // folder made anew passes for the recorded one, and the record proves nothing outside it.
    struct Case {
        std::optional<testing::SmallInodeFs> disk;  // none: the machine's own file system
        const char* name;
    };
    const Case cases[] = {
        {std::nullopt, "with birth times"},
        {testing::SmallInodeFs::Ext4, "ext4 without birth times, generations its own"},
        {testing::SmallInodeFs::Ext4WithoutChecksums, "ext4 without birth times or metadata_csum, generation set"},
        {testing::SmallInodeFs::Ext2, "ext2 without birth times, generation set"},
    };
    for (const Case& c : cases) {
        std::optional<testing::SmallInodeExt4> disk;
        if (c.disk) {
            disk.emplace(*c.disk);
            if (disk->unavailable()) {
                std::cout << "[ skipped ] " << c.name << ": " << *disk->unavailable() << "\n";
                continue;
            }
        }
        const bool small_inodes = c.disk.has_value();
        MovedIntoDestination moved(small_inodes ? std::optional<fs::path>(disk->root()) : std::nullopt);
        const RollbackRecord run = load_history(moved.destination).value().runs.at(0);
        const auto old = identity_of(moved.destination).value();
        EXPECT_EQ(old.birth.has_value(), !small_inodes) << c.name;
        // The user files the clips away; the neighbour removes the destination and makes it again.
        // The file system hands out the freed inode again soon, which is tried for; on a busy machine
        // other processes may take it first, and the folder made anew on another inode must be
        // refused all the same, so the last try is kept whatever inode it got.
        fs::remove_all(moved.destination);
        std::vector<fs::path> misses;
        for (int attempt = 0;; ++attempt) {
            ASSERT_TRUE(fs::create_directory(moved.destination));
            const auto made = identity_of(moved.destination);
            ASSERT_TRUE(made.has_value());
            if (made->inode == old.inode || attempt == 199) break;
            misses.push_back(moved.parent / ("miss" + std::to_string(attempt)));
            fs::rename(moved.destination, misses.back());
        }
        const bool forged = disk && disk->generation_settable() &&
                            testing::SmallInodeExt4::set_generation(moved.destination, *old.generation) == 0;
        const auto made_anew = identity_of(moved.destination).value();
        std::cout << "[ inode  ] " << c.name << ": the folder made anew has "
                  << (made_anew.inode == old.inode ? "the same" : "another") << " inode, after " << misses.size()
                  << " misses\n";
        EXPECT_EQ(made_anew == old, forged && made_anew.inode == old.inode) << c.name;
        moved.replay(run);

        const auto outcomes = rollback_run(moved.destination, 0, moved.memory.scope());
        ASSERT_TRUE(outcomes.has_value()) << c.name;
        EXPECT_TRUE(fs::is_empty(moved.source)) << c.name << ": the neighbour's files were moved into S";
        ASSERT_EQ(outcomes->size(), 3u) << c.name;
        for (const auto& outcome : *outcomes) EXPECT_EQ(outcome.outside, moved.source) << c.name;
    }
}

// A shared folder with the sticky bit, where each user may remove only their own files.
struct StickyFolder {
    ScratchFolder root;
    fs::path shared = root / "shared";

    StickyFolder() {
        fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        fs::create_directories(shared);
        ::chmod(shared.c_str(), 01777);
    }
};

// The text a child process wrote, for its parent to check.
std::string report_of(const fs::path& file) { return exists_no_follow(file) ? read_file(file) : "(no report)"; }

TEST(UndoTrust, AnOlderPerRunFileThatCannotBeRemovedIsMergedOnceAndNamed) {
    if (!testing::can_switch_users()) GTEST_SKIP() << "a second user needs root";
    StickyFolder folder;
    const fs::path shared = folder.shared;
    // The neighbour's per-run file: a run of 200 entries, which every save used to copy again.
    RollbackRecord planted{"2026-01-01T00:00:00Z", RunOperation::Move, {}};
    for (int i = 0; i < 200; ++i) {
        planted.entries.push_back(done(shared / ("n" + std::to_string(i) + ".mxf"), shared / ("N" + std::to_string(i) + ".mxf")));
    }
    write_file(shared / "rollback-x.ovik", readable_record_text(planted).value());
    give_to(shared / "rollback-x.ovik", testing::neighbour);
    const fs::path report = folder.root / "report.txt";
    write_file(report, "");
    give_to(report, testing::user);

    const int status = testing::as_user(testing::user, [&] {
        std::string found;
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            write_file(shared / ("clip" + n + ".mxf"), "clip");
            const auto run = testing::perform_run_in(shared, {rename_op(shared / ("clip" + n + ".mxf"), shared / ("Show" + n + ".mxf"))},
                                                     RunOperation::Move);
            if (!run) {
                found += "run failed: " + run.error().text() + "\n";
                continue;
            }
            for (const auto& problem : run->problems) found += "problem: " + problem + "\n";
        }
        const auto history = load_history(shared);
        found += "runs: " + std::to_string(history ? history->runs.size() : 0) + "\n";
        const auto undone = rollback_run(shared, 0);
        if (undone) {
            std::size_t restored = 0, kept = 0;
            for (const auto& outcome : *undone) {
                if (outcome.left == LeftBecause::RunFileKept) ++kept;
                else if (!outcome.error) ++restored;
            }
            found += "undo: " + std::to_string(restored) + " restored, " + std::to_string(kept) + " kept\n";
        }
        write_file(report, found);
        return 0;
    });
    ASSERT_EQ(status, 0);
    const std::string text = report_of(report);
    const std::string named = shared.string() + "/rollback-x.ovik, which belongs to user 61002, could not be removed "
                                                "(Operation not permitted); its runs are kept in rollback.ovik and it "
                                                "is not read again while they are: ask user 61002 to remove it from "
                                                "the folder";
    // Each of the three runs says so once; the history holds the planted run once beside the three.
    std::size_t told = 0;
    for (std::size_t at = text.find(named); at != std::string::npos; at = text.find(named, at + 1)) ++told;
    EXPECT_EQ(told, 3u) << text;
    EXPECT_THAT(text, HasSubstr("runs: 4\n"));
    EXPECT_THAT(text, HasSubstr("undo: 3 restored, 1 kept\n"));
    EXPECT_LT(fs::file_size(shared / "rollback.ovik"), 2 * fs::file_size(shared / "rollback-x.ovik") + 4096);
}

TEST(UndoTrust, ARunOrUndoThatCannotStartNamesTheFolderOrFileAndWhatToDo) {
    if (!testing::can_switch_users()) GTEST_SKIP() << "a second user needs root";
    StickyFolder folder;
    // Another user's history in the shared folder, which the sticky bit keeps the user from replacing;
    // it names a clip of the user's.
    write_file(folder.shared / "Theirs.mxf", "the user's");
    give_to(folder.shared / "Theirs.mxf", testing::user);
    const RollbackRecord theirs{"t", RunOperation::Move, {done(folder.shared / "theirs.mxf", folder.shared / "Theirs.mxf")}};
    ASSERT_TRUE(save_history(folder.shared, RollbackHistory{{theirs}}).has_value());
    give_to(folder.shared / "rollback.ovik", testing::neighbour);
    // A folder the user may not read.
    const fs::path closed = folder.root / "closed";
    fs::create_directories(closed);
    give_to(closed, testing::neighbour);
    ::chmod(closed.c_str(), 0700);
    const fs::path report = folder.root / "report.txt";
    write_file(report, "");
    give_to(report, testing::user);

    const int status = testing::as_user(testing::user, [&] {
        std::string found;
        write_file(folder.shared / "clip.mxf", "clip");
        const auto sticky = testing::perform_run_in(folder.shared, {rename_op(folder.shared / "clip.mxf", folder.shared / "Show.mxf")},
                                                    RunOperation::Move);
        found += (sticky ? std::string("ran") : sticky.error().text()) + "\n";
        found += std::string(exists_no_follow(folder.shared / "clip.mxf") ? "clip in place" : "clip moved") + "\n";
        // An undo would move the clip back and then fail to record it: it is refused before.
        const auto undone = rollback_run(folder.shared, 0);
        found += (undone ? std::string("undone") : undone.error().text()) + "\n";
        found += std::string(exists_no_follow(folder.shared / "Theirs.mxf") ? "clip in place" : "clip moved") + "\n";
        const auto unreadable = perform_run(RunFolders{NamedFolder(closed), {}}, {}, RunOperation::Move);
        found += (unreadable ? std::string("ran") : unreadable.error().text()) + "\n";
        write_file(report, found);
        return 0;
    });
    ASSERT_EQ(status, 0);
    const std::string text = report_of(report);
    const std::string refused = (folder.shared / "rollback.ovik").string() +
                                " belongs to user 61002, and its folder lets only its owner replace it (Operation not "
                                "permitted): process into another folder, or ask user 61002 to move it out of the "
                                "folder\nclip in place\n";
    // The run, then the undo.
    EXPECT_THAT(text, HasSubstr("IO error: " + refused + "IO error: " + refused));
    EXPECT_THAT(text, HasSubstr(closed.string() + " cannot be opened (Permission denied): make sure it is a folder you "
                                                  "may read and write, then add it again\n"));
}

TEST(UndoTrust, TheCardsUndoOfARunWhoseFolderWasRenamedSaysWhereToFindIt) {
    ScratchFolder parent;
    fs::create_directories(parent / "D");
    write_file(parent / "D" / "a.mxf", "a");
    const auto run = testing::perform_run_in(parent / "D", {rename_op(parent / "D" / "a.mxf", parent / "D" / "A.mxf")},
                                             RunOperation::Move);
    ASSERT_TRUE(run.has_value());
    fs::rename(parent / "D", parent / "D renamed");
    const auto outcomes = rollback_file(run->rollback_file);
    ASSERT_FALSE(outcomes.has_value());
    EXPECT_EQ(outcomes.error().text(), "IO error: " + (parent / "D").string() +
                                           " does not exist any more (it was moved, renamed or removed): add the "
                                           "folder again where it is now");
}

}  // namespace
}  // namespace ovik
