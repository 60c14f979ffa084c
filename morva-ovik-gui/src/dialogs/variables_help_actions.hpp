#pragma once

// The variables help: a copy of the naming pattern edited in the dialog and written back on "OK".

#include <string>

#include "actions/controller.hpp"
#include "state/app_state.hpp"

namespace ovik {

void open_variables_help(AppStore& store);
void set_variables_pattern(AppStore& store, std::string text);
// Appends the placeholder (braces included) to the end of the help's text.
void insert_placeholder(AppStore& store, const std::string& placeholder);
// "OK": the text becomes the working pattern, unchecked, and the project is stored.
void apply_variables_pattern(Controller& controller);
void close_variables_help(AppStore& store);

}  // namespace ovik
