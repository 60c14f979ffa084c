// The project dialog drawn on the headless host over a real project database: which row is
// current, what each row offers and asks, renaming in the row, deleting, resetting and creating,
// and the frame's rules (no close beside the dialog or by a key, stale handlers change nothing).

#include <gtest/gtest.h>

#include "projects/project_dialog_actions.hpp"
#include "projects/project_selection.hpp"
#include "ui/dialog_page.hpp"

namespace ovik::ui {
namespace {

using web_view::NodeId;
using web_view::UiEvent;
using web_view::EventType;

// Rows are found by the project's stored name, which is their key. The shown name would not do,
// since the stored "_default" is displayed as "Default" and a user's project may carry that name
// too.
class ProjectDialogPage : public testing::DialogPage {
protected:
    // Stores the rows and sets the current project before opening, so that the dialog starts from
    // them. With an empty list nothing is stored, not even "_default", and the dialog has no rows.
    void open(std::vector<std::string> stored, std::optional<std::string> current = std::nullopt) {
        for (const auto& name : stored) store_row(name, default_project_settings());
        edit([&](AppState& s) { s.current_project = current; });
        open_project_dialog(h.controller);
        show(project_dialog);
    }
    NodeId row(const std::string& name) { return host().by_key(name); }
    // The element of the class inside the project's row.
    NodeId in_row(const std::string& name, std::string_view cls_name) {
        // Draws pending state changes first, so the search runs on the current page and not on the
        // one before the last edit.
        flush();
        const NodeId r = row(name);
        for (NodeId id : doc().by_class(cls_name)) {
            // Climbs from the element through its parents until it meets the row; node 0 ends the
            // chain. The climb starts at the element itself, so the row also matches when it
            // carries the class.
            for (NodeId up = id; up != 0; up = doc().node(up).parent) {
                if (up == r) return id;
            }
        }
        // Throws instead of returning 0, so a test stops with the class and the row in the
        // message. EXPECT_NO_THROW in the tests relies on this too.
        throw std::runtime_error("no " + std::string(cls_name) + " in the row " + name);
    }
    // The same climb as in in_row, but for a button picked by its exact title, because the same
    // buttons recur in several rows.
    NodeId titled(const std::string& name, std::string_view title) {
        flush();
        const NodeId r = row(name);
        for (NodeId id : doc().by_tag("button")) {
            const auto* t = doc().node(id).attribute("title");
            // A button without a title gives a null pointer and is skipped before the comparison
            // would dereference it.
            if (t == nullptr || *t != title) continue;
            for (NodeId up = id; up != 0; up = doc().node(up).parent) {
                if (up == r) return id;
            }
        }
        throw std::runtime_error("no button \"" + std::string(title) + "\" in the row " + name);
    }
    // Turns the exception of titled() into false. Only std::runtime_error and types derived from
    // it mean "not offered"; anything else still fails the test.
    bool row_offers(const std::string& name, std::string_view title) {
        try {
            titled(name, title);
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }
    // Reads the names from the database and not from the dialog's state, so the tests see what was
    // really stored. The expected lists are in alphabetical order, whatever the order of storing.
    std::vector<std::string> stored_names() {
        auto connection = memory();
        return list_project_names(connection).value();
    }
};

TEST_F(ProjectDialogPage, TheCurrentRowIsDecidedByTheStoredNameNotTheShownOne) {
    struct Case {
        std::optional<std::string> current;
        std::string selected_row;
        const char* why;
    };
    const Case cases[] = {
        {std::nullopt, "_default", "no project: the default project"},
        {"_default", "_default", "the default project by its name"},
        {"Default", "Default", "a project the user called Default is not the default project"},
        {"show", "show", "an ordinary project"},
    };
    // The rows are stored once for all cases; each case only changes the current project and opens
    // the dialog again.
    store_row("_default", default_project_settings());
    store_row("Default", default_project_settings());
    store_row("show", default_project_settings());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        edit([&](AppState& s) { s.current_project = c.current; });
        open_project_dialog(h.controller);
        show(project_dialog);
        for (const std::string name : {"_default", "Default", "show"}) {
            // Compares in both directions, so the expected row must be selected and the other two
            // must not be. The whole class text is matched, so an additional class would fail as
            // well.
            EXPECT_EQ(cls(row(name)) == "slash-option project-option selected", name == c.selected_row) << name;
        }
    }
    // Both show "Default"; only the stored default offers neither rename nor delete.
    EXPECT_EQ(text_of(in_row("_default", "project-option-name")), "Default");
    EXPECT_EQ(text_of(in_row("Default", "project-option-name")), "Default");
    EXPECT_TRUE(row_offers("_default", "Reset settings to defaults"));
    EXPECT_FALSE(row_offers("_default", "Rename project"));
    EXPECT_FALSE(row_offers("_default", "Delete project"));
    EXPECT_TRUE(row_offers("Default", "Rename project"));
    EXPECT_TRUE(row_offers("Default", "Delete project"));
}

TEST_F(ProjectDialogPage, ARowClickSwitchesAndTheDefaultRowUnderNoNameOnlyCloses) {
    open({"_default", "show"});
    // The history serves as a witness: it must still be there after the click on the row that is
    // already current.
    edit([](AppState& s) { s.history = ProjectHistory{"_default", {}}; });
    host().click(row("_default"));
    EXPECT_FALSE(shown());
    EXPECT_FALSE(h.state().current_project.has_value());  // still none: the default was already current
    EXPECT_TRUE(h.state().history.has_value());

    open_project_dialog(h.controller);
    // Clicks the name inside the row, not the row itself, so the click has to travel up to the
    // row's handler.
    host().click(in_row("show", "project-option-name"));
    EXPECT_EQ(h.state().current_project, "show");
    EXPECT_FALSE(h.state().project_dialog.has_value());
}

TEST_F(ProjectDialogPage, TheFirstQuestionNamingARowWins) {
    open({"a", "b"});
    // Sets questions that compete for one row. Row a is named by rename and delete, and rename
    // wins; row b is named only by reset. The second edit moves the delete to b, where it beats
    // the reset, and leaves a as a plain row.
    edit([](AppState& s) {
        s.project_dialog->renaming = "a";
        s.project_dialog->confirm_delete = "a";
        s.project_dialog->confirm_reset = "b";
    });
    flush();
    EXPECT_NO_THROW(in_row("a", "project-rename-row"));
    EXPECT_EQ(text_of(in_row("b", "project-delete-label")), "Reset b to defaults?");
    edit([](AppState& s) { s.project_dialog->renaming.reset(); s.project_dialog->confirm_delete = "b"; });
    EXPECT_EQ(text_of(in_row("a", "project-option-name")), "a");
    EXPECT_EQ(text_of(in_row("b", "project-delete-label")), "Delete b?");
}

TEST_F(ProjectDialogPage, RenameOutcomes) {
    struct Case {
        std::string typed;
        bool save_enabled;
        std::vector<std::string> stored_after;
        bool row_open_after;
        const char* why;
    };
    const Case cases[] = {
        {" \t ", false, {"other", "show"}, true, "blank: nothing to save"},
        {" show ", true, {"other", "show"}, true, "the same name after trimming changes nothing"},
        {" tour ", true, {"other", "tour"}, false, "a new name is stored trimmed"},
        {"other", true, {"other", "show"}, false, "a taken name is refused silently and the row closes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets an empty database; otherwise the "tour" stored by one case would still be
        // there in the next. The scope is declared after the folder, so it ends before the folder
        // goes away.
        ovik::testing::ScratchFolder fresh;
        ovik::testing::MemoryDbScope db_scope{fresh.path()};
        open({"show", "other"}, "show");
        host().click(titled("show", "Rename project"));
        const NodeId field = doc().by_tag("input").at(0);
        EXPECT_EQ(doc().node(field).value, "show");
        host().input(field, c.typed);
        EXPECT_EQ(!disabled(in_row("show", "success")), c.save_enabled);
        // Enter is sent even when the save button is disabled: a blank name must be held back on
        // the keyboard path as well, with the row left open.
        host().key_down(field, "Enter");
        EXPECT_EQ(stored_names(), c.stored_after);
        // The row closes after a successful rename and after a refused one. It stays open for a
        // blank or unchanged name, where nothing was attempted.
        EXPECT_EQ(h.state().project_dialog->renaming.has_value(), c.row_open_after);
        if (c.stored_after.back() == "tour") {
            EXPECT_EQ(h.state().current_project, "tour");  // the current project follows
        }
        EXPECT_TRUE(shown());
    }
}

TEST_F(ProjectDialogPage, ClicksAndKeysInTheRenameRowStayThere) {
    open({"show", "other"});
    host().click(titled("show", "Rename project"));
    const NodeId field = doc().by_tag("input").at(0);
    host().click(field);  // a click in the input must not switch to the project
    // An ordinary key neither saves nor cancels; only Enter and Escape have a meaning in this
    // field.
    host().key_down(field, "a");
    EXPECT_EQ(h.state().current_project, std::nullopt);
    EXPECT_TRUE(h.state().project_dialog->renaming.has_value());

    host().input(field, "typed");
    host().key_down(field, "Escape");
    EXPECT_EQ(h.state().project_dialog->renaming, std::nullopt);
    // Escape also discards the typed text, so "typed" cannot turn up when a rename is started
    // again.
    EXPECT_EQ(h.state().project_dialog->rename_text, "");

    // Escape and Enter anywhere else do nothing: nothing else listens for keys.
    const NodeId new_name = doc().by_tag("input").at(0);
    // The rename row is closed by now, so the first input on the page is the field for a new
    // project's name.
    host().input(new_name, "new");
    // Counting handlers is stricter than looking at the result: it shows that no element on the
    // way up listens for the key at all.
    EXPECT_EQ(host().key_down(new_name, "Enter").handlers_called, 0u);
    EXPECT_EQ(host().key_down(by_class("modal").at(0), "Escape").handlers_called, 0u);
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"other", "show"}));
    EXPECT_TRUE(shown());
}

