#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "kit/kit.h"
#include "scene_services/ranking_file.h"
#include "os/keyboard.h"
#include "os/paths.h"
#include "replay/replay.h"
#include "replay_run/replay_playback.h"
#include "replay/replay_session.h"
#include "replay/replay_store.h"
#include "scene_services/game_constants.h"
#include "scene_services/input.h"
#include "scene_services/settings_files.h"
#include "tests/support/stderr_line.h"
#include "tests/support/temp_folder.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace fs = std::filesystem;

// Keys down from the frame after present n on, until the next entry; FocusLostKey loses the focus once.
std::map<int, std::vector<int>> KeysAfterPresent;
int Presents = 0;

int PresentAndScriptNextFrame() {
    GfxDropFrame();
    const auto keys = KeysAfterPresent.find(++Presents);
    if (keys != KeysAfterPresent.end()) {
        uint8_t state[KeyboardStateSize] = {};
        for (int key : keys->second) {
            // The window losing the focus, as the window procedure reports it.
            if (key == FocusLostKey) {
                NoteFocusLost();
            } else {
                state[key] = KeyDownBit;
            }
        }
        UseScriptedKeyboard(state);
    }
    return 0;
}

// The program run through, headless, with the keys of `script` (see KeysAfterPresent) and games recorded.
// Gives the one replay it left in the per-user folder, or "" when it left none or several.
std::string RecordScript(const TempFolder& folder, const std::map<int, std::vector<int>>& script) {
    KeysAfterPresent = script;
    Presents = 0;
    const uint8_t noKeys[KeyboardStateSize] = {};
    UseScriptedKeyboard(noKeys);
    PresentFrame = PresentAndScriptNextFrame;
    Options options;
    options.check = true;  // headless, as fast as it goes
    options.seed = 2024;
    RecordGames(true);
    RunApp(options);
    RecordGames(false);
    PresentFrame = GfxPresent;
    UseScriptedKeyboard(nullptr);
    const std::vector<std::string> names = ListUserFolder(ReplayFolder);
    if (names.size() != 1) return "";
    return (folder.Path() / UserFile(std::string(ReplayFolder) + "/" + names.front())).string();
}

// A game played through the whole program: Start on the title, three seconds of moving and attacking (rocks
// fall at random meanwhile, and the script sends enemies), Escape, Exit on the new title. `more` adds keys to
// the script or changes them.
std::string RecordAGame(const TempFolder& folder, int attackKey = 'Z', const std::map<int, std::vector<int>>& more = {}) {
    std::map<int, std::vector<int>> script = {
        {2, {VK_RETURN}},            {3, {}},
        {10, {attackKey, VK_RIGHT}}, {60, {attackKey, VK_UP, VK_LEFT}}, {120, {attackKey}}, {150, {VK_DOWN}},
        {190, {VK_ESCAPE}},          {191, {}},
        {194, {VK_UP}},              {195, {}},                         {197, {VK_RETURN}},
    };
    for (const auto& [present, keys] : more) script[present] = keys;
    return RecordScript(folder, script);
}

struct Played {
    int code = 0;
    std::string out;
};

