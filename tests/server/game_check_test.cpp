// The child that checks a run, with a shell script standing in for the game: what the child is given (limits,
// environment, the replay's bytes) and how each way it ends is read.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "server/game_check.h"
#include "server/game_play_version.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A "game" that runs `body` with the arguments the server gives the game.
GameCheckSettings FakeGame(const TempFolder& temp, const std::string& body) {
    temp.WriteFile("game.sh", "#!/bin/sh\n" + body + "\n");
    fs::permissions(temp.Path() / "game.sh", fs::perms::owner_all);
    fs::create_directories(temp.Path() / "scratch");
    GameCheckSettings settings;
    settings.game = (temp.Path() / "game.sh").string();
    settings.cpuSeconds = 7;
    settings.wallSeconds = 30;
    settings.addressSpaceMiB = 512;
    settings.fileSizeMiB = 1;
    return settings;
}

bool ScratchIsEmpty(const TempFolder& temp) { return fs::is_empty(temp.Path() / "scratch"); }

TEST(GameCheck, EachExitOfTheGameIsReadWithItsLastLine) {
    struct Case {
        const char* name;
        const char* body;
        GameCheckResult result;
        const char* lastLine;
        std::vector<uint32_t> clearFrames;
    };
    const Case cases[] = {
        {"reproduces",
         "echo 'stage 1: 3.00 s, cleared at frame 400'; echo 'stage 2: 4.10 s, cleared at frame 9001'; "
         "echo reproduced",
         GameCheckResult::Reproduces, "reproduced", {400, 9001}},
        {"diverges", "echo 'stage 1: 3.00 s, cleared at frame 50'; echo 'differs at frame 7'; echo; exit 1",
         GameCheckResult::Diverges, "differs at frame 7", {50}},
        // Only the game's own stage lines name a clear's frame.
        {"stage lines of another form", "echo 'stage 1: 3.00 s'; echo 'stage 2: cleared at frame 12x'; echo ok",
         GameCheckResult::Reproduces, "ok", {}},
        // The scratch file's path in the game's message says nothing to the player.
        {"unusable", "echo \"floeward: cannot play $2: made with other game data\" >&2; exit 2",
         GameCheckResult::Unusable, "made with other game data", {}},
        {"other exit", "echo odd; exit 3", GameCheckResult::Failed, "odd", {}},
        {"signal", "echo crashing; kill -SEGV $$", GameCheckResult::Failed, "crashing", {}},
        {"escape sequences", "printf 'bad \\033[2J\\n'; exit 1", GameCheckResult::Diverges, "bad ?[2J", {}},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        const GameCheckOutcome outcome =
            CheckReplayInGame(FakeGame(temp, c.body), "replay bytes", (temp.Path() / "scratch").string());
        EXPECT_EQ(outcome.result, c.result) << c.name;
        EXPECT_EQ(outcome.lastLine, c.lastLine) << c.name;
        EXPECT_EQ(outcome.clearFrames, c.clearFrames) << c.name;
        EXPECT_TRUE(ScratchIsEmpty(temp)) << c.name;
    }
}

TEST(GameCheck, TheChildGetsTheReplayLimitsAndAMinimalEnvironment) {
    TempFolder temp;
    setenv("FLOEWARD_SERVER_SECRET", "kept from the child", 1);
    GameCheckSettings settings = FakeGame(
        temp,
        "[ \"$1 $3 $4 $5\" = \"--replay --check --data-dir /game/files\" ] || exit 3\n"
        "[ \"$(cat \"$2\")\" = 'replay bytes' ] || exit 4\n"
        "[ \"$(pwd)\" = \"$HOME\" ] && [ \"$XDG_DATA_HOME\" = \"$HOME/data\" ] || exit 5\n"
        "[ -z \"$FLOEWARD_SERVER_SECRET\" ] || exit 6\n"
        "echo \"$(ulimit -t) $(ulimit -v) $(ulimit -f) $(ulimit -c) $SDL_VIDEODRIVER $SDL_AUDIODRIVER\"");
    settings.gameData = "/game/files";
    const GameCheckOutcome outcome = CheckReplayInGame(settings, "replay bytes", (temp.Path() / "scratch").string());
    unsetenv("FLOEWARD_SERVER_SECRET");
    EXPECT_EQ(outcome.result, GameCheckResult::Reproduces) << outcome.lastLine;
    // ulimit shows kibibytes for the address space and 512-byte blocks for the file size.
    EXPECT_EQ(outcome.lastLine, "7 524288 2048 0 dummy dummy");
}

// The re-check of an older board's run asks the game to play it by its own rules.
TEST(GameCheck, ARecheckPlaysTheRunWhateverItsPlayVersion) {
    TempFolder temp;
    GameCheckSettings settings = FakeGame(temp, "[ \"$3 $4\" = \"--check --any-play-version\" ] || exit 3");
    EXPECT_EQ(CheckReplayInGame(settings, "x", (temp.Path() / "scratch").string()).result, GameCheckResult::Failed);
    settings.anyPlayVersion = true;
    EXPECT_EQ(CheckReplayInGame(settings, "x", (temp.Path() / "scratch").string()).result,
              GameCheckResult::Reproduces);
}

// The server asks its game which play version it plays; a game that gives no number is not one it can rank by.
TEST(GamePlayVersion, IsTheNumberTheGamePrintsAndAnythingElseIsRefused) {
    struct Case {
        const char* name;
        const char* body;
        int version;  // 0: refused, the error naming `why`
        const char* why;
    };
    const Case cases[] = {
        {"a number", "[ \"$*\" = --play-version ] && echo 7", 7, ""},
        {"an older game", "echo \"floeward: unknown option '$1'\" >&2; exit 2", 0,
         "does not say its play version (--play-version): floeward: unknown option '--play-version'"},
        {"not a number", "echo seven", 0, "gives no play version: 'seven"},
        {"zero", "echo 0", 0, "gives no play version"},
        {"more after it", "echo 7; echo 8", 0, "gives no play version"},
        {"a crash", "kill -SEGV $$", 0, "does not say its play version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const GameCheckSettings settings = FakeGame(temp, c.body);
        if (c.version != 0) {
            EXPECT_EQ(GamePlayVersion(settings), c.version);
            continue;
        }
        try {
            GamePlayVersion(settings);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what();
        }
    }
    GameCheckSettings missing;
    missing.game = "/no/such/game";
    EXPECT_THROW(GamePlayVersion(missing), std::runtime_error);
}

TEST(GameCheck, AGameThatRunsPastTheTimeoutIsKilled) {
    TempFolder temp;
    GameCheckSettings settings = FakeGame(temp, "echo started; exec sleep 60");
    settings.wallSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    const GameCheckOutcome outcome = CheckReplayInGame(settings, "x", (temp.Path() / "scratch").string());
    EXPECT_EQ(outcome.result, GameCheckResult::Failed);
    EXPECT_EQ(outcome.lastLine, "started");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(ScratchIsEmpty(temp));
}

TEST(GameCheck, AGameThatCannotStartFails) {
    TempFolder temp;
    fs::create_directories(temp.Path() / "scratch");
    GameCheckSettings settings;
    settings.game = (temp.Path() / "no-such-game").string();
    const GameCheckOutcome outcome = CheckReplayInGame(settings, "x", (temp.Path() / "scratch").string());
    EXPECT_EQ(outcome.result, GameCheckResult::Failed);
    EXPECT_TRUE(ScratchIsEmpty(temp));
}

}  // namespace
