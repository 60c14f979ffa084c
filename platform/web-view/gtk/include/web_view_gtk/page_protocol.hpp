#pragma once

// What crosses between C++ and the page script, as data: the operations as one JSON text (an
// argument of the script call, never script source) and the page's event messages.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "web_view/operations.hpp"

namespace web_view_gtk {

// The operations as a JSON array of arrays ("c", "r", "m", "a", "x", "t", "p", "l"), the form the
// page script reads. Invalid UTF-8 becomes U+FFFD, so encoding never fails.
std::string encode_operations(std::span<const web_view::Operation> operations);

struct PageEvent {
    web_view::NodeId target = 0;
    web_view::UiEvent event;
};

// A message of the page script: {"id": n, "type": "click", "value": "...", "key": "..."}, or for
// a scroll {"id": n, "type": "scroll", "top": px, "height": px} with both at least 0. None for
// anything else. It never carries paths: those come from the native drag data only.
std::optional<PageEvent> decode_event_message(std::string_view json);

// The HTML of the page: an empty mount element (id "main") under a Content-Security-Policy that
// allows no script of the page's own, no connection and nothing loaded from outside; styles,
// images and fonts only inline or as data URLs.
std::string page_html();

}  // namespace web_view_gtk
