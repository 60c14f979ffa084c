#pragma once

// Whether a move into the destination would leave the file system of the job's files. A move
// renames each file where it lies, so into a folder on another disk or partition every file of the
// run fails; the Analysis column says so before Process. It is a warning, not a conflict: the run
// stays the user's to start, and says the same for each file if they do.
//
// Looking at the disk is kept off the keystroke path: the check looks at each distinct folder of
// the job's files (a job has few, however many files it holds) and at the destination, and the
// Analysis column's memo makes it again only when the operation, the destination or the files change
// (AnalysisMemo), never for an edit of the names.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "state/job_records.hpp"
#include "state/working_settings.hpp"

namespace ovik {

// The device (st_dev) a folder lies on; none when it cannot be told.
using DeviceLookup = std::function<std::optional<dev_t>(const std::filesystem::path& folder)>;

// The device of the folder, or, when it does not exist, of its nearest ancestor that does: that is
// where a folder made there would lie. None when nothing on the way can be looked at.
std::optional<dev_t> device_of_nearest_folder(const std::filesystem::path& folder);

// For a move that is not in place, into a destination on another device than a folder of the scan's
// files: the warning, naming the destination and that folder and saying to choose Copy. None for any
// other settings, and none where a device cannot be told (the run then says what it finds).
std::optional<std::string> move_devices_warning(const ScanOutput& scan, const WorkingSettings& settings,
                                                const DeviceLookup& device_of = device_of_nearest_folder);

}  // namespace ovik
