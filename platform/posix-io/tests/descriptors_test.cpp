// The descriptor owner closes exactly once, and the write goes on until every byte is written or
// says why it stopped.

#include "posix_io/descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <thread>

#include "posix_io/errno_text.hpp"

namespace posix_io {
namespace {

bool is_open_descriptor(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

struct Pipe {
    OwnedFd read;
    OwnedFd write;
    Pipe() {
        int ends[2];
        if (::pipe(ends) != 0) throw std::runtime_error("pipe: " + errno_text(errno));
        read = OwnedFd(ends[0]);
        write = OwnedFd(ends[1]);
    }
};

TEST(OwnedFd, ClosesOnceWhenItsOwnerEndsOrTakesAnother) {
    Pipe pipe;
    const int first = pipe.read.get();
    const int second = pipe.write.get();
    {
        OwnedFd moved = std::move(pipe.read);
        EXPECT_FALSE(pipe.read.is_open());
        EXPECT_TRUE(is_open_descriptor(first));
        moved = std::move(pipe.write);  // closes what it held
        EXPECT_FALSE(is_open_descriptor(first));
        EXPECT_TRUE(is_open_descriptor(second));
    }
    EXPECT_FALSE(is_open_descriptor(second));
}

TEST(OwnedFd, CloseSaysWhyItFailed) {
    Pipe pipe;
    EXPECT_EQ(pipe.write.close(), 0);
    EXPECT_FALSE(pipe.write.is_open());
    EXPECT_EQ(pipe.write.close(), EBADF);  // nothing left to close
}

// More than a pipe holds, so the writer waits for the reader and goes on where it stopped.
TEST(WriteAll, WritesEveryByteThroughAPipeThatFillsUp) {
    Pipe pipe;
    std::string sent(1 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 31 % 251);
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(pipe.read.get(), buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
    });
    const int error = write_all(pipe.write.get(), sent);
    pipe.write.close();
    reader.join();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(received, sent);
}

TEST(WriteAll, ReturnsTheErrnoOfTheWriteThatFailed) {
    Pipe pipe;
    EXPECT_EQ(write_all(pipe.read.get(), "x"), EBADF);  // the read end takes no writes
    EXPECT_EQ(write_all(pipe.read.get(), ""), 0);       // nothing to write asks nothing
    EXPECT_EQ(errno_text(EBADF), "Bad file descriptor");
}

}  // namespace
}  // namespace posix_io
