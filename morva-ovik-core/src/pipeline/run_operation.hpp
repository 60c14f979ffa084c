#pragma once

// What a run does with each file: copy it to its new name, or move it there. Written as "copy" or
// "move" in the project memory, the rollback history and on the page.

#include <array>
#include <string_view>

#include "text/text_choice.hpp"

namespace ovik {

enum class RunOperation { Copy, Move };

inline constexpr std::array all_run_operations{RunOperation::Copy, RunOperation::Move};

// "copy" or "move".
std::string_view choice_text(RunOperation operation);

TextChoice<RunOperation> run_operation_from_text(std::string_view text);

}  // namespace ovik
