#include "updater/windows_command_line.hpp"

namespace updater {
namespace {

// Backslashes are plain text except in a run that ends at a double quote, or at the closing quote
// that we add: there each one is doubled, and a quote of the text gets one more to escape it.
void append_quoted(std::string& line, std::string_view argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        line += argument;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            line.append(backslashes * 2 + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

std::expected<std::string, std::string> windows_command_line(std::string_view program,
                                                             std::span<const std::string> arguments) {
    if (program.empty() || program.find_first_of(std::string_view("\"\0", 2)) != std::string_view::npos) {
        return std::unexpected("the program '" + std::string(program) + "' cannot be named on a command line");
    }
    std::string line = "\"" + std::string(program) + "\"";
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos) {
            return std::unexpected(std::string("an argument holds a NUL character"));
        }
        line += ' ';
        append_quoted(line, argument);
    }
    return line;
}

}  // namespace updater
