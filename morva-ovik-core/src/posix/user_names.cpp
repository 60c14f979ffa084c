/*
 * Looks a uid up in the system's user database with the reentrant getpwuid_r and a buffer of its
 * own; a failed lookup and an unknown uid both end in the "user 1000" form.
 */
#include "posix/user_names.hpp"

#include <pwd.h>

#include <vector>

#include <fmt/format.h>

#include "text/utf8.hpp"

namespace ovik {

std::optional<std::string> known_user_name(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        return lossy_utf8(found->pw_name);
    }
    return std::nullopt;
}

std::string user_name(uid_t uid) { return known_user_name(uid).value_or(fmt::format("user {}", uid)); }

}  // namespace ovik
