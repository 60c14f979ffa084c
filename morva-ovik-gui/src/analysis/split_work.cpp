/*
 * Cuts a row of weighted items into consecutive parts and runs a function on each, the first on
 * the calling thread and the others on threads of their own. The borders from split_points are
 * what run_split takes: part p covers points[p] up to, but not including, points[p + 1].
 */
#include "analysis/split_work.hpp"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace ovik {

std::vector<std::size_t> split_points(std::size_t count, const std::function<std::size_t(std::size_t)>& weight,
                                      std::size_t parts, std::size_t least) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += weight(i);
    if (least == 0) least = 1;
    // A total of 2500 with least 1000 gives at most 2 parts, however many are asked for; a total
    // of 0 still gives one.
    parts = std::max<std::size_t>(1, std::min(parts, total / least));
    std::vector<std::size_t> points{0};
    const std::size_t share = (total + parts - 1) / parts;
    std::size_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += weight(i);
        // Weights 3, 1, 1, 1 in two parts make a share of 3 and the points 0, 1, 4.
        if (sum >= share * points.size() && points.size() < parts && i + 1 < count) points.push_back(i + 1);
    }
    points.push_back(count);
    return points;
}

void run_split(const std::vector<std::size_t>& points, const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
    if (points.size() < 2) return;
    const std::size_t parts = points.size() - 1;
    std::vector<std::exception_ptr> failures(parts);
    auto run = [&](std::size_t part) {
        try {
            work(part, points[part], points[part + 1]);
        } catch (...) {
            // An exception leaving a thread would end the program, so each part keeps its own
            // until all are joined.
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<std::size_t> here{0};
    for (std::size_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(run, part);
        } catch (const std::system_error&) {
            // A thread that cannot be started costs speed only: its part runs on the calling
            // thread.
            here.push_back(part);
        }
    }
    for (std::size_t part : here) run(part);
    for (auto& thread : threads) thread.join();
    // The failure of the lowest part is the one thrown, whichever happened first.
    for (const auto& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

}  // namespace ovik
