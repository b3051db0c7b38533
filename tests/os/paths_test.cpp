#include "os/paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/os_state.h"
#include "tests/support/stderr_line.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Reads an open file to its end and closes it; "(none)" for a null file.
std::string ReadAndClose(FILE* file) {
    if (file == nullptr) return "(none)";
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

// A folder of game files: img/, sound/ and data/, with data/place.txt naming the place, so a test can tell
// from what the game reads which folder was chosen.
void MakeGameFiles(const fs::path& folder, const std::string& place) {
    fs::create_directories(folder / "img");
    fs::create_directories(folder / "sound");
    fs::create_directories(folder / "data");
    FILE* file = std::fopen((folder / "data/place.txt").c_str(), "w");
    std::fputs(place.c_str(), file);
    std::fclose(file);
}

// share/floeward beside the test program's folder, as an install puts it beside bin/; removed again at the end.
class InstalledGameFiles {
public:
    InstalledGameFiles() : share_(fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "share") {
        fs::remove_all(Folder());
    }
    ~InstalledGameFiles() {
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
        fs::remove(share_, ignored);  // only when empty: it was not there before
    }
    InstalledGameFiles(const InstalledGameFiles&) = delete;
    InstalledGameFiles& operator=(const InstalledGameFiles&) = delete;

    fs::path Folder() const { return share_ / "floeward"; }

private:
    fs::path share_;
};

TEST(GameFiles, LookupTakesTheFirstPlaceThatHoldsThemAndReportsWhenNoneDoes) {
    struct Case {
        const char* name;
        const char* namedFolder;  // --data-dir, below the temporary folder; "" for none
        const char* variable;     // FLOEWARD_DATA_DIR, below the temporary folder; null for unset
        bool currentHolds;        // the current folder holds img/, sound/ and data/
        bool currentPartly;       // the current folder holds img/ and sound/ only
        bool installedHolds;
        const char* chosen;  // the place whose data/place.txt is read; null when nothing is found
        const char* said[2];  // both in the one stderr line when nothing is found
    };
    const Case cases[] = {
        {"--data-dir comes first", "named", "variable", true, false, true, "named", {}},
        {"then FLOEWARD_DATA_DIR", "", "variable", true, false, true, "variable", {}},
        {"then the current folder", "", nullptr, true, false, true, "current", {}},
        {"an empty variable counts as unset", "", "", true, false, true, "current", {}},
        {"then share/floeward beside the executable", "", nullptr, false, false, true, "installed", {}},
        {"a current folder without data/ is passed over", "", nullptr, false, true, true, "installed", {}},
        {"a named folder without the files is reported, not passed over",
         "empty",
         nullptr,
         true,
         false,
         true,
         nullptr,
         {"empty", ""}},
        {"so is a variable naming such a folder",
         "",
         "missing",
         true,
         false,
         true,
         nullptr,
         {"missing", ""}},
        {"nowhere: the current folder and the install are named",
         "",
         nullptr,
         false,
         true,
         false,
         nullptr,
         {"floeward-test-", "share/floeward"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const InstalledGameFiles installed;
        MakeGameFiles(folder.Path() / "named", "named");
        MakeGameFiles(folder.Path() / "variable", "variable");
        fs::create_directories(folder.Path() / "empty");
        if (c.currentHolds) MakeGameFiles(folder.Path(), "current");
        if (c.currentPartly) {
            fs::create_directories("img");
            fs::create_directories("sound");
        }
        if (c.installedHolds) MakeGameFiles(installed.Folder(), "installed");
        const std::string variable = c.variable != nullptr ? (folder.Path() / c.variable).string() : "";
        const ScopedVariable dataDir("FLOEWARD_DATA_DIR", c.variable == nullptr ? nullptr
                                                          : c.variable[0] == '\0' ? ""
                                                                                  : variable.c_str());
        const std::string named = c.namedFolder[0] != '\0' ? (folder.Path() / c.namedFolder).string() : "";
        UseGameFilesFolder("");

        if (c.chosen != nullptr) {
            ::testing::internal::CaptureStderr();
            EXPECT_TRUE(FindGameFiles(named));
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(ReadAndClose(OpenGameFile("data/place.txt", "r")), c.chosen);
            // A checkout keeps its paths relative to the current folder.
            EXPECT_EQ(GameFilesFolder().empty(), std::string(c.chosen) == "current");
        } else {
            bool found = true;
            EXPECT_TRUE(PrintsOneLineWith([&] { found = FindGameFiles(named); },
                                          {"cannot find the game files", c.said[0], c.said[1]}));
            EXPECT_FALSE(found);
        }
        UseGameFilesFolder("");
    }
}

TEST(UserFiles, FolderFollowsXdgDataHomeElseTheHome) {
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const std::string accountHome = account->pw_dir;
    struct Case {
        const char* name;
        const char* dataHome;  // null: unset
        const char* home;      // null: unset
        std::string expected;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME set", "/data/home", "/home/p", "/data/home/floeward"},
        {"XDG_DATA_HOME unset", nullptr, "/home/p", "/home/p/.local/share/floeward"},
        {"XDG_DATA_HOME empty", "", "/home/p", "/home/p/.local/share/floeward"},
        {"a relative XDG_DATA_HOME is ignored", "data", "/home/p", "/home/p/.local/share/floeward"},
        {"no HOME either: the account's home, never the current folder", nullptr, nullptr,
         accountHome + "/.local/share/floeward"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(UserFilesFolder(), c.expected);
        EXPECT_EQ(UserFilePath("rank.txt"), c.expected + "/rank.txt");
    }
}

TEST(UserFiles, ReadingTakesThePlayersFileElseTheShippedDefault) {
    struct Case {
        const char* name;
        const char* own;      // the player's file; null: none
        const char* shipped;  // data/rank.txt of the game files; null: none
        const char* expected;
    };
    const Case cases[] = {
        {"the player's file", "mine", "shipped", "mine"},
        {"an empty file of the player's still counts", "", "shipped", ""},
        {"no file of the player's: the shipped default", nullptr, "shipped", "shipped"},
        {"neither", nullptr, nullptr, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        fs::create_directories("game/data");
        UseGameFilesFolder((folder.Path() / "game").string());
        if (c.own != nullptr) folder.WriteFile(UserFile("rank.txt"), c.own);
        if (c.shipped != nullptr) folder.WriteFile("game/data/rank.txt", c.shipped);
        EXPECT_EQ(ReadAndClose(OpenUserFileForReading("rank.txt")), c.expected);
        UseGameFilesFolder("");
    }
}

TEST(UserFiles, FirstWriteMakesPrivateFoldersAndLeavesTheGameFilesAlone) {
    TempFolder folder;
    MakeGameFiles(folder.Path() / "game", "shipped");
    folder.WriteFile("game/data/rank.txt", "shipped ranking");
    UseGameFilesFolder((folder.Path() / "game").string());
    const ScopedVariable dataHome("XDG_DATA_HOME", (folder.Path() / "fresh/share").c_str());

    EXPECT_TRUE(WriteUserFile("rank.txt", "new ranking"));
    EXPECT_TRUE(WriteUserFile("replays/first", "a run"));

    EXPECT_EQ(folder.ReadFile("fresh/share/floeward/rank.txt"), "new ranking");
    EXPECT_EQ(folder.ReadFile("fresh/share/floeward/replays/first"), "a run");
    for (const char* made : {"fresh", "fresh/share", "fresh/share/floeward", "fresh/share/floeward/replays"}) {
        SCOPED_TRACE(made);
        struct stat status {};
        ASSERT_EQ(stat((folder.Path() / made).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(folder.ReadFile("game/data/rank.txt"), "shipped ranking");
    EXPECT_EQ(ReadAndClose(OpenUserFileForReading("rank.txt")), "new ranking");
    UseGameFilesFolder("");
}

// Runs in a fresh process (the death-test child), so that the first failure of the run is the one seen: every
// write below fails, yet exactly one line reaches stderr, the shipped file stays as it was and the game reads
// back what it meant to save. Anything wrong is printed, which breaks the one-line match and shows in the failure.
void WriteIntoUnwritableUserFolders() {
    TempFolder folder;
    MakeGameFiles(folder.Path() / "game", "shipped");
    folder.WriteFile("game/data/soundvol.txt", "100,100");
    UseGameFilesFolder((folder.Path() / "game").string());
    const auto check = [](bool good, const char* what) {
        if (!good) std::fprintf(stderr, "wrong: %s\n", what);
    };
    struct Case {
        const char* name;
        const char* dataHome;  // XDG_DATA_HOME below the temporary folder
        void (*block)(const TempFolder&);
        void (*unblock)(const TempFolder&);
    };
    // Root may write anywhere, so a read-only folder would not stop these writes: a plain file stands where a
    // folder must go instead.
    const Case cases[] = {
        {"a file where the user folder goes", "user",
         [](const TempFolder& f) { f.WriteFile("user/floeward", ""); },
         [](const TempFolder&) { fs::remove("user/floeward"); }},
        {"a file where XDG_DATA_HOME goes", "blocked/share",
         [](const TempFolder& f) { f.WriteFile("blocked", ""); },
         [](const TempFolder&) { fs::remove("blocked"); }},
        {"a folder where the file goes", "user",
         [](const TempFolder&) {
             fs::remove("user/floeward/soundvol.txt");
             fs::create_directories("user/floeward/soundvol.txt");
         },
         [](const TempFolder&) { fs::remove("user/floeward/soundvol.txt"); }},
    };
    for (const Case& c : cases) {
        const ScopedVariable dataHome("XDG_DATA_HOME", (folder.Path() / c.dataHome).c_str());
        c.block(folder);
        check(!WriteUserFile("soundvol.txt", "30,40"), c.name);
        check(ReadAndClose(OpenUserFileForReading("soundvol.txt")) == "30,40", "unsaved text not read back");
        check(folder.ReadFile("game/data/soundvol.txt") == "100,100", "shipped file changed");
        // Once the way is clear the next write lands, and the file on disk is read again.
        c.unblock(folder);
        check(WriteUserFile("soundvol.txt", "50,60"), "write after unblocking");
        check(ReadAndClose(OpenUserFileForReading("soundvol.txt")) == "50,60", "saved text not read back");
    }
    UseGameFilesFolder("");
}

TEST(UserFilesDeathTest, UnwritableFolderGivesOneStderrLineAndTheGameGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WriteIntoUnwritableUserFolders();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^Floeward: cannot save [^\n]*user/floeward/soundvol.txt [^\n]*until the game ends\n$");
}

}  // namespace
