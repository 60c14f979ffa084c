#pragma once

// Readable test failure output for the core's enumerations and for folder identities.

#include <ostream>

#include "naming/resolution.hpp"
#include "posix/folder_walk.hpp"

namespace ovik {

inline void PrintTo(Resolution resolution, std::ostream* out) { *out << resolution_text(resolution); }

inline void PrintTo(const FolderIdentity& identity, std::ostream* out) {
    *out << "{device " << identity.device << ", inode " << identity.inode << ", birth ";
    if (identity.birth) *out << identity.birth->seconds << '.' << identity.birth->nanoseconds;
    else *out << "none";
    *out << ", generation ";
    if (identity.generation) *out << *identity.generation;
    else *out << "none";
    *out << '}';
}

}  // namespace ovik
