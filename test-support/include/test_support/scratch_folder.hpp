#pragma once

// A fresh temporary folder for one test, removed with everything in it afterwards.

#include <filesystem>
#include <string>
#include <string_view>

namespace ovik::testing {

// A new empty folder named `prefix` and six random characters, under the system's temporary folder
// or under `parent` when given, that the caller removes: for a benchmark that removes it outside
// its timed part. Throws when no folder can be made there.
std::filesystem::path make_scratch_folder(std::string_view prefix = "ovik-test",
                                          const std::filesystem::path& parent = {});

class ScratchFolder {
public:
    // Under the system's temporary folder, or under `parent` when given. Throws when no folder can
    // be made there: the test then fails with the reason, before it looks at any path.
    explicit ScratchFolder(const std::filesystem::path& parent = {});
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace ovik::testing
