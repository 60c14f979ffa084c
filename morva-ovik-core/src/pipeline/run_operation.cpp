/*
 * Converts between RunOperation and its word; reading is given all_run_operations, and a value
 * outside the enum is written as "copy".
 */
#include "pipeline/run_operation.hpp"

namespace ovik {

std::string_view choice_text(RunOperation operation) {
    switch (operation) {
        case RunOperation::Copy: return "copy";
        case RunOperation::Move: return "move";
    }
    return "copy";
}

TextChoice<RunOperation> run_operation_from_text(std::string_view text) {
    return choice_from_text(text, all_run_operations);
}

}  // namespace ovik
