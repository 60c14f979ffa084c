#include "pipeline/find_mxf_files.hpp"

#include <algorithm>
#include <string>

#include "dir_walker/walker.hpp"
#include "rollback/set_aside_names.hpp"
#include "text/ascii_case.hpp"

namespace ovik {

bool has_mxf_extension(const std::filesystem::path& name) {
    const std::string text = name.filename().native();
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot == 0 || text.size() - dot != 4) return false;
    return equal_ignoring_ascii_case(std::string_view(text).substr(dot + 1), "mxf");
}

CoreResult<std::vector<std::filesystem::path>> find_mxf_files(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    dir_walker::walk(
        folder,
        [&](const dir_walker::Entry& entry) {
            // A copy that an undo set aside to delete is no media of the folder's, whatever it holds.
            if (entry.is_regular_file && has_mxf_extension(entry.path) &&
                !is_set_aside_name(entry.path.filename().native())) {
                found.push_back(entry.path);
            }
        },
        [](const dir_walker::WalkError&) {});
    // path's ordering compares element by element, each by its bytes: "a" sorts before "a-b".
    std::stable_sort(found.begin(), found.end());
    return found;
}

}  // namespace ovik
