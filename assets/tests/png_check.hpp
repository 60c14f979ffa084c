#pragma once

// A strict reading of a PNG's structure, enough to tell that an image decodes: signature, chunk
// lengths and CRCs, the IHDR fields, and IDAT data that inflates to exactly one filter byte plus
// one row of pixels per line, with known filter types.

#include <cstdint>
#include <string>
#include <string_view>

namespace png_check {

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    int interlace = 0;
};

// The image's header, or the first fault found as text in `fault`.
Image read(std::string_view png, std::string& fault);

}  // namespace png_check
