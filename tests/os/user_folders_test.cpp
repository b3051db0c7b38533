/*
 * Checks that the pictures and videos folders come from user-dirs.dirs, with Pictures and Videos
 * in the home as the fallback. Each case writes the file below a TempFolder and compares the
 * answer with a path in that same folder. This rests on TempFolder making its own home/ and
 * config/ the ones the code sees, so it has to exist before the first lookup.
 */
#include "os/user_folders.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/os_state.h"
#include "tests/support/temp_folder.h"

namespace {

// user-dirs.dirs as xdg-user-dirs writes it, and as players edit it.
TEST(PicturesFolder, UserDirsGivesItElsePicturesInTheHome) {
    struct Case {
        const char* name;
        const char* userDirs;  // config/user-dirs.dirs; null for no file
        const char* expected;  // below the temporary folder when relative
    };
    // The backslash row is escaped twice: \\\" in the source is \" in the file, which is read as a
    // plain quote and gives home/My "Pictures".
    const Case cases[] = {
        {"no file", nullptr, "home/Pictures"},
        {"a German desktop", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "home/Bilder"},
        {"an absolute path", "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
        {"comments and blanks around it", "# written by xdg-user-dirs-update\n\n  XDG_PICTURES_DIR = \"$HOME/Fotos\"\n",
         "home/Fotos"},
        {"a backslash keeps the next character", "XDG_PICTURES_DIR=\"$HOME/My \\\"Pictures\\\"\"\n",
         "home/My \"Pictures\""},
        {"the last line naming it counts", "XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/New\"\n",
         "home/New"},
        {"a relative path is passed over", "XDG_PICTURES_DIR=\"Bilder\"\n", "home/Pictures"},
        {"no quotes is passed over", "XDG_PICTURES_DIR=$HOME/Bilder\n", "home/Pictures"},
        {"another folder only", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "home/Pictures"},
        {"a longer name that starts alike", "XDG_PICTURES_DIRS=\"$HOME/Bilder\"\n", "home/Pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row keeps one row's user-dirs.dirs from answering for the next.
        TempFolder folder;
        if (c.userDirs != nullptr) folder.WriteFile("config/user-dirs.dirs", c.userDirs);
        // An absolute path is expected back unchanged, though nothing here creates /srv/photos.
        const std::string expected = c.expected[0] == '/' ? c.expected : (folder.Path() / c.expected).string();
        EXPECT_EQ(PicturesFolder(), expected);
    }
}

// user-dirs.dirs is found where XDG_CONFIG_HOME says, ~/.config when it is unset or relative.
TEST(PicturesFolder, UserDirsIsReadFromTheConfigFolder) {
    const struct {
        const char* name;
        const char* configHome;  // null for unset
        bool absolute;           // configHome below the temporary folder, else as it stands
        const char* file;        // where user-dirs.dirs is written
    } cases[] = {
        {"XDG_CONFIG_HOME", "elsewhere", true, "elsewhere/user-dirs.dirs"},
        {"unset", nullptr, false, "home/.config/user-dirs.dirs"},
        {"relative", "relative", false, "home/.config/user-dirs.dirs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string below = (folder.Path() / (c.configHome ? c.configHome : "")).string();
        // Declared after the TempFolder, this overrides the config folder set there and is undone
        // before it. A relative value is passed as it stands.
        const ScopedVariable configHome("XDG_CONFIG_HOME", c.absolute ? below.c_str() : c.configHome);
        folder.WriteFile(c.file, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        // A decoy present in every row: following the relative XDG_CONFIG_HOME from the current
        // folder would find it and give home/Wrong.
        folder.WriteFile("relative/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Wrong\"\n");
        EXPECT_EQ(PicturesFolder(), (folder.Path() / "home/Bilder").string());
    }
}

// Each folder is read from its own line; one named does not move the other.
TEST(VideosFolder, ReadFromItsOwnLine) {
    TempFolder folder;
    EXPECT_EQ(VideosFolder(), (folder.Path() / "home/Videos").string());
    folder.WriteFile("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(VideosFolder(), (folder.Path() / "home/Videos").string());
    // The file is rewritten between calls and the answer changes with it, so a result kept from an
    // earlier call would fail here.
    folder.WriteFile("config/user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Filme\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(VideosFolder(), (folder.Path() / "home/Filme").string());
    EXPECT_EQ(PicturesFolder(), (folder.Path() / "home/Bilder").string());
}

}  // namespace
