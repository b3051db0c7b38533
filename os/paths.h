#pragma once
// Where the game's files live. Two kinds:
//  - game files: the shipped img/, sound/ and data/ folders, only ever read;
//  - per-user files: settings, the ranking and anything else kept for one player, in
//    $XDG_DATA_HOME/floeward/ (~/.local/share/floeward/ when the variable is unset or not absolute).
// Every reader and writer of a game file goes through here, so a checkout, an install under any prefix and a
// read-only install all behave the same.

#include <cstdio>
#include <string>
#include <vector>

// Chooses the game-files folder, the first that holds img/, sound/ and data/ of:
//  - `namedFolder` (from --data-dir), else $FLOEWARD_DATA_DIR: a folder named by the player is the only one
//    tried, so a mistyped name is reported rather than quietly passed over;
//  - the current folder (a checkout, started from its root);
//  - the install's share/floeward, found from the executable's own place, so a moved prefix still works.
// false when none holds them; one stderr line then names the places tried.
bool FindGameFiles(const std::string& namedFolder);
// The folder of the running program; "" when it cannot be found.
std::string ExecutableFolder();
// An environment variable's value; null when it is unset or empty.
const char* NonEmptyVariable(const char* name);

// The chosen folder; "" (the current folder, paths stay relative) until FindGameFiles chooses another.
const std::string& GameFilesFolder();
// Makes `folder` the game-files folder without looking at it; "" is the current folder. For tests and tools.
void UseGameFilesFolder(const std::string& folder);
// A game file's path ("img/title.png") as it is opened; an absolute path is returned unchanged.
std::string GameFilePath(const std::string& relativePath);
// fopen of a game file.
FILE* OpenGameFile(const std::string& relativePath, const char* mode);

// The per-user folder, read from the environment on every call; it may not exist yet.
std::string UserFilesFolder();
// A per-user file's path, `name` being a bare file name ("rank.txt") or a path below the folder ("replays/x").
std::string UserFilePath(const std::string& name);
// Opens a per-user file for reading: what this run failed to save of it, else the player's own file when it
// exists, else the shipped default data/<name> of the game files; null when none is there.
FILE* OpenUserFileForReading(const std::string& name);
// Replaces a per-user file atomically, making the folder (mode 0700) and any sub-folder on the way. The game
// files are never touched. On failure the old file is left as it was, the text is kept in memory for the rest of
// the run (see OpenUserFileForReading) and one line goes to stderr; later failures stay quiet, so a read-only
// home does not flood the terminal. true when the new file is in place.
bool WriteUserFile(const std::string& name, const std::string& text);
// The names of the plain files in a per-user sub-folder ("replays"), in no particular order; none when it does
// not exist.
std::vector<std::string> ListUserFolder(const std::string& folder);
// Deletes a per-user file; true when it is gone.
bool RemoveUserFile(const std::string& name);
// While on, WriteUserFile and RemoveUserFile change nothing and report success: a replay being watched plays
// through the name entry without touching the player's ranking.
void KeepUserFilesUnchanged(bool keep);
