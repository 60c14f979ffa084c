#pragma once

// Reading and writing one history file whole.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core_error.hpp"

namespace ovik {

// What one folder's rollback files may hold together. A history takes about 250 bytes per file
// renamed, so this is some 30,000 files' worth: far more than a media folder sees. A larger one is
// refused before it is read; what the text holds is bounded apart (history_json.hpp).
inline constexpr std::size_t max_history_bytes = std::size_t{8} * 1024 * 1024;

// Reads a regular file whole as UTF-8 text. Anything else (a folder, a device, a pipe), a file of
// more than `limit` bytes and text that is not valid UTF-8 fail with Io.
CoreResult<std::string> read_history_text(const std::filesystem::path& file, std::size_t limit = max_history_bytes);

// How a write ends. Both flush the new text to disk before it replaces the old, so the target never
// holds a part of either. Settled also flushes the folder, so that the replacement itself survives
// a power cut; a checkpoint of a run in progress does without: after a power cut the folder then
// holds the previous whole text, which the next checkpoint or the final save replaces.
enum class WriteDurability { Settled, TextOnly };

// Writes the text to a temporary file in the target's folder, flushes it to disk and renames it over
// the target, so the target holds either its old content or the whole new text, never a part.
// The temporary file's name begins with "." and matches no rollback file name.
CoreResult<void> write_history_text(const std::filesystem::path& target, std::string_view text,
                                    WriteDurability durability = WriteDurability::Settled);

// Removes the temporary files of history writes that were cut off (by a crash or a kill) from the
// folder: regular files named ".rollback.ovik.tmp-" and six letters or digits, nothing else. Every
// write makes its temporary file while holding the folder's history lock, so only a caller holding
// that lock may call this: no write is then under way. Returns how many were removed.
int remove_abandoned_history_temporaries(const std::filesystem::path& folder);

}  // namespace ovik