TEST_F(ProjectDialogPage, DeleteAsksFirstAndItsRowDoesNotSwitch) {
    open({"show", "other"}, "show");
    host().click(titled("show", "Delete project"));
    EXPECT_EQ(text_of(in_row("show", "project-delete-label")), "Delete show?");
    // Clicks on the question and on its text travel up the page like any other; they must not
    // arrive as a click on the project's row.
    host().click(in_row("show", "project-delete-row"));
    host().click(in_row("show", "project-delete-label"));
    EXPECT_EQ(h.state().current_project, "show");
    // This is the telling check: "show" is already current, so a switch to it would leave the name
    // unchanged but would close the dialog.
    EXPECT_TRUE(shown());
    host().click_text("Cancel");
    EXPECT_FALSE(h.state().project_dialog->confirm_delete.has_value());

    host().click(titled("show", "Delete project"));
    host().click_text("Delete");
    EXPECT_EQ(stored_names(), std::vector<std::string>{"other"});
    EXPECT_EQ(h.state().current_project, std::nullopt);  // the default project is current again
    // The open dialog's own list must lose the name too, or the deleted project would still be
    // drawn as a row.
    EXPECT_EQ(h.state().project_dialog->projects, std::vector<std::string>{"other"});
}

TEST_F(ProjectDialogPage, ResetAsksWithTheShownNameAndReloadsTheCurrentSettings) {
    ProjectSettings changed = default_project_settings();
    changed.prefix = "OLD";
    store_row("_default", changed);
    open({});
    // Loads the changed row into the running settings first. Without this the prefix in memory
    // might equal the default already, and the check after the reset would prove nothing.
    edit([&](AppState& s) { apply_project_settings(s, "_default", h.controller.effects); });
    ASSERT_EQ(h.state().settings.prefix, "OLD");
    host().click(titled("_default", "Reset settings to defaults"));
    EXPECT_EQ(text_of(in_row("_default", "project-delete-label")), "Reset Default to defaults?");
    host().click_text("Reset");
    // The reset has to reach both places, the stored row and the settings in use, because
    // "_default" is the current project here.
    EXPECT_EQ(stored_row("_default")->prefix, default_project_settings().prefix);
    EXPECT_EQ(h.state().settings.prefix, default_project_settings().prefix);
    EXPECT_FALSE(h.state().project_dialog->confirm_reset.has_value());
    // Resetting the default project must not make it current by name: no project stays the way to
    // say "default".
    EXPECT_FALSE(h.state().current_project.has_value());
}

