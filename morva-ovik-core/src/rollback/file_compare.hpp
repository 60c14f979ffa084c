#pragma once

// Whether two open files hold the same bytes.

#include <cstddef>
#include <memory>

namespace ovik {

// Compares files a piece at a time. One comparer serves a whole undo: its two buffers are made at
// the first comparison, without filling them, and kept for the next; making and zero-filling them
// for every file took over half the time of undoing many small copies.
class ContentComparer {
public:
    // Reads both regular files from their starts and compares them byte for byte; false as soon as
    // the sizes or any bytes differ, or when either cannot be read. The offsets of both descriptors
    // are not moved (positioned reads).
    bool same(int a, int b);

    static constexpr std::size_t piece = std::size_t{1} << 20;

private:
    std::unique_ptr<char[]> left_;
    std::unique_ptr<char[]> right_;
};

}  // namespace ovik
