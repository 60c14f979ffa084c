#pragma once

// Reading one history file a piece at a time, and writing it whole.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_error.hpp"
#include "posix/descriptors.hpp"
#include "posix/user_names.hpp"
#include "rollback/strict_json.hpp"
#include "rollback/text_digest.hpp"

namespace ovik {

// What one folder's rollback files may hold together, in bytes of text. The program writes about
// 230 bytes per file renamed, so this is well over 250,000 files' worth (25 runs of 10,000 files),
// with room left for the error texts that undos add later. A larger file is refused before it is
// read; what the text holds is bounded apart (history_json.hpp).
inline constexpr std::size_t max_history_bytes = std::size_t{128} * 1024 * 1024;

// A rollback file opened for reading: a regular file (not a folder, a device or a pipe) of at most
// `limit` bytes. The JSON reader takes it a piece at a time, each piece checked to be UTF-8 before
// it is handed on, so reading a history holds 64 KiB of its text at once, whatever its size: what
// reading costs follows what the records take (history_read_bench).
class HistoryFileText final : public JsonPieces {
public:
    // The file `name` of the opened folder `folder`; `file` is its path as messages show it. Io when
    // the file cannot be opened, is no regular file or holds more than `limit` bytes; each such text
    // names the file and says what to do (refusal_text).
    static CoreResult<HistoryFileText> open_at(int folder, const std::string& name, const std::filesystem::path& file,
                                               std::size_t limit = max_history_bytes);

    std::string_view next_piece() override;
    // What ended the text before its end: a read error, bytes that are not UTF-8, or more than
    // `limit` bytes (the file grew while it was read). A reading that met one has no other fault.
    const std::optional<CoreError>& failure() const { return failure_; }
    std::size_t bytes_read() const { return read_; }
    // Back to the start, for a second reading of the same file.
    void rewind();
    // Every piece handed out from now on is also added to `digest`, which must outlive the reading.
    void digest_into(TextDigest* digest) { digest_ = digest; }

private:
    HistoryFileText(std::filesystem::path file, OwnedFd fd, std::size_t limit);

    std::filesystem::path file_;
    OwnedFd fd_;
    std::size_t limit_;
    std::vector<char> buffer_;
    std::size_t piece_end_ = 0;  // the piece handed out last ends here in the buffer
    std::size_t carried_ = 0;    // bytes after it: a character that the next read completes
    std::size_t read_ = 0;
    bool ended_ = false;
    std::optional<CoreError> failure_;
    TextDigest* digest_ = nullptr;
};

// How a write ends. Both flush the new text to disk before it replaces the old, so the target never
// holds a part of either. Settled also flushes the folder, so that the replacement itself survives
// a power cut; a checkpoint of a run in progress does without: after a power cut the folder then
// holds the previous whole text, which the next checkpoint or the final save replaces.
enum class WriteDurability { Settled, TextOnly };

// Writes the text to a temporary file in the opened folder `folder`, flushes it to disk and renames it
// over the file `name` there, so that file holds either its old content or the whole new text, never
// a part. The temporary file's name begins with "." and matches no rollback file name. A failure
// names the file (`shown`, its path for messages) and says what to do: a history that is another
// user's, in a folder that lets only its owner replace it, says so and whose it is.
CoreResult<void> write_history_text(int folder, const std::string& name, const std::filesystem::path& shown,
                                    std::string_view text, WriteDurability durability = WriteDurability::Settled);

// Whether write_history_text could replace the file `name` of the opened folder, refused as it would
// refuse: an undo asks before it changes any file, so that it never moves files it then cannot
// record.
CoreResult<void> check_history_replaceable(int folder, const std::string& name, const std::filesystem::path& shown);

// Removes the temporary files of history writes that were cut off (by a crash or a kill) from the
// opened folder: regular files of this user's with one name, named ".rollback.ovik.tmp-" and six
// letters or digits, nothing else.
// Every write makes its temporary file while holding the folder's history lock, so only a caller
// holding that lock may call this: no write is then under way. Returns how many were removed.
int remove_abandoned_history_temporaries(int folder);

// A history file that cannot be read blocks every run and rollback of its folder; the refusal names
// the file, why, and what to do: "{file} cannot be read as a rollback history ({cause}): ...".
CoreError unreadable_history(const std::filesystem::path& file, const std::string& cause);
// The same for a file that was read but is no history: a Json error, "{file} is not a rollback
// history the program can read ({the reader's message}): ...". Other errors pass unchanged.
CoreError not_a_history(const std::filesystem::path& file, const CoreError& error);

}  // namespace ovik
