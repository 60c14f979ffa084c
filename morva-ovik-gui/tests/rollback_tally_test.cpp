// How an undo's outcomes are summed up for the job's message: each file left is told with why and
// what to do, and never as one to allow where no one can allow its folder.

#include "jobs/rollback_tally.hpp"

#include <gtest/gtest.h>

namespace ovik {
namespace {

namespace fs = std::filesystem;

// Builds the outcome of a file that was not undone: its entry still reads Done. The reason alone
// picks the wording, for the text "why" appears in no expected note. Pass an outside folder for
// the reasons that name one, and a copy path where the note is to name the copy kept.
RollbackOutcome left(LeftBecause why, std::optional<fs::path> outside = std::nullopt, fs::path copy = "/d/x.mxf") {
    return RollbackOutcome{RollbackEntry{"/s/x.mxf", copy, RollbackStatus::Done, "why"}, "why", std::move(outside), why};
}

// Every row adds its outcomes to a new tally under the folder /d and compares the whole note, so
// separators and order are checked too. The folders the dialog showed matter: the same outcome for
// /s reads "cannot be allowed" when it was shown as Missing, but "drop /d again and allow it" when
// it was offered with an identity or not shown at all.
TEST(RollbackTally, EachFileLeftIsToldWithWhyAndWhatToDo) {
    struct Case {
        const char* why;
        std::vector<RollbackOutcome> outcomes;
        std::vector<OutsideFolder> shown;
        std::string note;
    };
    // A file brought back carries neither a text nor a reason, and so adds nothing to the note.
    const RollbackOutcome restored{RollbackEntry{"/s/a.mxf", "/d/A.mxf", RollbackStatus::RolledBack, std::nullopt}, std::nullopt};
    // The tally sets the order of the note's parts, not the order of the outcomes: the row with a
    // spent record passes /d/c1.mxf first, yet the note begins with /d/c2.mxf, and each reason
    // counts its own 1 copy. Files found back come before files left.
    const Case cases[] = {
        {"nothing left", {restored}, {}, ""},
        {"a folder not allowed, two files",
         {left(LeftBecause::OutsideFolder, "/s"), left(LeftBecause::OutsideFolder, "/s")},
         {},
         " — 2 file(s) left: /s is not a folder this rollback may change; drop /d again and allow it in the rollback "
         "dialog"},
        {"a folder replaced since it was recorded or shown",
         {left(LeftBecause::FolderReplaced, "/s")},
         {},
         " — 1 file(s) left: /s was moved, made anew or swapped since Ovik recorded or showed it; drop /d again to "
         "allow it as it is now in the rollback dialog"},
        {"a folder that does not exist", {left(LeftBecause::FolderMissing, "/s")}, {}, " — 1 file(s) left: /s does not exist"},
        {"a folder the dialog showed as one that cannot be allowed",
         {left(LeftBecause::OutsideFolder, "/s")},
         {OutsideFolder{"/s", std::nullopt, 1, NotAllowable::Missing}},
         " — 1 file(s) left: /s cannot be allowed: it did not exist when this history was read"},
        {"a folder the dialog offered, left off by the user",
         {left(LeftBecause::OutsideFolder, "/s")},
         {OutsideFolder{"/s", FolderIdentity{1, 2}, 1, std::nullopt}},
         " — 1 file(s) left: /s is not a folder this rollback may change; drop /d again and allow it in the rollback "
         "dialog"},
        {"copies kept, the first named",
         {left(LeftBecause::CopyNotProven, std::nullopt, "/d/c1.mxf"), left(LeftBecause::CopyNotProven, std::nullopt, "/d/c2.mxf")},
         {},
         " — 2 copy(ies) kept, /d/c1.mxf among them: Ovik has no record of making them; delete them yourself if they "
         "are copies"},
        {"copies kept because an earlier undo used their record, told apart from those Ovik has no record of",
         {left(LeftBecause::CopyRecordSpent, std::nullopt, "/d/c1.mxf"), left(LeftBecause::CopyNotProven, std::nullopt, "/d/c2.mxf")},
         {},
         " — 1 copy(ies) kept, /d/c2.mxf among them: Ovik has no record of making them; delete them yourself if they "
         "are copies — 1 copy(ies) kept, /d/c1.mxf among them: Ovik's record of making them was used by an earlier "
         "rollback (one that did not finish, or whose history was changed since); delete them yourself if they are "
         "copies"},
        {"files found back already are counted, before what was left",
         {RollbackOutcome{restored.entry, std::nullopt, std::nullopt, LeftBecause::AlreadyBack},
          RollbackOutcome{restored.entry, std::nullopt, std::nullopt, LeftBecause::AlreadyBack},
          left(LeftBecause::FolderMissing, "/s")},
         {},
         " — 2 file(s) were already back at their original names — 1 file(s) left: /s does not exist"},
        {"a history that could not be saved is told as the undo said it",
         {restored, RollbackOutcome{RollbackEntry{}, "IO error: /d/rollback.ovik cannot be written (No space left on "
                                    "device): ...; the files brought back are back all the same, ...", std::nullopt,
                                    LeftBecause::HistoryNotSaved}},
         {},
         " — IO error: /d/rollback.ovik cannot be written (No space left on device): ...; the files brought back are "
         "back all the same, ..."},
        {"what the undo as a whole left is told as it said it, and counts as no file",
         {RollbackOutcome{RollbackEntry{}, "the project memory could not be written (x), so ...", std::nullopt,
                          LeftBecause::RecordsUnused}},
         {},
         " — the project memory could not be written (x), so ..."},
    };
    for (const Case& c : cases) {
        // A tally gathers over several adds, so a shared one would carry one row's note into the
        // next.
        RollbackTally tally;
        tally.add(c.outcomes, "/d", c.shown);
        EXPECT_EQ(tally.left_note(), c.note) << c.why;
    }
    // Neither a file found back nor a history not saved counts as restored or failed.
    RollbackTally counted;
    // The second outcome has a text but must still not count as a failed file. The shown folders
    // are left out here, as they may be when no dialog took part.
    counted.add({RollbackOutcome{RollbackEntry{}, std::nullopt, std::nullopt, LeftBecause::AlreadyBack},
                 RollbackOutcome{RollbackEntry{}, "not saved", std::nullopt, LeftBecause::HistoryNotSaved}},
                "/d");
    EXPECT_EQ(counted.restored(), 0u);
    EXPECT_EQ(counted.failed(), 0u);
    RollbackTally unused;
    // Here too the text alone does not make a failure: the reason says that it concerns the undo
    // as a whole.
    unused.add({RollbackOutcome{RollbackEntry{}, "note", std::nullopt, LeftBecause::RecordsUnused}}, "/d");
    EXPECT_EQ(unused.failed(), 0u);
    // Adds a second folder to the same tally. Its sentence is built from the folder and the cause,
    // where the outcome above brought its sentence ready made.
    unused.add_records_unused("/e", "the project memory could not be written (locked)");
    // Both parts stay, in the order they were added, and each opens with its own dash, so the note
    // can be put straight after the job's message.
    EXPECT_EQ(unused.left_note(), " — note — nothing was undone in /e: the project memory could not be written (locked); "
                                  "the rollback dialog now asks for every folder those runs would change");
}

}  // namespace
}  // namespace ovik
