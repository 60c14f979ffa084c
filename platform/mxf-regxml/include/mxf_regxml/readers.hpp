#pragma once

// Two sources of bytes for the converter: a file read with positional reads, and a block of memory.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "mxf_regxml/converter.hpp"

namespace mxf_regxml {

// A file opened read-only. Other programs keep reading, writing, renaming and deleting it while it is
// open (POSIX open never takes a lock). Closed by the destructor.
class FileReader final : public Reader {
public:
    static std::expected<FileReader, std::string> open(const std::string& path);

    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader() override;

    std::expected<std::size_t, std::string> read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
    std::uint64_t size() const override { return size_; }

private:
    FileReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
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
