#pragma once

// A reader that serves small reads from one fixed buffer filled from another reader.

#include <array>
#include <cstdint>

#include "mxf_regxml/converter.hpp"

namespace ovik {

class BufferedReader final : public mxf_regxml::Reader {
public:
    static constexpr std::size_t buffer_size = 8192;

    explicit BufferedReader(mxf_regxml::Reader& inner) : inner_(inner) {}

    std::expected<std::size_t, std::string> read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
    std::uint64_t size() const override { return inner_.size(); }

private:
    mxf_regxml::Reader& inner_;
    std::array<std::uint8_t, buffer_size> buffer_{};
    std::uint64_t start_ = 0;   // file offset of buffer_[0]
    std::size_t filled_ = 0;    // valid bytes in buffer_
};

}  // namespace ovik
