#pragma once

// Races for tests: a child process that changes the file system in a loop while the test's own
// operation runs, and a picture of a folder's files to compare before and after.
//
// fork() in a test: the child only makes system calls and leaves by being killed, touching nothing
// of the test framework; the tests that use it start no threads of their own.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>  // renameat2
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "test_support/files.hpp"

namespace ovik::testing {

// Runs `swap` in a loop in a child process until the returned guard kills it. The child has begun
// swapping when this returns.
class SwappingChild {
public:
    explicit SwappingChild(const std::function<void()>& swap) {
        int ready[2];
        if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
        child_ = ::fork();
        if (child_ < 0) throw std::runtime_error("fork failed");
        if (child_ == 0) {
            ::close(ready[0]);
            swap();
            if (::write(ready[1], "y", 1) != 1) ::_exit(1);
            // Bounded, should the test die before it kills the child.
            for (long i = 0; i < 100'000'000; ++i) swap();
            ::_exit(0);
        }
        ::close(ready[1]);
        char started = 0;
        const bool ok = ::read(ready[0], &started, 1) == 1;
        ::close(ready[0]);
        if (!ok) throw std::runtime_error("the swapping child did not start");
    }
    ~SwappingChild() {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    SwappingChild(const SwappingChild&) = delete;
    SwappingChild& operator=(const SwappingChild&) = delete;

private:
    pid_t child_ = -1;
};

// Every file below the folder with its content, links not followed (a link reads "link").
inline std::map<std::string, std::string> contents(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> seen;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_symlink()) {
            seen[fs::relative(it->path(), folder).string()] = "link";
        } else if (it->is_regular_file()) {
            seen[fs::relative(it->path(), folder).string()] = read_file(it->path());
        }
    }
    return seen;
}

// Exchanges the two names, whatever they are, once: the folder and a link beside it trade places.
inline void exchange(const std::string& a, const std::string& b) {
    ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}

}  // namespace ovik::testing
