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
// false when none holds them; one stderr line then names the places tried, each with why it could not be
// looked into where that was not plain absence ("Permission denied").
bool FindGameFiles(const std::string& namedFolder);
// The folder of the running program; "" when it cannot be found.
std::string ExecutableFolder();
// A program of the game's own that the game runs (the video writer): beside the running program, in a build
// folder and an install alike, so that it finds the game files and catalogues from its place as the game does.
// "" when the running program cannot be found; otherwise the path, whether the program is there or not.
std::string GameProgramPath(const std::string& name);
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

// The player's home: $HOME, else the account's home folder (never the current folder), else "/".
std::string HomeFolder();
// The per-user folder, read from the environment on every call; it may not exist yet.
std::string UserFilesFolder();
// A per-user file's path, `name` being a bare file name ("rank.txt") or a path below the folder ("replays/x").
std::string UserFilePath(const std::string& name);
// Opens a per-user file for reading: what this run failed to save of it, else the player's own file when it
// exists, else the shipped default data/<name> of the game files; null when none is there.
FILE* OpenUserFileForReading(const std::string& name);
// What a per-user file that cannot be saved costs the player, as its stderr line says it.
constexpr const char* ChangesLastUntilTheGameEnds = "changes last only until the game ends";
constexpr const char* GameNotRecorded = "the game was not recorded";

// Replaces a per-user file atomically (see ReplaceFile), making the folder (mode 0700) and any sub-folder on
// the way; a game folder that exists with looser modes and belongs to the player is made 0700 too. The game
// files are never touched. On failure the old file is left as it was, the text is kept in memory for the rest
// of the run (see OpenUserFileForReading) and one line goes to stderr, ending in ChangesLastUntilTheGameEnds;
// each file is reported once a run, so a read-only home does not flood the terminal but a second file's loss is
// still told. true when the new file is in place.
bool WriteUserFile(const std::string& name, const std::string& text);
enum class NewUserFile { Saved, NameTaken, Failed };
// Saves a new per-user file that nothing reads back this run (a replay): never in place of another, so it
// gives NameTaken, and says nothing, when a file or link of that name is there, even one another game made a
// moment ago. A failure is not kept in memory; its one line (once a name) ends in `lost`.
NewUserFile CreateUserFile(const std::string& name, const std::string& text, const char* lost);
// The names of the plain files in a per-user sub-folder ("replays"), in no particular order; none when it does
// not exist.
std::vector<std::string> ListUserFolder(const std::string& folder);
// Deletes a per-user file; true when it is gone.
bool RemoveUserFile(const std::string& name);
// For work off the game's thread, which must read neither the environment nor the state kept here: the plain
// files of a folder given by its whole path (UserFilePath), and deleting a file by its whole path.
std::vector<std::string> FilesInFolder(const std::string& folderPath);
bool RemoveFileAt(const std::string& path);
// While on, WriteUserFile, CreateUserFile and RemoveUserFile change nothing and report success: a replay being
// watched plays through the name entry without touching the player's ranking.
void KeepUserFilesUnchanged(bool keep);
bool UserFilesKeptUnchanged();

// Holds the per-user folder's lock (an flock of its ".lock") while it lives, so that a read, change and write
// of a per-user file is not mixed with another game's on the same folder. Waits for a game holding it. When the
// lock cannot be had (no folder can be made) it holds nothing and the save goes on; the save reports its own
// failure. While the files are kept unchanged nothing is written, so it takes no lock and makes no folder.
class UserFolderLock {
public:
    UserFolderLock();
    ~UserFolderLock();
    UserFolderLock(const UserFolderLock&) = delete;
    UserFolderLock& operator=(const UserFolderLock&) = delete;

private:
    int descriptor_ = -1;
};
