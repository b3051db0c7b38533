#pragma once
// The player's pictures folder, where the desktop keeps pictures: XDG_PICTURES_DIR as user-dirs.dirs in
// $XDG_CONFIG_HOME (~/.config when the variable is unset or not absolute) gives it, "$HOME/..." or an absolute
// path, with $HOME expanded as that file writes it; ~/Pictures when the file is missing or names none.

#include <string>

// Read from the environment and the file on every call; the folder may not exist yet.
std::string PicturesFolder();
