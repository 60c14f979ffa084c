#pragma once

// A fresh temporary folder for one test, removed with everything in it afterwards; and small helpers
// for the files the run tests put there.

#include <filesystem>
#include <string>

#include "mxf/mod.hpp"

namespace ovik::testing {

class ScratchFolder {
public:
    // Under the system's temporary folder, or under `parent` when given.
    explicit ScratchFolder(const std::filesystem::path& parent = {});
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const std::string& content);
// The whole file, or "<missing>" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
bool exists_no_follow(const std::filesystem::path& path);

// An MxfFile that only carries a path, enough for the run operations.
MxfFile file_at(const std::filesystem::path& path);

}  // namespace ovik::testing
