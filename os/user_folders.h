#pragma once
// The player's pictures and videos folders, where the desktop keeps them: XDG_PICTURES_DIR and XDG_VIDEOS_DIR in
// user-dirs.dirs in $XDG_CONFIG_HOME (~/.config when the variable is unset or not absolute) give them,
// "$HOME/..." or an absolute path, with $HOME expanded as that file writes it; ~/Pictures and ~/Videos when the
// file is missing or names none.

#include <string>

// Read from the environment and the file on every call; the folder may not exist yet.
std::string PicturesFolder();
std::string VideosFolder();
