// Loading, saving and resetting a project's settings row.

#include "memory/operations.hpp"
#include "memory/query.hpp"

namespace ovik {
namespace {

// The order here fixes the column numbers in read_row, counted from 0, and differs from the order
// in save_statement: audio_labels is 8 here and convention 10. A column added in the middle shifts
// every number after it.
constexpr std::string_view load_statement =
    "SELECT mode, pattern, prefix, res_marker, in_place, operation,\n"
    "                    slash_mode, slash_separator, audio_labels, use_audio_labels,\n"
    "                    convention, slash_remembered, audio_camera_keys\n"
    "             FROM projects WHERE project = ?1";

// One statement serves both new and existing projects. The primary key on project raises the
// conflict, and "excluded" then names the row that could not be inserted, so its values replace
// the stored ones. A new settings column must be added to the column list, the values and the
// update list, or an existing row would keep its old value.
constexpr std::string_view save_statement =
    "INSERT INTO projects (project, mode, pattern, prefix, res_marker,\n"
    "                                   in_place, operation, slash_mode, slash_separator,\n"
    "                                   convention, slash_remembered, audio_labels,\n"
    "                                   use_audio_labels, audio_camera_keys)\n"
    "             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)\n"
    "             ON CONFLICT(project) DO UPDATE SET\n"
    "                mode = excluded.mode,\n"
    "                pattern = excluded.pattern,\n"
    "                prefix = excluded.prefix,\n"
    "                res_marker = excluded.res_marker,\n"
    "                in_place = excluded.in_place,\n"
    "                operation = excluded.operation,\n"
    "                slash_mode = excluded.slash_mode,\n"
    "                slash_separator = excluded.slash_separator,\n"
    "                slash_remembered = excluded.slash_remembered,\n"
    "                convention = excluded.convention,\n"
    "                audio_labels = excluded.audio_labels,\n"
    "                use_audio_labels = excluded.use_audio_labels,\n"
    "                audio_camera_keys = excluded.audio_camera_keys";

// Reads the thirteen columns of a row; the first bad value fails the whole record.
CoreResult<ProjectSettings> read_row(const sqlite::Statement& row) {
    ProjectSettings s;
    // Shared by the readers below: the first error is kept here and turns every later read into a
    // no-op, so the calls can follow one another without a check after each.
    std::optional<CoreError> failure;
    const auto text = [&](int column, std::string& out) {
        if (failure) return;
        auto value = row.column_text(column);
        if (value) out = std::move(*value);
        else failure = std::move(value.error());
    };
    // The three choices are converted here, where they leave the row; unknown text is kept.
    const auto choice = [&]<class Enum>(int column, TextChoice<Enum>& out, auto from_text) {
        // On a failed read this stays empty, so the check below keeps an empty text from being
        // converted as if it had been stored.
        std::string value;
        text(column, value);
        if (!failure) out = from_text(value);
    };
    const auto flag = [&](int column, bool& out) {
        if (failure) return;
        auto value = row.column_bool(column);
        if (value) out = *value;
        else failure = std::move(value.error());
    };
    // None can mean a NULL column or a failed read; only failure tells them apart.
    const auto json = [&](int column) -> std::optional<std::string> {
        if (failure) return std::nullopt;
        auto value = row.column_optional_text(column);
        if (value) return std::move(*value);
        failure = std::move(value.error());
        return std::nullopt;
    };
    choice(0, s.mode, naming_mode_from_text);
    text(1, s.pattern);
    text(2, s.prefix);
    flag(3, s.res_marker);
    flag(4, s.in_place);
    choice(5, s.operation, run_operation_from_text);
    choice(6, s.slash_mode, slash_mode_from_text);
    text(7, s.slash_separator);
    const auto labels = json(8);
    flag(9, s.use_audio_labels);
    const auto convention = json(10);
    flag(11, s.slash_remembered);
    const auto camera_keys = json(12);
    // Must come before the JSON texts are used, as a failed read would otherwise pass for a NULL
    // column and load as an empty setting.
    if (failure) return std::unexpected(std::move(*failure));
    s.audio_labels = audio_labels_from_json(labels);
    // Text that does not decode gives no convention and does not fail the load, unlike a column
    // that cannot be read.
    s.convention = convention_from_column(convention);
    s.audio_camera_keys = camera_keys_from_json(camera_keys);
    return s;
}

}  // namespace

CoreResult<std::optional<ProjectSettings>> load_project_settings(MemoryConnection& db, std::string_view project) {
    auto statement = memory_query::prepare(db, load_statement, {project});
    if (!statement) return std::unexpected(std::move(statement.error()));
    auto row = statement->step();
    if (!row) return std::unexpected(std::move(row.error()));
    // The project is the table's primary key, so there is at most one row and a single step
    // settles it.
    if (!*row) return std::nullopt;
    auto settings = read_row(*statement);
    if (!settings) return std::unexpected(std::move(settings.error()));
    return std::optional<ProjectSettings>(std::move(*settings));
}

CoreResult<void> save_project_settings(MemoryConnection& db, std::string_view project,
                                       const ProjectSettings& s) {
    // Stays none when there is no convention, which stores NULL and is read back as none.
    std::optional<std::string> convention;
    if (s.convention) convention = s.convention->to_json();
    // Both maps are turned into JSON before any statement is prepared, so a Json error leaves the
    // stored row as it was.
    auto labels = audio_labels_to_json(s.audio_labels);
    if (!labels) return std::unexpected(std::move(labels.error()));
    auto camera_keys = camera_keys_to_json(s.audio_camera_keys);
    if (!camera_keys) return std::unexpected(std::move(camera_keys.error()));

    auto statement = sqlite::Statement::prepare(db, save_statement);
    if (!statement) return std::unexpected(std::move(statement.error()));
    sqlite::Statement& st = *statement;
    // Parameter 1 is the project and 2 to 14 are its thirteen settings, in the order of
    // save_statement's column list. The braces run the binds from first to last, and all of them
    // run even when one fails.
    const CoreResult<void> binds[] = {
        st.bind_text(1, project),
        st.bind_text(2, choice_text(s.mode)),
        st.bind_text(3, s.pattern),
        st.bind_text(4, s.prefix),
        st.bind_bool(5, s.res_marker),
        st.bind_bool(6, s.in_place),
        st.bind_text(7, choice_text(s.operation)),
        st.bind_text(8, choice_text(s.slash_mode)),
        st.bind_text(9, s.slash_separator),
        st.bind_optional_text(10, convention),
        st.bind_bool(11, s.slash_remembered),
        st.bind_text(12, *labels),
        st.bind_bool(13, s.use_audio_labels),
        st.bind_text(14, *camera_keys),
    };
    // The first failure is returned before the statement runs, because SQLite takes a parameter
    // left unbound as NULL and would store that where the column allows it.
    for (const CoreResult<void>& bound : binds) {
        if (!bound) return bound;
    }
    return st.run();
}

CoreResult<bool> reset_project_settings(MemoryConnection& db, std::string_view project) {
    // Saving creates a missing row, so without this check a reset of an unknown project would add
    // it to the list of projects.
    auto exists = memory_query::has_row(db, "SELECT 1 FROM projects WHERE project = ?1", {project});
    if (!exists) return std::unexpected(std::move(exists.error()));
    if (!*exists) return false;
    // The defaults go through the ordinary save, which overwrites every settings column; the
    // convention, none by default, becomes NULL.
    if (auto saved = save_project_settings(db, project, default_project_settings()); !saved) {
        return std::unexpected(std::move(saved.error()));
    }
    return true;
}

}  // namespace ovik
