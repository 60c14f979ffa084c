/*
 * Walks a PNG chunk by chunk, checking bounds and CRC before using a chunk's data, and collects
 * the header fields and the joined IDAT bytes. It then inflates those bytes and compares the
 * result with the size the header promises. The first fault ends the reading and leaves the image
 * partly filled, so callers must look at the fault text before they use the fields.
 */
#include "png_check.hpp"

#include <vector>

#include <zlib.h>

namespace png_check {
namespace {

std::uint32_t be32(std::string_view bytes, std::size_t at) {
    // Going through unsigned char keeps bytes of 0x80 and above from sign-extending into the
    // higher bits.
    const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

}  // namespace

Image read(std::string_view png, std::string& fault) {
    Image image;
    fault.clear();
    if (!png.starts_with("\x89PNG\r\n\x1a\n")) {
        fault = "no PNG signature";
        return image;
    }

    std::string idat;
    bool seen_header = false;
    bool seen_end = false;
    for (std::size_t at = 8; at < png.size() && !seen_end;) {
        // A chunk takes at least 12 bytes: length, type and CRC. This test also keeps the
        // subtraction on the length check below from wrapping around.
        if (png.size() - at < 12) return fault = "truncated chunk", image;
        const std::uint32_t length = be32(png, at);
        if (length > png.size() - at - 12) return fault = "chunk runs past the end", image;
        const auto type = png.substr(at + 4, 4);
        const auto data = png.substr(at + 8, length);
        // The CRC covers the type and the data but not the length field, hence 4 more bytes than
        // the data.
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        if (crc != be32(png, at + 8 + length)) return fault = "bad CRC in " + std::string(type), image;

        if (type == "IHDR") {
            if (length != 13) return fault = "IHDR of wrong length", image;
            image.width = be32(data, 0);
            image.height = be32(data, 4);
            image.bit_depth = static_cast<unsigned char>(data[8]);
            image.colour_type = static_cast<unsigned char>(data[9]);
            image.interlace = static_cast<unsigned char>(data[12]);
            seen_header = true;
        } else if (type == "IDAT") {
            idat += data;
        } else if (type == "IEND") {
            seen_end = true;
        }
        at += 12 + length;
    }
    if (!seen_header || !seen_end) return fault = "IHDR or IEND missing", image;
    // Must precede the size calculation, which assumes 4 bytes a pixel and a single pass.
    if (image.bit_depth != 8 || image.colour_type != 6 || image.interlace != 0) {
        return fault = "checked only for 8-bit RGBA without interlace", image;
    }

    // A 16 x 16 image has rows of 1 + 16 * 4 = 65 bytes, 1040 in all.
    const std::size_t row = 1 + std::size_t{image.width} * 4;
    std::vector<unsigned char> pixels(row * image.height + 1);  // one spare byte shows excess data
    uLongf size = pixels.size();
    const int inflated = uncompress(pixels.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size());
    if (inflated != Z_OK || size != row * image.height) return fault = "IDAT does not inflate to the image's size", image;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        if (pixels[y * row] > 4) return fault = "unknown filter type", image;
    }
    return image;
}

}  // namespace png_check
