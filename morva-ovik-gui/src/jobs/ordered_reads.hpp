#pragma once

// Reading a scan's files on several threads while its results still come out one at a time, in
// the order of the paths: a scan reports "Analyzing {}/{}" and lists its files exactly as a reading
// on one thread would, only sooner. Workers run at most a bounded number of files ahead of the
// caller, so a slow caller holds few results. An exception thrown while reading a file is thrown
// again on the caller's thread when that file's turn comes, as if the caller had read it; the
// workers are stopped and joined before read_in_order returns or throws.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

#include "mxf/records.hpp"

namespace ovik {

using ReadFile = std::function<CoreResult<MxfFile>(const std::filesystem::path&)>;
using TakeFile = std::function<void(std::size_t index, CoreResult<MxfFile> result)>;

// The threads a scan reads with: the machine's cores, at most 8, at least 1.
std::size_t reading_threads();

// Calls read(paths[i]) for every path on up to `threads` worker threads, and take(i, result) on the
// calling thread for i = 0, 1, 2, ... in order. With one thread, or one path, everything runs on
// the calling thread. A worker that cannot be started leaves its share to the others.
void read_in_order(const std::vector<std::filesystem::path>& paths, std::size_t threads, const ReadFile& read,
                   const TakeFile& take);

}  // namespace ovik
