#pragma once

// Positional reads through one cached window, so that walking many small KLV packets costs few calls
// to the reader. The window is filled a little at first and more each time it moves: most files'
// header partition and primer pack lie in their first few kilobytes, and every byte read past what
// the walk needs is copied for nothing.

#include <algorithm>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "mxf_regxml/converter.hpp"

namespace mxf_regxml::detail {

class ByteSource {
public:
    static constexpr std::size_t first_fill = 8 * 1024;

    explicit ByteSource(Reader& reader, std::size_t window = 64 * 1024 + 16)
        : reader_(reader), size_(reader.size()), window_size_(window), next_fill_(std::min(first_fill, window)) {}

    std::uint64_t size() const { return size_; }

    // Copies exactly `count` bytes at `offset` into `out`; fails when the file ends first. What the
    // window holds of them is copied from it, the rest read straight into `out`.
    std::expected<void, ConvertError> read(std::uint64_t offset, std::size_t count, std::uint8_t* out);

    // The bytes at `offset` without a copy, valid until the next call; `count` must not exceed the
    // window size.
    std::expected<std::span<const std::uint8_t>, ConvertError> view(std::uint64_t offset, std::size_t count);
    std::size_t window_size() const { return window_size_; }

private:
    Reader& reader_;
    std::uint64_t size_;  // the reader's size, which does not change while it is read
    std::size_t window_size_;
    std::size_t next_fill_;  // how much the next fill reads at least: doubles up to the window size
    // Allocated once, never cleared: every byte served has been read into it.
    std::unique_ptr<std::uint8_t[]> window_;
    std::size_t window_filled_ = 0;
    std::uint64_t window_start_ = 0;
};

}  // namespace mxf_regxml::detail
