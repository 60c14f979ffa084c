#pragma once

// A copy is written under a hidden name in the target's folder and given its real name only when
// every byte is on disk, so a copy cut off by a crash or a kill never stands under a media name.
// The hidden name is ".ovik-partial-" followed by six letters or digits and ".tmp". While a copy is
// being written its file carries an advisory lock; a file of that name without the lock was left by
// a copy that died, and the next run into the folder removes it.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace ovik {

// A fresh name: `head`, six random letters or digits, then `tail`.
std::string random_file_name(std::string_view head, std::string_view tail);

// True only for names of exactly our pattern.
bool is_partial_copy_name(std::string_view name);

// Creates a new partial copy file in the opened folder `folder` (never an existing one), locks it and
// returns its descriptor, writing its name into `made`; or -1 with errno set.
int create_partial_copy(int folder, mode_t mode, std::string& made);

// Removes the partial copies whose writer is gone from the opened folder `folder`: regular files of
// our pattern, this user's and of one name, that no one holds locked. Anything else, links and folders of that name included, is
// left alone; a folder that cannot be read removes nothing. Returns how many were removed.
int remove_partial_copies(int folder);

}  // namespace ovik
