// The files installed for the desktop: the icon at each size and the desktop entry.

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "png_check.hpp"

namespace {

std::string read_source_file(const std::string& relative) {
    // Binary mode keeps the CR LF inside a PNG signature untouched on every platform. A file that
    // cannot be opened yields an empty string, which then fails the caller's first check.
    std::ifstream in(std::string(OVIK_SOURCE_DIR) + "/assets/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DesktopIcons, EverySizeDecodesAsSquareRgba) {
    for (const unsigned size : {16U, 24U, 32U, 48U, 64U, 128U, 256U}) {
        const auto png = read_source_file("icons/ovik-" + std::to_string(size) + ".png");
        std::string fault;
        const auto image = png_check::read(png, fault);
        EXPECT_EQ(fault, "") << size;
        EXPECT_EQ(image.width, size);
        EXPECT_EQ(image.height, size);
        EXPECT_EQ(image.colour_type, 6) << size;
    }
}

TEST(DesktopEntry, LaunchesTheProgramUnderItsIcon) {
    std::istringstream entry(read_source_file("ovik.desktop"));
    std::string line;
    std::getline(entry, line);
    EXPECT_EQ(line, "[Desktop Entry]");
    std::map<std::string, std::string> keys;
    while (std::getline(entry, line)) {
        // Splits at the first '=', so a value may contain more of them. Lines without one are
        // skipped, and a repeated key keeps its last value.
        if (const auto eq = line.find('='); eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // operator[] gives an empty string for an absent key, so a missing entry shows up as a
    // mismatch.
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Morva | Ovik");
    EXPECT_EQ(keys["Exec"], "ovik");
    EXPECT_EQ(keys["Icon"], "ovik");
    EXPECT_EQ(keys["Categories"], "AudioVideo;Video;");
}

}  // namespace