Played Check(const std::string& path) {
    Options options;
    options.replayFile = path;
    options.check = true;
    testing::internal::CaptureStdout();
    Played played;
    played.code = PlayReplay(options);
    played.out = testing::internal::GetCapturedStdout();
    return played;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The same replay, marked as played by the rules of `playVersion`.
std::string WithPlayVersion(const std::string& bytes, int playVersion) {
    Replay replay;
    EXPECT_EQ(DecodeReplay(bytes, replay), "");
    replay.playVersion = playVersion;
    return EncodeReplay(replay);
}

class ReplayRun : public testing::Test {
protected:
    void SetUp() override {
        folder.CopyFromSource("data");
        recorded = RecordAGame(folder);
        ASSERT_FALSE(recorded.empty()) << "the game left no single replay";
    }

    TempFolder folder;
    std::string recorded;
};

TEST_F(ReplayRun, AGamePlayedIsRecordedAndReproducesItsOutcome) {
    EXPECT_THAT(fs::path(recorded).filename().string(), MatchesRegex("[0-9]{8}-[0-9]{6}-1\\.flr"));
    Replay replay;
    ASSERT_EQ(DecodeReplay(ReadBytes(recorded), replay), "");
    EXPECT_EQ(replay.stage, 1);
    EXPECT_EQ(replay.keysDownAtStart, std::vector<int>{VK_RETURN});
    EXPECT_EQ(replay.outcome.ending, ReplayEnding::Escape);
    // Start is chosen in frame 3; Escape comes in frame 191.
    EXPECT_EQ(replay.outcome.frameCount, 188u);

    const Played played = Check(recorded);
    EXPECT_EQ(played.code, ReplayReproduces);
    EXPECT_THAT(played.out, EndsWith("left with Escape after 188 frames (3.13 s), lives " +
                                     std::to_string(replay.outcome.lives) + ", form 0: reproduced\n"));
}

// A pause with P and one when the window loses the focus are input like any other: the replay pauses where
// the game did, for as long, and comes out of it the same way.
TEST(ReplayPause, AGamePausedTwiceReproduces) {
    TempFolder folder;
    folder.CopyFromSource("data");
    const std::string recorded = RecordAGame(folder, 'Z', {
        {30, {'Z', 'P'}}, {31, {'Z'}}, {55, {'Z', 'P'}}, {56, {'Z', VK_RIGHT}},
        {80, {FocusLostKey}}, {81, {}}, {100, {'P'}}, {101, {VK_UP}},
    });
    ASSERT_FALSE(recorded.empty());
    Replay replay;
    ASSERT_EQ(DecodeReplay(ReadBytes(recorded), replay), "");
    int pauseEvents = 0;
    for (const ReplayInputEvent& event : replay.input) pauseEvents += event.key == 'P' || event.key == FocusLostKey;
    EXPECT_EQ(pauseEvents, 8) << "P three times and the lost focus once, each down and up";
    EXPECT_EQ(Check(recorded).code, ReplayReproduces);
}

// The recorded input is what the game reads: one key changed in one frame plays out otherwise, and the check
// names where. A replay of another version of the game that diverges says which version recorded it, since the
// change of play may be that version's; one that still reproduces needs no such note.
TEST_F(ReplayRun, ChangedInputDivergesAndNamesTheFrame) {
    const std::string otherVersion = std::string(GameVersion()) + "-other";
    const std::string note = " (recorded by Floeward " + otherVersion + ")";
    const struct {
        const char* name;
        std::string gameVersion;
        bool inputChanged;
        int code;
        bool noted;
    } cases[] = {
        {"this version, input changed", GameVersion(), true, ReplayDiverges, false},
        {"another version, input changed", otherVersion, true, ReplayDiverges, true},
        {"another version, input as recorded", otherVersion, false, ReplayReproduces, false},
    };
    const std::string bytes = ReadBytes(recorded);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Replay replay;
        ASSERT_EQ(DecodeReplay(bytes, replay), "");
        replay.gameVersion = row.gameVersion;
        for (ReplayInputEvent& event : replay.input) {
            if (row.inputChanged && event.key == VK_RIGHT) event.key = VK_LEFT;
        }
        WriteBytes(recorded, EncodeReplay(replay));
        const Played played = Check(recorded);
        EXPECT_EQ(played.code, row.code);
        if (row.inputChanged) {
            EXPECT_THAT(played.out, MatchesRegex("diverges at frame [0-9]+: .*\n"));
        }
        EXPECT_EQ(played.out.find("(recorded by Floeward") != std::string::npos, row.noted) << played.out;
        if (row.noted) {
            EXPECT_THAT(played.out, EndsWith(note + "\n"));
        }
    }
}

