#pragma once

// A folder as the user adds it (dropped, picked in the folder picker, chosen as the destination):
// where it really is, and which folder it is, read once, at that moment.
//
// On a shared disk a neighbour who may write a folder on the way (0777, group-writable, or 1777 with
// fs.protected_symlinks off) can replace the card folder the user means to add with a link to the
// user's own private folder, or to one of theirs: followed, the scan would list the private clips
// under the card's name and a move would carry them off. The kernel's own resolution cannot tell who
// made a link, so the path is walked here one component at a time:
// - a link made by anyone but this user (the effective uid) or root, met anywhere on the way (the
//   folder itself, a folder above it, or inside the target of a link followed), refuses the folder,
//   naming the link and its owner;
// - the user's own links and root's are followed, this once: the folder's real path (no link, no
//   "." or "..") and its identity, read from the very folder the walk ended in, are what the job
//   and the destination keep. A later run or scan holds that folder by that identity (hold_folder),
//   so a link put in its place since leads nowhere.
//
// The path's text is read once: every step is taken from the descriptor of the folder before it
// (O_PATH | O_NOFOLLOW), a link's owner and target are read from the link's own descriptor, and ".."
// goes back to the folder the walk came from, as the kernel's resolution does after a link.
//
// A path that names nothing, or no folder, or that cannot be walked (a folder on the way that may not
// be searched) is no refusal: it is handed back without an identity, its real part resolved and the
// rest as given, and whatever reads it later says what it finds. The link rule refuses, and so does
// a path that passes more than `max_links_followed` links (a loop), and one the system could not say
// anything about (no descriptor left, an I/O error): a folder is never kept without its identity
// because the look at it failed.

#include <filesystem>

#include "core_error.hpp"
#include "posix/folder_walk.hpp"

namespace ovik {

// As the kernel bounds it (MAXSYMLINKS), so that a path the system would follow is followed here.
inline constexpr int max_links_followed = 40;

// The folder's real path with its identity, or without one where the path names no folder (see
// above). Fails with Io, saying so, for a path through another user's link, through more than
// `max_links_followed` links, or that could not be looked at.
CoreResult<NamedFolder> folder_as_added(const std::filesystem::path& folder);

}  // namespace ovik
