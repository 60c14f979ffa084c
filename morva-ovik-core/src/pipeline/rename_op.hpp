#pragma once

#include <filesystem>

#include "mxf/records.hpp"

namespace ovik {

// One planned copy or move: the scanned file (its path is the source) and where it goes.
struct RenameOp {
    MxfFile file;
    std::filesystem::path target;  // a folder joined with the file's new name

    bool operator==(const RenameOp&) const = default;
};

}  // namespace ovik
