#pragma once
// Atomic replacement of the game's small per-user files (settings, ranking, replays).

#include <string>

// Replaces the file at path with text: the text goes to a temporary file of its own beside it (a fresh name,
// made exclusively, so a file or link planted under any name is never opened), is flushed to disk and renamed
// over the old one, so the file on disk always holds either the old text or the new, never a part. A path that
// is a link (a player's dotfiles) stays a link: the file it leads to is the one replaced. The new file keeps the
// old one's permissions, or is private to the player (0600) when there was none. true when the new file is in
// place; on any failure the temporary file is removed, the old file is left as it was and errno says why.
bool ReplaceFile(const std::string& path, const std::string& text);
