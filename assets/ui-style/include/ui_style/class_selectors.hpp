#pragma once

// Which classes a stylesheet styles. Checks compare it with the classes the components render, so
// a class that is rendered but never styled (or styled but never rendered) shows up.

#include <string>
#include <string_view>
#include <vector>

namespace ui_style {

// The class names that the stylesheet's selectors name (".job-card.selected" names "job-card" and
// "selected"), sorted, each once. Comments, declarations, quoted strings, attribute selectors and
// the bodies of at-rules that hold declarations or keyframes (@font-face, @keyframes) are skipped;
// rules nested in a grouping at-rule (@media, @supports, @container, @layer) are read. Text that is
// not valid CSS gives whatever classes the readable part names; it never fails.
std::vector<std::string> class_selectors(std::string_view css);

}  // namespace ui_style