// A player who attacks with X records X: the replay brings its keyboard bindings along, and without them the
// same keys play another game.
TEST(ReplayKeys, TheKeyboardBindingsOfTheGameComeWithTheReplay) {
    TempFolder folder;
    folder.CopyFromSource("data");
    struct TodaysKeysAfterwards {
        ~TodaysKeysAfterwards() { KeyBindings = DefaultKeyBindings; }
    } restore;
    KeyBindings[ActionAttack] = 'X';
    ASSERT_TRUE(WriteKeyboardConfig());
    const std::string recorded = RecordAGame(folder, 'X');
    KeyBindings = DefaultKeyBindings;
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(Check(recorded).code, ReplayReproduces);
    EXPECT_EQ(KeyBindings[ActionAttack], 'X');

    Replay replay;
    ASSERT_EQ(DecodeReplay(ReadBytes(recorded), replay), "");
    replay.keyBindings = DefaultKeyBindings;
    WriteBytes(recorded, EncodeReplay(replay));
    EXPECT_EQ(Check(recorded).code, ReplayDiverges);
}

// Whatever is wrong with the file, the program says it in one line on stderr and plays nothing.
TEST_F(ReplayRun, AnUnusableFileIsRefusedInOneLine) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* why;
    };
    const std::string bytes = ReadBytes(recorded);
    const std::string laterPlay = "recorded with play version " + std::to_string(PlayVersion + 1) +
                                  ", this game plays version " + std::to_string(PlayVersion);
    const Case cases[] = {
        {"a later play version",
         [&] { WriteBytes(recorded, WithPlayVersion(bytes, PlayVersion + 1)); },
         laterPlay.c_str()},
        {"one input byte changed",
         [&] {
             std::string changed = bytes;
             changed[bytes.find("INPT") + 10] ^= 0x20;
             WriteBytes(recorded, changed);
         },
         "damaged (wrong checksum)"},
        {"no such file", [&] { fs::remove(recorded); }, "cannot open it"},
        {"empty", [&] { WriteBytes(recorded, ""); }, "not a Floeward replay"},
        {"other data", [&] {
             WriteBytes(recorded, bytes);
             folder.WriteFile("data/stage1.txt", "60,5,2,112,0,0\n");
         },
         "recorded on other data files (data/stage1.txt differs)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        int code = -1;
        EXPECT_TRUE(PrintsOneLineWith([&] { code = Check(recorded).code; }, {"floeward: cannot play ", c.why}));
        EXPECT_EQ(code, ReplayUnusable);
    }
}

// The world ranking's re-check of an older play version's run: --any-play-version plays it by this game's rules,
// and it reproduces only if those rules play it alike.
TEST_F(ReplayRun, AnyPlayVersionPlaysAnotherVersionsRunByThisGamesRules) {
    const std::string bytes = ReadBytes(recorded);
    Options options;
    options.replayFile = recorded;
    options.check = true;
    options.anyPlayVersion = true;
    WriteBytes(recorded, WithPlayVersion(bytes, PlayVersion - 1));
    testing::internal::CaptureStdout();
    EXPECT_EQ(PlayReplay(options), ReplayReproduces);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("reproduced"));

    // A game lost under play version 1, before play's maths became the platform's own: refused without the
    // option, and by today's rules its enemies take other paths.
    folder.CopyFromSource("tests/fixtures/play_version_1/gameover.flr");
    options.replayFile = (folder.Path() / "tests/fixtures/play_version_1/gameover.flr").string();
    options.anyPlayVersion = false;
    EXPECT_TRUE(PrintsOneLineWith([&] { EXPECT_EQ(PlayReplay(options), ReplayUnusable); },
                                  {"recorded with play version 1, this game plays version "}));
    options.anyPlayVersion = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(PlayReplay(options), ReplayDiverges);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("diverges at frame 830"));
}

