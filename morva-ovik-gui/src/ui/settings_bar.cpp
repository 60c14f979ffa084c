/*
 * Builds the row of settings controls as a node tree from the WorkingSettings it is given, which
 * it only reads. A control shows one setting's present value, and its handler emits a ColumnAction
 * that pairs a tag for the setting with the value from the event. Nothing is kept here between
 * calls, so the tree follows the settings passed in. The naming mode, the slash mode and the
 * in-place flag decide which of the further controls are built at all.
 */
#include <string>
#include <string_view>
#include <utility>

#include "pipeline/path_text.hpp"
#include "ui/columns.hpp"
#include "ui/icon.hpp"

namespace ovik::ui {
namespace {

using column_action::FlagSetting;
using column_action::TextSetting;
using web_view::element;
using web_view::EventType;
using web_view::Node;
using web_view::UiEvent;

using Option = std::pair<std::string_view, const char*>;  // value, shown text

// Used twice below, as the label's `for` and as the input's `id`. The two must stay equal, and the
// id unique in the page, or the label points at no field or at a wrong one.
constexpr const char* pattern_field_id = "pattern-field";

// The handler runs after the bar has been built, so it holds its own copies of `emit` and the
// setting rather than references. The event's value goes out unchanged, empty text included.
web_view::Handler stores_text(const Emit& emit, TextSetting setting) {
    return [emit, setting](const UiEvent& e) { emit(ColumnAction{column_action::SetText{setting, e.value}}); };
}

// The page holds each choice as its text; a value that names no option selects none.
Node select(std::string_view value, std::initializer_list<Option> options, web_view::Handler on_change) {
    Node node = element("select");
    for (const auto& [option_value, shown] : options) {
        node.add(element("option").attr("value", std::string(option_value)).add_text(shown));
    }
    // The choice is set through the select's value, not by marking an option, so it must match an
    // option's value letter for letter. The callers take both from choice_text, which keeps them
    // alike.
    return std::move(node).with_value(std::string(value)).on(EventType::Change, std::move(on_change));
}

// Input fires at each edit, where the select and the checkbox use Change. Typing "ab" into an
// empty field therefore emits "a" and then "ab".
Node text_input(const std::string& value, web_view::Handler on_input) {
    return element("input").attr("type", "text").with_value(value).on(EventType::Input, std::move(on_input));
}

// A captioned control: the caption first, as the bar shows it.
Node captioned(const char* caption, Node control) { return element("label").add_text(caption).add(std::move(control)); }

// A checkbox followed by its caption; ticked exactly when the change event's value is "true".
Node checkbox(bool checked, const char* caption, const Emit& emit, FlagSetting setting) {
    // The input sits inside its label, so a click on the caption ticks the box too and no id is
    // needed.
    return element("label")
        .add(element("input")
                 .attr("type", "checkbox")
                 .with_checked(checked)
                 .on(EventType::Change,
                     [emit, setting](const UiEvent& e) {
                         emit(ColumnAction{column_action::SetFlag{setting, e.value == "true"}});
                     }))
        .add_text(caption);
}

}  // namespace

// The order of the add calls is the order on the page. Both references are needed only during the
// call, since the handlers copy what they use.
Node settings_bar(const WorkingSettings& settings, const Emit& emit) {
    Node bar = element("div").cls("settings-bar");
    bar.add(captioned("Naming", select(choice_text(settings.mode),
                                       {{choice_text(NamingMode::PackageName), "Package name"},
                                        {choice_text(NamingMode::Variables), "Variables"}},
                                       stores_text(emit, TextSetting::NamingMode))));
    // Variables mode gets the pattern and prefix fields, package-name mode the slash controls. The
    // marker, audio-label and in-place checkboxes are built in both.
    const bool variables = settings.mode == NamingMode::Variables;
    if (variables) {
        // The caption names the field: without `for`, a click on it would go to the label's first
        // control, the help button. The field's name is the caption alone, not the label's whole
        // text with the button and the field's own value in it.
        bar.add(element("label")
                    .attr("for", pattern_field_id)
                    .add_text("Pattern")
                    .add(element("button")
                             .cls("header-btn")
                             .cls("icon-btn")
                             .attr("title", "Variables help")
                             .on(EventType::Click, emits(emit, column_action::OpenVariablesHelp{}))
                             .add(icon("help", 18)))
                    .add(text_input(settings.pattern, stores_text(emit, TextSetting::Pattern))
                             .attr("id", pattern_field_id)
                             .attr("aria-label", "Pattern")));
        // Here the input is the label's only control, so a click on the caption reaches it without
        // the `for` and `id` pair that Pattern needs.
        bar.add(captioned("Prefix", text_input(settings.prefix, stores_text(emit, TextSetting::Prefix))));
    }
    bar.add(checkbox(settings.res_marker, "_Hi/_Lo marker", emit, FlagSetting::ResMarker));
    if (!variables) {
        bar.add(captioned("'/' in name",
                          select(choice_text(settings.slash_mode),
                                 {{choice_text(SlashMode::Combine), "Combine sides"},
                                  {choice_text(SlashMode::Left), "Take left"},
                                  {choice_text(SlashMode::Right), "Take right"}},
                                 stores_text(emit, TextSetting::SlashMode))));
        // A separator has a use only where both sides of the name are kept, so taking the left or
        // the right side leaves this field out.
        if (settings.slash_mode == SlashMode::Combine) {
            bar.add(captioned("Separator", text_input(settings.slash_separator, stores_text(emit, TextSetting::SlashSeparator))
                                               .attr("style", "width: 4em;")));
        }
    }
    bar.add(checkbox(settings.use_audio_labels, "Use learned audio labels", emit, FlagSetting::UseAudioLabels));
    bar.add(checkbox(settings.in_place, "Rename in place", emit, FlagSetting::InPlace));
    // Renaming in place needs neither an operation nor a destination, so with the flag set the bar
    // ends at the checkbox above.
    if (!settings.in_place) {
        bar.add(captioned("Operation", select(choice_text(settings.operation),
                                              {{choice_text(RunOperation::Copy), "Copy"},
                                               {choice_text(RunOperation::Move), "Move"}},
                                              stores_text(emit, TextSetting::Operation))));
        // One button both picks and shows the destination: its text is a prompt while none is set,
        // and the chosen path afterwards.
        bar.add(element("button")
                    .cls("btn")
                    .cls("danger")
                    .on(EventType::Click, emits(emit, column_action::ChooseDestination{}))
                    .add_text(settings.destination ? "Dest: " + display_path(*settings.destination)
                                                   : std::string("Choose destination\u2026")));
    }
    return bar;
}

}  // namespace ovik::ui
