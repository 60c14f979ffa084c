#pragma once

// The hidden name under which an undo holds a copy for the moment between checking it and deleting
// it (undo.hpp): ".ovik-undo-", six random letters or digits, "-" and the name the copy had, so
// that whoever finds it after a kill knows what it was. A name too long for that gets the short form
// ".ovik-undo-" + six letters or digits + ".mxf", which says nothing of the name. The scan passes
// over both forms: they are never media to rename.

#include <optional>
#include <string>
#include <string_view>

namespace ovik {

// A fresh hidden name for the file named `name`.
std::string set_aside_name(std::string_view name);

// True only for names of exactly one of the two forms.
bool is_set_aside_name(std::string_view name);

// The name a set-aside file had, when its hidden name carries it.
std::optional<std::string> name_before_set_aside(std::string_view aside);

}  // namespace ovik