// A practice is recorded as one: Practice on the title, stage 0 on the practice menu, a second of play, Escape
// back to the practice menu (where the game ends), Escape to the title, Exit. It plays back through the
// practice's own maker, to the same end; a given-up practice keeps no best, and no practice touches the ranking.
TEST(PracticeReplay, APracticeIsRecordedAsOneAndReproduces) {
    TempFolder folder;
    folder.CopyFromSource("data");
    const std::string recorded = RecordScript(folder, {
        {2, {VK_DOWN}},   {3, {}},         {4, {VK_RETURN}}, {5, {}},  {7, {VK_RETURN}}, {8, {}},
        {20, {'Z', VK_RIGHT}},             {70, {VK_ESCAPE}}, {71, {}},
        {74, {VK_ESCAPE}}, {75, {}},       {77, {VK_UP}},    {78, {}}, {80, {VK_RETURN}},
    });
    ASSERT_FALSE(recorded.empty()) << "the practice left no single replay";
    Replay replay;
    ASSERT_EQ(DecodeReplay(ReadBytes(recorded), replay), "");
    EXPECT_TRUE(replay.practice);
    EXPECT_EQ(replay.stage, PracticeStage);
    EXPECT_EQ(replay.outcome.ending, ReplayEnding::Escape);
    // The practice is chosen in frame 8; Escape comes in frame 71.
    EXPECT_EQ(replay.outcome.frameCount, 63u);
    EXPECT_FALSE(fs::exists(folder.Path() / UserFile(RankingName)));
    EXPECT_FALSE(fs::exists(folder.Path() / UserFile(PracticeTimesName)));

    const Played played = Check(recorded);
    EXPECT_EQ(played.code, ReplayReproduces) << played.out;
    EXPECT_THAT(played.out, HasSubstr("practice: left with Escape after 63 frames"));
}

// The committed practice (tools/autoplay.cpp's "practice") clears stage 0 once and ends at the practice menu:
// its one stage cleared is all its stages cleared, and the check prints the stage's time and says it was a
// practice.
TEST(PracticeReplay, TheCommittedPracticeClearsItsStage) {
    TempFolder folder;
    folder.CopyFromSource("data");
    const std::string path = std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/practice.flr";
    Replay replay;
    ASSERT_EQ(DecodeReplay(ReadBytes(path), replay), "");
    EXPECT_TRUE(replay.practice);
    EXPECT_EQ(replay.outcome.ending, ReplayEnding::AllCleared);
    ASSERT_EQ(replay.outcome.cleared.size(), 1u);
    EXPECT_EQ(replay.outcome.cleared[0].stage, PracticeStage);

    const Played played = Check(path);
    EXPECT_EQ(played.code, ReplayReproduces) << played.out;
    EXPECT_THAT(played.out,
                MatchesRegex("stage 0: [0-9]+\\.[0-9][0-9] s, cleared at frame [0-9]+\npractice: stage cleared after .*: reproduced\n"));
    EXPECT_FALSE(fs::exists(folder.Path() / UserFile(PracticeTimesName))) << "a replay keeps the player's bests";
}

// The re-play clears a stage the recording does not hold: it diverges at that stage's clear, not only at the end
// where the count of stages differs. The recorded stage is dropped from the end of the list, so a reader looking
// one past the list's end would still find it there and take it as recorded.
TEST(PracticeReplay, AStageClearedPastTheRecordedOnesDivergesAtItsClear) {
    TempFolder folder;
    folder.CopyFromSource("data");
    Replay replay;
    ASSERT_EQ(DecodeReplay(ReadBytes(std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/practice.flr"), replay), "");
    ASSERT_EQ(replay.outcome.cleared.size(), 1u);
    replay.outcome.cleared.pop_back();
    Options options;
    options.check = true;
    testing::internal::CaptureStdout();
    const PlaybackReport report = RunReplay(options, std::move(replay), false, GfxDropFrame);
    const std::string out = testing::internal::GetCapturedStdout();
    const auto clear = ParseStageClearLine(out.substr(0, out.find('\n')));
    ASSERT_TRUE(clear.has_value()) << out;
    EXPECT_FALSE(report.reproduced);
    EXPECT_EQ(report.lastLine, "diverges at frame " + std::to_string(clear->clearedAtFrame) +
                                   ": stage 0 cleared otherwise than recorded");
}

}  // namespace