TEST_F(ProjectDialogPage, CreateIsOfferedForANameWithTextAndStoresItTrimmed) {
    open({});
    EXPECT_TRUE(by_class("slash-option").empty());  // no rows; the rest still works
    const NodeId create = host().by_text("Create");
    EXPECT_TRUE(disabled(create));
    // The text is a no-break space between two ordinary ones. It counts as blank, so trimming has
    // to know Unicode spaces and not just ASCII ones.
    host().input(doc().by_tag("input").at(0), " \u00a0 ");
    EXPECT_TRUE(disabled(create));
    // A disabled button does not even receive the click, so no project with a blank name can come
    // from it.
    EXPECT_EQ(host().click(create).delivered, false);
    host().input(doc().by_tag("input").at(0), "  Tour 2026 ");
    EXPECT_FALSE(disabled(create));
    host().click(create);
    EXPECT_FALSE(shown());
    EXPECT_EQ(h.state().current_project, "Tour 2026");
    EXPECT_EQ(stored_names(), std::vector<std::string>{"Tour 2026"});
    EXPECT_FALSE(h.state().setup_dialog.has_value());  // no scanned job: no set-up
}

TEST_F(ProjectDialogPage, NamesAreTextEverywhere) {
    // The name holds a tag, quotes and an ampersand. Were it put into the page as markup, a b
    // element would appear, which the by_tag checks here look for.
    const std::string name = "<b onclick=\"x()\">Show</b> & co";
    open({name}, name);
    EXPECT_TRUE(doc().by_tag("b").empty());
    EXPECT_EQ(text_of(in_row(name, "project-option-name")), name);
    host().click(titled(name, "Delete project"));
    EXPECT_EQ(text_of(in_row(name, "project-delete-label")), "Delete " + name + "?");
    host().click_text("Cancel");
    host().click(titled(name, "Rename project"));
    EXPECT_EQ(doc().node(doc().by_tag("input").at(0)).value, name);
    EXPECT_TRUE(doc().by_tag("b").empty());
}

