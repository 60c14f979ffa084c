/*
 * Serves reads at any offset through a window of bytes, going to the Reader only for what the
 * window lacks. read copies to the caller: it takes what the window holds and reads the rest
 * directly, or lets view refill the window when a small request misses it. view hands out a span
 * into the window itself, which the next refill overwrites.
 */
#include "byte_source.hpp"

#include <cstring>

namespace mxf_regxml::detail {
namespace {

ConvertError end_of_file(std::uint64_t offset) {
    return ConvertError{"unexpected end of file at byte " + std::to_string(offset)};
}

}  // namespace

std::expected<void, ConvertError> ByteSource::read(std::uint64_t offset, std::size_t count, std::uint8_t* out) {
    if (count == 0) return {};
    const std::uint64_t file_size = size_;
    // Written as a subtraction because offset + count could wrap around; the first test keeps the
    // subtraction from doing so.
    if (offset > file_size || count > file_size - offset) return std::unexpected(end_of_file(offset));
    std::size_t held = 0;
    if (offset >= window_start_ && offset - window_start_ < window_filled_) {
        // The window holds the first bytes: they are copied, and only the rest is read.
        held = static_cast<std::size_t>(std::min<std::uint64_t>(count, window_start_ + window_filled_ - offset));
        // With bytes 0 to 8191 in the window, a read of 500 at 8000 copies 192 here and leaves 308
        // to read from 8192.
        std::memcpy(out, window_.get() + (offset - window_start_), held);
        if (held == count) return {};
    }
    if (held > 0 || count >= window_size_ || count >= next_fill_) {
        // As large as a fill would be, or the end of what the window holds: read straight into the
        // caller's buffer.
        const std::span<std::uint8_t> rest(out + held, count - held);
        auto got = reader_.read_at(offset + held, rest);
        if (!got) return std::unexpected(ConvertError{"read failed: " + got.error()});
        if (*got != rest.size()) return std::unexpected(end_of_file(offset));
        return {};
    }
    auto bytes = view(offset, count);
    if (!bytes) return std::unexpected(bytes.error());
    std::memcpy(out, bytes->data(), count);
    return {};
}

std::expected<std::span<const std::uint8_t>, ConvertError> ByteSource::view(std::uint64_t offset, std::size_t count) {
    const std::uint64_t file_size = size_;
    if (offset > file_size || count > file_size - offset || count > window_size_) {
        return std::unexpected(end_of_file(offset));
    }
    if (!(offset >= window_start_ && offset + count <= window_start_ + window_filled_)) {
        if (!window_) window_ = std::make_unique_for_overwrite<std::uint8_t[]>(window_size_);
        const std::size_t wanted = std::max(count, next_fill_);
        // With the default window the fills ask for at least 8192, 16384, 32768, 65536 and then
        // 65552 bytes.
        next_fill_ = std::min(next_fill_ * 2, window_size_);
        const std::size_t fill = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, file_size - offset));
        window_start_ = offset;
        // Emptied before the read, so that after a failure the window claims no bytes.
        window_filled_ = 0;
        auto got = reader_.read_at(offset, std::span<std::uint8_t>(window_.get(), fill));
        if (!got) return std::unexpected(ConvertError{"read failed: " + got.error()});
        window_filled_ = std::min(*got, fill);
        // A short read is accepted as long as it covers count.
        if (window_filled_ < count) return std::unexpected(end_of_file(offset));
    }
    return std::span<const std::uint8_t>(window_.get() + (offset - window_start_), count);
}

}  // namespace mxf_regxml::detail
