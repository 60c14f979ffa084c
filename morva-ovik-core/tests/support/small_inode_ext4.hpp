#pragma once

// A small file system of the ext family made with 128-byte inodes, mounted for one test: such inodes
// have no room for a birth time, so it stands for every file system where statx gives none (ext2,
// ext3, old ext4) and a folder removed and made anew comes back on the same inode. ext4 made so keeps
// metadata_csum, under which the kernel refuses to set an inode's generation; without it (and on
// ext2, ext3) the inode's owner may set it (FS_IOC_SETVERSION). Made on a sparse file with mkfs and
// mounted through a loop device, which needs root: elsewhere, or when a tool fails, it says why it is
// not available and the test skips with that reason.
//
// The tools run as child processes with their arguments as they are (no shell); what the last one
// printed is kept in a log in the scratch folder, which a failure quotes.

#include <fcntl.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/scratch_folder.hpp"

extern char** environ;

namespace ovik::testing {

// Which file system: what mkfs is asked for.
enum class SmallInodeFs {
    Ext4,                      // metadata_csum, as mkfs.ext4 makes it: generations cannot be set
    Ext4WithoutChecksums,      // -O ^metadata_csum: the inode's owner may set its generation
    Ext2,                      // as ext3: the inode's owner may set its generation
};

class SmallInodeExt4 {
public:
    explicit SmallInodeExt4(SmallInodeFs kind = SmallInodeFs::Ext4) : kind_(kind) {
        if (::geteuid() != 0) {
            unavailable_ = "mounting a file system needs root";
            return;
        }
        std::filesystem::create_directory(mounted_);
        if (!make_sparse_file(image_, 16 << 20)) {
            unavailable_ = "no room for the file system's image under " + scratch_.path().string();
            return;
        }
        // -I 128: inodes too small for a birth time.
        std::vector<std::string> mkfs{kind == SmallInodeFs::Ext2 ? "mkfs.ext2" : "mkfs.ext4", "-q", "-I", "128"};
        if (kind == SmallInodeFs::Ext4WithoutChecksums) mkfs.insert(mkfs.end(), {"-O", "^metadata_csum"});
        mkfs.push_back(image_.string());
        if (!run(mkfs)) {
            unavailable_ = mkfs.front() + " failed: " + log_text();
            return;
        }
        if (!run({"mount", "-o", "loop", image_.string(), mounted_.string()})) {
            unavailable_ = "mount -o loop failed: " + log_text();
            return;
        }
        is_mounted_ = true;
    }

    // Unmounted before the scratch folder goes: a mount left behind would hold a loop device and
    // keep the image, so one that stays busy is detached lazily, and one that cannot be detached at
    // all fails the test that made it.
    ~SmallInodeExt4() {
        if (!is_mounted_) return;
        if (run({"umount", mounted_.string()}) || run({"umount", "-l", mounted_.string()})) return;
        ADD_FAILURE() << "the test file system stays mounted at " << mounted_ << ": " << log_text();
    }

    SmallInodeExt4(const SmallInodeExt4&) = delete;
    SmallInodeExt4& operator=(const SmallInodeExt4&) = delete;

    // Why the file system could not be made, or nothing when it is mounted.
    const std::optional<std::string>& unavailable() const { return unavailable_; }
    // Its root folder, where the test makes what it needs.
    const std::filesystem::path& root() const { return mounted_; }
    // Whether the owner of an inode may set its generation here.
    bool generation_settable() const { return kind_ != SmallInodeFs::Ext4; }
    const char* name() const {
        switch (kind_) {
            case SmallInodeFs::Ext4: return "ext4 of 128-byte inodes";
            case SmallInodeFs::Ext4WithoutChecksums: return "ext4 of 128-byte inodes without metadata_csum";
            case SmallInodeFs::Ext2: return "ext2 of 128-byte inodes";
        }
        return "?";
    }

    // Sets the generation of the folder's inode, as its owner may (chattr -v): the errno value when
    // the file system refuses (ENOTTY under metadata_csum), 0 when it did.
    static int set_generation(const std::filesystem::path& folder, std::uint32_t generation) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return errno;
        int value = static_cast<int>(generation);
        const int error = ::ioctl(fd, FS_IOC_SETVERSION, &value) == 0 ? 0 : errno;
        ::close(fd);
        return error;
    }

private:
    static bool make_sparse_file(const std::filesystem::path& path, off_t size) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const bool sized = ::ftruncate(fd, size) == 0;
        return ::close(fd) == 0 && sized;
    }

    // Runs the tool (looked up on PATH, then where Debian keeps system tools, which a test's PATH may
    // lack) to its end: true when it ended with status 0. Its output replaces the log's.
    bool run(const std::vector<std::string>& arguments) const {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        if (::posix_spawn_file_actions_init(&actions) != 0) return false;
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t child = -1;
        int spawned = ENOENT;
        for (const std::string prefix : {"", "/usr/sbin/", "/sbin/"}) {
            const std::string program = prefix + arguments.front();
            spawned = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
            if (spawned != ENOENT) break;
        }
        ::posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            std::ofstream(log_) << arguments.front() << " could not be started\n";
            return false;
        }
        int status = 0;
        pid_t waited = -1;
        do {
            waited = ::waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string log_text() const {
        std::ostringstream text;
        text << std::ifstream(log_).rdbuf();
        return text.str();
    }

    SmallInodeFs kind_;
    ScratchFolder scratch_;
    std::filesystem::path image_ = scratch_ / "disk.img";
    std::filesystem::path mounted_ = scratch_ / "mounted";
    std::filesystem::path log_ = scratch_ / "tools.log";
    std::optional<std::string> unavailable_;
    bool is_mounted_ = false;
};

}  // namespace ovik::testing
