// Saves into a per-user folder that others could reach or that cannot be written: links planted among the
// player's files, loose folder modes, and failures after the first.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/paths.h"
#include "os/replace_file.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

// A link at a temporary file's old name (or any other) leads nowhere the save writes: the file it points at
// keeps its text and the saved file is a plain file of the player's, private when it is new.
TEST(HostileSaves, ALinkPlantedBesideASaveIsNeverWrittenThrough) {
    for (const char* name : {"window.txt", "soundvol.txt", "rank.txt"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        folder.WriteFile("victim", "precious");
        fs::create_directories(UserFile(""));
        fs::create_symlink(folder.Path() / "victim", UserFile(name) + ".new");

        ASSERT_TRUE(WriteUserFile(name, "saved"));
        EXPECT_EQ(folder.ReadFile("victim"), "precious");
        EXPECT_FALSE(fs::is_symlink(UserFile(name)));
        EXPECT_EQ(folder.ReadFile(UserFile(name)), "saved");
        EXPECT_EQ(ModeOf(UserFile(name)), 0600u);
    }
}

TEST(HostileSaves, TheGameFolderIsMadePrivateWhenItWasLeftOpen) {
    TempFolder folder;
    fs::create_directories(UserFile(""));
    ::chmod(UserFile("").c_str(), 0777);
    ASSERT_TRUE(WriteUserFile("keycon.txt", "1,2,3"));
    EXPECT_EQ(ModeOf(UserFile("")), 0700u);
}

// A settings file kept among a player's dotfiles and linked into the folder stays linked: the file behind the
// link gets the new text and keeps its permissions, whether the link is absolute or relative, or a chain.
TEST(HostileSaves, ASettingsFileThatIsALinkStaysOne) {
    struct Case {
        const char* name;
        const char* linkTarget;  // relative to the folder of the link when not absolute
        const char* through;     // a second link the first leads to; null for none
    };
    const Case cases[] = {
        {"absolute link", "ABSOLUTE", nullptr},
        {"relative link", "../../dotfiles/soundvol.txt", nullptr},
        {"a chain of links", "../../dotfiles/step", "soundvol.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.WriteFile("dotfiles/soundvol.txt", "40,90");
        ::chmod("dotfiles/soundvol.txt", 0640);
        fs::create_directories(UserFile(""));
        const std::string target = std::string(c.linkTarget) == "ABSOLUTE"
                                       ? (folder.Path() / "dotfiles/soundvol.txt").string()
                                       : c.linkTarget;
        fs::create_symlink(target, UserFile("soundvol.txt"));
        if (c.through != nullptr) fs::create_symlink(c.through, "dotfiles/step");

        ASSERT_TRUE(WriteUserFile("soundvol.txt", "10,20"));
        EXPECT_TRUE(fs::is_symlink(UserFile("soundvol.txt")));
        EXPECT_EQ(folder.ReadFile("dotfiles/soundvol.txt"), "10,20");
        EXPECT_EQ(ModeOf("dotfiles/soundvol.txt"), 0640u);
        EXPECT_EQ(std::distance(fs::directory_iterator("dotfiles"), fs::directory_iterator()),
                  c.through != nullptr ? 2 : 1);  // no temporary left
    }
}

TEST(HostileSaves, ALoopOfLinksFailsAndLeavesThemAsTheyWere) {
    TempFolder folder;
    fs::create_directories(UserFile(""));
    fs::create_symlink("b", UserFile("a"));
    fs::create_symlink("a", UserFile("b"));
    EXPECT_FALSE(ReplaceFile(UserFile("a"), "text"));
    EXPECT_TRUE(fs::is_symlink(UserFile("a")));
    EXPECT_EQ(std::distance(fs::directory_iterator(UserFile("")), fs::directory_iterator()), 2);
}

// Runs in a fresh process, where nothing was reported yet: each file that cannot be saved is told once, in the
// words of what its loss means, however often it fails.
void SaveEverythingIntoABlockedFolder() {
    TempFolder folder;
    folder.WriteFile("user/floeward", "");  // a file where the game's folder goes
    WriteUserFile("soundvol.txt", "30,40");
    WriteUserFile("soundvol.txt", "50,60");
    CreateUserFile("replays/20261215-183000-1.flr", "a game", GameNotRecorded);
    WriteUserFile("keycon.txt", "1,2");
}

TEST(HostileSavesDeathTest, EachFileThatCannotBeSavedIsToldOnceInWordsThatFitIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SaveEverythingIntoABlockedFolder();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^Floeward: cannot save [^\n]*/soundvol.txt [^\n]*until the game ends\n"
        "Floeward: cannot save [^\n]*/replays/20261215-183000-1.flr [^\n]*the game was not recorded\n"
        "Floeward: cannot save [^\n]*/keycon.txt [^\n]*until the game ends\n$");
}

// A --data-dir the player cannot look into is named with the reason, not only as a place without the files.
TEST(HostileSavesDeathTest, AGameFolderThatCannotBeReadSaysPermissionDenied) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder;
    for (const char* inside : {"named/img", "named/sound", "named/data"}) fs::create_directories(inside);
    ::chmod("named", 0);
    const std::string named = (folder.Path() / "named").string();
    EXPECT_EXIT(
        {
            // Root looks into any folder: the child gives up its rights for the look, and takes them back so that
            // its own copy of the folder can be removed at its exit.
            constexpr uid_t Nobody = 65534;
            const bool root = ::geteuid() == 0;
            if (root && (::setegid(Nobody) != 0 || ::seteuid(Nobody) != 0)) std::exit(2);
            const bool found = FindGameFiles(named);
            if (root && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::exit(4);
            std::exit(found ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "cannot find the game files [^\n]*named \\(Permission denied\\)\n");
    ::chmod("named", 0700);
}

}  // namespace
