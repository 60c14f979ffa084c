// The slots of the maker's library in `App`: the About dialog with the properties the program
// hands it, and the update window. Their buttons emit actions; the runtime carries them out.

#include "about_page/about_page.hpp"
#include "ui/app.hpp"
#include "ui/footer.hpp"
#include "update_manager/update_window.hpp"

namespace ovik::ui {

using web_view::Node;

// Fills the dialog's properties afresh from the view on each call. The open flags belong to the
// shell state: the callbacks only emit the requested change, and the dialog follows once a later
// view carries the new flag.
std::vector<Node> about_page(const AppView& view) {
    const Emit& emit = view.emit;
    sorvel::AboutPageProps props;
    // The callback captures a copy of the emitter, not the local reference, so it stays usable
    // after this function has returned and the view is gone. The other callbacks here do the same.
    props.open = {view.shell.about_open, [emit](bool open) { emit(ui_action::SetAboutOpen{open}); }};
    props.title = "About Morva | Ovik";
    props.app_name = "Morva | Ovik";
    props.version = view.resources.version;
    props.tagline = "MXF renaming for Avid OP-Atom workflows";
    props.description =
        "Morva | Ovik renames Avid OP-Atom MXF media into package-based, human-readable names so camera cards, "
        "reels and edited material line up cleanly in the Avid environment.";
    props.features_heading = "Key Features:";
    props.features = {"Package-name renaming from MXF metadata",
                      "Resolution & codec recognition (DNxHD/HR, AVC-Intra, ProRes)", "Per-show project memory",
                      "Rollback for every rename run"};
    // The link shows only the site's domain but opens the full address.
    props.links = {{site_domain(view.resources.maker_site), view.resources.maker_site}};
    props.icon = web_view::element("img")
                     .attr("src", view.resources.icon_data_url)
                     .attr("width", "64px")
                     .attr("style", "border-radius: 12px;");
    props.licenses_open = {view.shell.licenses_open, [emit](bool open) { emit(ui_action::SetLicensesOpen{open}); }};
    props.open_link = [emit](const std::string& url) { emit(ui_action::OpenLink{url}); };
    return sorvel::AboutPageComponent(props, view.theme, view.resources.maker_site);
}

// Passes the update manager's state through unchanged and ties each of the window's three
// callbacks to one action. As above, each callback owns its copy of the emitter.
std::vector<Node> update_manager_window(const AppView& view) {
    const Emit& emit = view.emit;
    const sorvel::UpdateWindowActions actions{
        .on_check_now = [emit] { emit(ui_action::CheckForUpdates{}); },
        .on_install_update = [emit] { emit(ui_action::InstallUpdate{}); },
        .on_update_close = [emit] { emit(ui_action::CloseUpdateWindow{}); },
    };
    return sorvel::UpdateManagerWindow(view.update_manager, view.theme, actions);
}

}  // namespace ovik::ui
