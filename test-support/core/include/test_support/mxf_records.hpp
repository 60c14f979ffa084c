#pragma once

// Hand-built MxfFile records for tests that need no real file: each fact a field with a plain
// default, so a test names only the facts it is about.

#include <filesystem>
#include <optional>
#include <string>
#include <algorithm>
#include <vector>

#include "mxf/records.hpp"
#include "pipeline/perform_run.hpp"
#include "pipeline/path_text.hpp"
#include "pipeline/rename_op.hpp"

namespace ovik::testing {

struct FileFacts {
    std::string path = "media/clip.V01.mxf";
    std::string package = "Package";
    TrackKind kind = TrackKind::Video;
    unsigned number = 1;
    std::optional<std::string> codec;
    std::optional<std::uint64_t> bitrate;
    std::vector<std::string> references;
    std::optional<std::string> essence;
    std::optional<std::string> last_modified;
    std::optional<std::string> start_timecode;
    std::optional<std::string> media_id;
};

inline MxfFile make_file(FileFacts facts) {
    MxfFile file;
    file.path = facts.path;
    file.file_name = file.path.filename().string();
    file.track.kind = facts.kind;
    file.track.number = static_cast<std::uint8_t>(facts.number);
    file.track.media_id = std::move(facts.media_id);
    file.metadata.package_name = std::move(facts.package);
    file.metadata.codec = std::move(facts.codec);
    file.metadata.bitrate = facts.bitrate;
    file.metadata.referenced_package_ids = std::move(facts.references);
    file.metadata.essence_package_id = std::move(facts.essence);
    file.metadata.last_modified = std::move(facts.last_modified);
    file.metadata.start_timecode = std::move(facts.start_timecode);
    return file;
}

// An MxfFile that only carries a path, enough for the run operations.
inline MxfFile file_at(const std::filesystem::path& path) {
    MxfFile file;
    file.path = path;
    file.file_name = path.filename().string();
    return file;
}

// Renames the file at `source` to `target`.
inline RenameOp rename_op(const std::filesystem::path& source, const std::filesystem::path& target) {
    return RenameOp{file_at(source), target};
}

// A history entry whose file went from `from` to `to`, as a run marks it.
inline RollbackEntry done(const std::filesystem::path& from, const std::filesystem::path& to) {
    return RollbackEntry{from, to, RollbackStatus::Done, std::nullopt};
}

// The folders of a run as a job hands them over: the run folder and every folder the plan's files
// come from, each with the identity it has now (a job keeps the one its folders had when added).
inline RunFolders run_folders(const NamedFolder& run_folder, const std::vector<RenameOp>& plan) {
    RunFolders folders{run_folder, {}};
    for (const RenameOp& op : plan) {
        const std::filesystem::path folder = folder_of(op.file.path);
        const bool known = std::any_of(folders.sources.begin(), folders.sources.end(),
                                       [&](const NamedFolder& f) { return same_path(f.path, folder); });
        if (!known) folders.sources.emplace_back(folder, identity_of(folder));
    }
    return folders;
}

// A run of the plan as the process job performs it, with the folders run_folders gives.
inline CoreResult<PerformedRun> perform_run_in(const NamedFolder& run_folder, const std::vector<RenameOp>& plan,
                                               const TextChoice<RunOperation>& operation,
                                               const RunProgress& progress = {},
                                               const CheckpointPolicy& checkpoints = {}) {
    return perform_run(run_folders(run_folder, plan), plan, operation, progress, checkpoints);
}

}  // namespace ovik::testing
