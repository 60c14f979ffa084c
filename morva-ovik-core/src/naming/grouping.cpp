/*
 * Turns a flat list of scanned files into sorted package groups. group_files works in passes over
 * the same indexes: it classifies each file, registers the classified videos by package name, lets
 * unknown files borrow a class from that register, and then moves the files into groups. The order
 * of the passes matters, because the register must be complete before anyone borrows and its keys
 * view strings that the last pass moves away.
 */
#include "naming/grouping.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ovik {
namespace {

// A folder as a comparable text: "/" and "\" alike, doubled separators and "." components dropped,
// a leading separator kept. Letter case counts.
std::string folder_key(const std::filesystem::path& folder) {
    const std::string& text = folder.native();
    std::string key;
    if (!text.empty() && (text.front() == '/' || text.front() == '\\')) key += '/';
    std::size_t start = 0;
    bool first = true;
    // The bound includes the size so that the last component is handled too. For example,
    // /media//A/./B/ becomes /media/A/B; a .. component is kept as text.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos) end = text.size();
        const std::string_view part = std::string_view(text).substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!first) key += '/';
            key += part;
            first = false;
        }
        start = end + 1;
    }
    return key;
}

// A video's folder key and the class it got from its own data, as offered to unknown files of its
// package.
struct ClassifiedVideo {
    std::string folder;
    Resolution resolution;
};

}  // namespace

namespace {

// Takes the parent from the caller, so group_files can use one parent path for both the class and
// the folder key.
Resolution classify_in_folder(const MxfFile& file, const std::filesystem::path& parent, std::uint64_t threshold_mbps) {
    std::optional<std::string_view> codec;
    if (file.metadata.codec) codec = *file.metadata.codec;
    return classify_resolution(parent.empty() ? std::filesystem::path(".") : parent, codec, file.metadata.bitrate,
                               threshold_mbps);
}

}  // namespace

Resolution classify_file_resolution(const MxfFile& file, std::uint64_t threshold_mbps) {
    return classify_in_folder(file, file.path.parent_path(), threshold_mbps);
}

std::vector<PackageGroup> group_files(std::vector<MxfFile> files, std::uint64_t threshold_mbps) {
    std::vector<Resolution> classes;
    std::vector<std::string> folders;
    classes.reserve(files.size());
    folders.reserve(files.size());
    for (const MxfFile& file : files) {
        const std::filesystem::path parent = file.path.parent_path();
        classes.push_back(classify_in_folder(file, parent, threshold_mbps));
        folders.push_back(folder_key(parent));
    }

    std::unordered_map<std::string_view, std::vector<ClassifiedVideo>> register_;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].track.kind != TrackKind::Video || classes[i] == Resolution::UnknownRes) continue;
        // Only classes found from a file's own data enter here, so a borrowed class is not lent on
        // to others.
        register_[files[i].metadata.package_name].push_back({folders[i], classes[i]});
    }

    if (!register_.empty()) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (classes[i] != Resolution::UnknownRes) continue;
            const auto found = register_.find(files[i].metadata.package_name);
            if (found == register_.end()) continue;
            const std::vector<ClassifiedVideo>& videos = found->second;
            const auto same_folder = std::find_if(videos.begin(), videos.end(),
                                                  [&](const ClassifiedVideo& video) { return video.folder == folders[i]; });
            // The first video is the one given earliest in files, so the input order decides when
            // no folder matches.
            classes[i] = same_folder != videos.end() ? same_folder->resolution : videos.front().resolution;
        }
    }
    register_.clear();  // its keys point into the files, which move next

    std::vector<PackageGroup> groups;
    std::unordered_map<std::string, std::array<std::size_t, 3>> index;  // name -> group per class, 0 = none
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto [slot, inserted] = index.try_emplace(files[i].metadata.package_name, std::array<std::size_t, 3>{});
        // The enum value is the array index (HiRes 0, LoRes 1, UnknownRes 2), so a further class
        // needs a larger array.
        std::size_t& group = slot->second[static_cast<std::size_t>(classes[i])];
        if (group == 0) {
            groups.push_back({files[i].metadata.package_name, {}, classes[i]});
            // Stores the position plus one, since 0 means none: the first group is 1 and is read
            // back as groups[0]. An index also stays valid when groups reallocates, unlike a
            // pointer.
            group = groups.size();
        }
        // The move comes last because the lines above still read the file's package_name.
        groups[group - 1].files.push_back(std::move(files[i]));
    }

    std::stable_sort(groups.begin(), groups.end(), [](const PackageGroup& a, const PackageGroup& b) {
        return package_order(a.name, a.resolution, b.name, b.resolution);
    });
    return groups;
}

}  // namespace ovik
