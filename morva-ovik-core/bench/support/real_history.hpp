#pragma once

// A history as the program writes it after many in-place runs of a usual media folder: runs of
// 10,000 files, written a run at a time so that making it costs no more memory than one run. Shared
// by the history reading benchmark and the run benchmark of a folder whose history is nearly full.

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "rollback/history_json.hpp"
#include "rollback/records.hpp"

namespace ovik::bench {

inline void write_real_history(const std::filesystem::path& file, std::size_t entries) {
    std::ofstream out(file, std::ios::binary);
    out << "{\n  \"runs\": [";
    for (std::size_t first = 0; first < entries; first += 10000) {
        RollbackHistory one{{RollbackRecord{"2024-05-01T10:00:00Z", RunOperation::Move, {}}}};
        for (std::size_t i = first; i < std::min(entries, first + 10000); ++i) {
            const std::string n = std::to_string(i);
            one.runs[0].entries.push_back(
                RollbackEntry{"/media/editor/CARD_A/CONTENTS/CLIP/A001C" + n + "_240501_R1AB.V01.0A1B2C3D.mxf",
                              "/srv/avid/Avid MediaFiles/MXF/1/ShowName_240501_A_Hi_V01_" + n + ".mxf",
                              RollbackStatus::Done, std::nullopt});
        }
        // The run as it stands inside a whole history: between the history's opening and closing lines.
        const std::string text = *history_to_json(one);
        const std::string_view head = "{\n  \"runs\": [", tail = "\n  ]\n}";
        out << (first == 0 ? "" : ",") << std::string_view(text).substr(head.size(), text.size() - head.size() - tail.size());
    }
    out << "\n  ]\n}";
}

}  // namespace ovik::bench
