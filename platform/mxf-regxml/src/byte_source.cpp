#include "byte_source.hpp"

#include <cstring>

namespace mxf_regxml::detail {

std::expected<void, ConvertError> ByteSource::read(std::uint64_t offset, std::size_t count, std::uint8_t* out) {
    if (count == 0) return {};
    const std::uint64_t file_size = reader_.size();
    if (offset > file_size || count > file_size - offset) {
        return std::unexpected(ConvertError{"unexpected end of file at byte " + std::to_string(offset)});
    }
    if (offset >= window_start_ && offset + count <= window_start_ + window_.size()) {
        std::memcpy(out, window_.data() + (offset - window_start_), count);
        return {};
    }
    if (count >= window_size_) {
        auto got = reader_.read_at(offset, std::span<std::uint8_t>(out, count));
        if (!got) return std::unexpected(ConvertError{"read failed: " + got.error()});
        if (*got != count) return std::unexpected(ConvertError{"unexpected end of file at byte " + std::to_string(offset)});
        return {};
    }
    const std::size_t fill = static_cast<std::size_t>(std::min<std::uint64_t>(window_size_, file_size - offset));
    window_.resize(fill);
    window_start_ = offset;
    auto got = reader_.read_at(offset, window_);
    if (!got) {
        window_.clear();
        return std::unexpected(ConvertError{"read failed: " + got.error()});
    }
    window_.resize(*got);
    if (*got < count) return std::unexpected(ConvertError{"unexpected end of file at byte " + std::to_string(offset)});
    std::memcpy(out, window_.data(), count);
    return {};
}

std::expected<std::span<const std::uint8_t>, ConvertError> ByteSource::view(std::uint64_t offset, std::size_t count) {
    const std::uint64_t file_size = reader_.size();
    if (offset > file_size || count > file_size - offset || count > window_size_) {
        return std::unexpected(ConvertError{"unexpected end of file at byte " + std::to_string(offset)});
    }
    if (!(offset >= window_start_ && offset + count <= window_start_ + window_.size())) {
        const std::size_t fill = static_cast<std::size_t>(std::min<std::uint64_t>(window_size_, file_size - offset));
        window_.resize(fill);
        window_start_ = offset;
        auto got = reader_.read_at(offset, window_);
        if (!got) {
            window_.clear();
            return std::unexpected(ConvertError{"read failed: " + got.error()});
        }
        window_.resize(*got);
        if (*got < count) return std::unexpected(ConvertError{"unexpected end of file at byte " + std::to_string(offset)});
    }
    return std::span<const std::uint8_t>(window_.data() + (offset - window_start_), count);
}

}  // namespace mxf_regxml::detail
