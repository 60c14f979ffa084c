#pragma once

// Users named in messages: the owner of a file in a shared folder that the program will not touch or
// follow, so that the user knows whom to ask.

#include <sys/types.h>

#include <optional>
#include <string>

namespace ovik {

// The name the system knows for the user `uid` (as valid text); nothing when it knows none.
std::optional<std::string> known_user_name(uid_t uid);

// The name of the user `uid`, or "user {uid}" when the system knows none.
std::string user_name(uid_t uid);

}  // namespace ovik
