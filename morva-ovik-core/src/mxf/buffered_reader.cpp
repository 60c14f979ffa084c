#include "mxf/buffered_reader.hpp"

#include <algorithm>
#include <cstring>

namespace ovik {

// Fills the whole request unless the source ends first: the converter takes a short read for the
// end of the file.
std::expected<std::size_t, std::string> BufferedReader::read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::uint64_t at = offset + done;
        const std::span<std::uint8_t> rest = buffer.subspan(done);
        if (rest.size() >= buffer_size) {
            // Large reads go straight through; they would only evict the buffer.
            auto read = inner_.read_at(at, rest);
            if (!read) return read;
            if (*read == 0) break;
            done += std::min(*read, rest.size());
            continue;
        }
        if (!(at >= start_ && at - start_ < filled_)) {
            auto read = inner_.read_at(at, buffer_);
            if (!read) return read;
            start_ = at;
            filled_ = std::min(*read, buffer_.size());
            if (filled_ == 0) break;
        }
        const auto from = static_cast<std::size_t>(at - start_);
        const std::size_t count = std::min(rest.size(), filled_ - from);
        std::memcpy(rest.data(), buffer_.data() + from, count);
        done += count;
    }
    return done;
}

}  // namespace ovik
