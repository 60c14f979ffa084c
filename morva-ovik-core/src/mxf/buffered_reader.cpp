#include "mxf/buffered_reader.hpp"

#include <algorithm>
#include <cstring>

namespace ovik {

std::expected<std::size_t, std::string> BufferedReader::read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    // Large reads go straight through; they would only evict the buffer.
    if (buffer.size() >= buffer_size) return inner_.read_at(offset, buffer);
    const bool cached = offset >= start_ && offset - start_ < filled_;
    if (!cached) {
        auto read = inner_.read_at(offset, buffer_);
        if (!read) return read;
        start_ = offset;
        filled_ = std::min(*read, buffer_.size());
        if (filled_ == 0) return 0;
    }
    const auto at = static_cast<std::size_t>(offset - start_);
    const std::size_t count = std::min(buffer.size(), filled_ - at);
    std::memcpy(buffer.data(), buffer_.data() + at, count);
    return count;
}

}  // namespace ovik