TEST_F(ProjectDialogPage, TheMediaNoteShowsOnlyWhenTheMediaDiffer) {
    open({});
    EXPECT_TRUE(by_class("modal-note").empty());
    // Only the flag is changed, so the note depends on it alone. No project is current, and the
    // note therefore names "Default".
    edit([](AppState& s) { s.project_dialog->media_differs = true; });
    EXPECT_EQ(texts("modal-note"),
              std::vector<std::string>{"These files look different from what Default has processed before. Create a "
                                       "new project to keep its naming settings separate."});
}

TEST_F(ProjectDialogPage, OnlyItsButtonsCloseIt) {
    open({"show"});
    // Keeps a copy of the whole state, so that any change caused by the clicks or the key shows
    // up, not just a closed dialog.
    const AppState before = h.state();
    host().click(by_class("modal-overlay").at(0));
    host().click(by_class("modal").at(0));
    host().key_down(by_class("modal-overlay").at(0), "Escape");
    EXPECT_EQ(h.state(), before);
    host().click_text("Close");
    EXPECT_FALSE(shown());
    EXPECT_TRUE(doc().all().empty());  // closed: not even the backdrop
}

TEST_F(ProjectDialogPage, AHandlerThatFiresAfterItsDialogClosedChangesNothing) {
    open({"show"});
    // Both clicks reach the program before the next render: "Close", then a row of the old page.
    const NodeId close = host().by_text("Close");
    // Both nodes are looked up while the dialog is open; after the next render they could no
    // longer be found.
    const NodeId show_row = row("show");
    host().root().deliver(close, UiEvent{EventType::Click});
    host().root().deliver(show_row, UiEvent{EventType::Click});
    flush();
    EXPECT_EQ(h.state().current_project, std::nullopt);
    // Both actions arrived, but only the first took effect: the row's action found its dialog
    // closed and did nothing.
    EXPECT_EQ(ran, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace ovik::ui
