#pragma once

// A large job's analysis split over threads: planning ten thousand names and building their rows
// takes the UI thread longer than a frame and a keystroke allow (BM_AnalyzeGroupedReadyJob), while
// each package's names depend only on the package. The parts run at once and the call returns
// when all are done, so the caller sees the work as if it had done it itself: an exception thrown
// in a part is thrown again on the caller's thread, after every part has ended.

#include <cstddef>
#include <functional>
#include <vector>

namespace ovik {

// Splits [0, count) into consecutive ranges of about equal weight (weight(i) for item i), at most
// `parts` of them and none lighter than `least`: one range when the whole weighs less than twice
// `least`.
std::vector<std::size_t> split_points(std::size_t count, const std::function<std::size_t(std::size_t)>& weight,
                                      std::size_t parts, std::size_t least);

// Calls work(part, first, last) for each range [points[part], points[part + 1]), the first on the
// calling thread and the others each on a thread of its own (on the calling thread when no thread
// can be started).
void run_split(const std::vector<std::size_t>& points, const std::function<void(std::size_t, std::size_t, std::size_t)>& work);

}  // namespace ovik
