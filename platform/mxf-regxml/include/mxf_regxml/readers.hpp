#pragma once

// Two sources of bytes for the converter: a file read with positional reads, and a block of memory.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "mxf_regxml/converter.hpp"
#include "posix_io/descriptors.hpp"

namespace mxf_regxml {

// A file opened read-only. Other programs keep reading, writing, renaming and deleting it while it is
// open (POSIX open never takes a lock). Closed by the destructor.
class FileReader final : public Reader {
public:
    static std::expected<FileReader, std::string> open(const std::string& path);

    std::expected<std::size_t, std::string> read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
    std::uint64_t size() const override { return size_; }

private:
    FileReader(posix_io::OwnedFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}
    posix_io::OwnedFd fd_;
    std::uint64_t size_ = 0;
};

// Bytes held by the caller; the caller keeps them alive while the reader is used.
class MemoryReader final : public Reader {
public:
    explicit MemoryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::expected<std::size_t, std::string> read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
    std::uint64_t size() const override { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace mxf_regxml
