#pragma once

// The page script (page/view.js), embedded by the build.

namespace web_view_gtk {
extern const char* const page_script;
}
