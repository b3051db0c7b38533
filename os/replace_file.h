#pragma once
// Atomic replacement of the game's small data files (settings and ranking).

#include <string>

// Replaces the file at path with text: the text goes to a temporary file beside it (path + ".new"), is flushed
// to disk and renamed over the old one, so the file on disk always holds either the old text or the new, never
// a part. true when the new file is in place; on any failure the temporary file is removed and the old file is
// left as it was.
bool ReplaceFile(const std::string& path, const std::string& text);
