#pragma once

// Two users on one machine, for tests of folders shared with others: permission bits and the sticky
// bit bind only a process that is not root, so what one user may not do to another's file is tried
// in a child process that has become that user. Only root can become another user: the tests that
// need this skip elsewhere.
//
// fork() in a test: the child makes its calls and leaves with _exit, touching nothing of the test
// framework; what it found reaches the parent through its exit status and the files it writes.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace ovik::testing {

// Users that exist on no machine's list but serve as owners all the same.
inline constexpr uid_t user = 61001;
inline constexpr uid_t neighbour = 61002;

inline bool can_switch_users() { return ::geteuid() == 0; }

// Runs `body` as the user `uid` (and the group of the same number) in a child process; its result
// (0 to 125) is the child's exit status, or -1 when the child could not become that user.
inline int as_user(uid_t uid, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0) {
            ::_exit(126);
        }
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 126) return -1;
    return WEXITSTATUS(status);
}

}  // namespace ovik::testing
