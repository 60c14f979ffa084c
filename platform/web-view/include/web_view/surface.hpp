#pragma once

// Where a root's operations go: the page of a real web view, or the headless document.

#include <span>

#include "web_view/operations.hpp"

namespace web_view {

class Surface {
public:
    virtual ~Surface() = default;
    // Applies one render's operations, in order. Texts are valid UTF-8 (see view_text).
    virtual void apply(std::span<const Operation> operations) = 0;
};

}  // namespace web_view
