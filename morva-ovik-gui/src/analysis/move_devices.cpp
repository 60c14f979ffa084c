#include "analysis/move_devices.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <unordered_set>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"

namespace ovik {

std::optional<dev_t> device_of_nearest_folder(const std::filesystem::path& folder) {
    std::filesystem::path at = folder;
    for (;;) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0) return info.st_dev;
        // Only a missing name sends the look upwards: a folder that exists and cannot be looked at
        // tells nothing about where it lies.
        if (errno != ENOENT) return std::nullopt;
        std::filesystem::path parent = at.parent_path();
        if (parent.empty() || parent == at) return std::nullopt;
        at = std::move(parent);
    }
}

std::optional<std::string> move_devices_warning(const ScanOutput& scan, const WorkingSettings& settings,
                                                const DeviceLookup& device_of) {
    if (!settings.operation || *settings.operation != RunOperation::Move || settings.in_place ||
        !settings.destination || scan.files.empty()) {
        return std::nullopt;
    }
    const auto destination_device = device_of(*settings.destination);
    if (!destination_device) return std::nullopt;
    // A folder's files mostly come one after the other: the last folder spares most lookups in the set.
    std::unordered_set<std::filesystem::path, SamePathHash, SamePathEqual> seen;
    const std::filesystem::path* last = nullptr;
    for (const MxfFile& file : scan.files) {
        std::filesystem::path folder = folder_of(file.path);
        if (last != nullptr && same_path(*last, folder)) continue;
        const auto [place, added] = seen.insert(std::move(folder));
        last = &*place;
        if (!added) continue;
        const auto device = device_of(*place);
        if (!device || *device == *destination_device) continue;
        return fmt::format("{} is on another disk or partition than {}: a move stays on one file system (disk or "
                           "partition), so every file would fail. Choose Copy to put the media on another disk.",
                           display_path(*settings.destination), display_path(*place));
    }
    return std::nullopt;
}

}  // namespace ovik
