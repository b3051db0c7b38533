#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "kit/kit.h"
#include "menus/rank_scene.h"
#include "os/keyboard.h"
#include "os/language.h"
#include "os/paths.h"
#include "replay_screens/replay_list_scene.h"
#include "replay/replay_session.h"
#include "replay/replay_store.h"
#include "replay_screens/replay_viewer.h"
#include "replay_screens/video_export_job.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"
#include "tests/support/input_snapshot.h"
#include "tests/support/scene_step.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_draws.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

// Noon of 2026-12-17, local time, and `seconds` after.
std::time_t Moment(int seconds) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 17;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return std::mktime(&local) + seconds;
}

std::string NameOf(int seconds, int count = 1, std::optional<RankingRowName> row = std::nullopt) {
    return ReplayFileName({Moment(seconds), 1, std::move(row), count});
}

// A headless kit in a folder holding the game's data files, with replays of the committed ones put in the
// player's folder under names of our choosing.
class ReplayListTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.CopyFromSource("data");
        ASSERT_EQ(KitInit(), 0);
        ClearInput();
        std::copy(std::begin(DefaultPadBindings), std::end(DefaultPadBindings), PadBindings);
    }
    void TearDown() override {
        ClearInput();
        KitEnd();
    }

    void PutReplay(const std::string& fileName, const char* committed, bool damaged = false) const {
        std::string bytes = ReadCommitted(committed);
        if (damaged) bytes[bytes.size() / 2] ^= 0x20;
        folder.WriteFile(UserFile(std::string(ReplayFolder) + "/" + fileName), bytes);
    }

    static std::string ReadCommitted(const char* name) {
        FILE* file = std::fopen((std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/" + name).c_str(), "rb");
        std::string bytes;
        char buffer[4096];
        size_t got = 0;
        while (file != nullptr && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
        if (file != nullptr) std::fclose(file);
        return bytes;
    }

    static std::unique_ptr<Scenes> Frame(Scenes& scene, std::initializer_list<int> keys = {}, int pad = 0) {
        return StepScene(scene, keys, pad);
    }

    TempFolder folder;
};

// Newest first by the moment in the names (a later game of the same second above), names the game did not make
// after them; each row says its date and time, the stage reached and how the run ended, its length and the
// ranking name it carries; a damaged file stands in its place saying why it cannot be watched.
TEST_F(ReplayListTest, RowsStandNewestFirstAndSayWhatEachRunDid) {
    PutReplay(NameOf(0), "gameover.flr");
    PutReplay(NameOf(100, 1, RankingRowName{"ABC", 16000}), "full.flr");
    PutReplay(NameOf(100, 2), "stage0.flr");
    PutReplay(NameOf(50), "gameover.flr", true);
    PutReplay("kept by hand.flr", "gameover.flr");
    folder.WriteFile(UserFile(std::string(ReplayFolder) + "/notes.txt"), "not a replay");

    ReplayListScene list;
    list.WaitUntilAllRead();
    ASSERT_EQ(list.Count(), 5u);
    const std::vector<ReplayRowColumns> expected = {
        {"2026-12-17 12:01:40", "練習ステージ 中断 (Esc)", "1:10", ""},
        {"2026-12-17 12:01:40", "ステージ3 クリア", "4:40", "ABC"},
        {"2026-12-17 12:00:50", "見られません: damaged (wrong checksum)", "", ""},
        {"2026-12-17 12:00:00", "ステージ1 ゲームオーバー", "0:19", ""},
        {"kept by hand.flr", "ステージ1 ゲームオーバー", "0:19", ""},
    };
    for (size_t row = 0; row < expected.size(); ++row) {
        const ReplayRowColumns shown = list.Row(row);
        EXPECT_EQ(shown, expected[row]) << "row " << row << ": " << shown.when << " | " << shown.what << " | "
                                        << shown.length << " | " << shown.name;
    }

    ASSERT_TRUE(UseLanguage(English));
    EXPECT_EQ(list.Row(1), (ReplayRowColumns{"2026-12-17 12:01:40", "Stage 3 cleared", "4:40", "ABC"}));
    EXPECT_THAT(list.Row(2).what, StartsWith("cannot be watched: "));
    ASSERT_TRUE(UseLanguage(Japanese));
}

// A run of play version 1 (recorded before play's maths became the platform's own) is a sound file of another
// game's rules: its row names both versions, in the player's language, instead of calling it damaged.
TEST_F(ReplayListTest, ARunOfAnotherPlayVersionSaysWhichVersions) {
    folder.CopyFromSource("tests/fixtures/play_version_1/gameover.flr");
    folder.WriteFile(UserFile(std::string(ReplayFolder) + "/" + NameOf(0)),
                     folder.ReadFile("tests/fixtures/play_version_1/gameover.flr"));
    ReplayListScene list;
    list.WaitUntilAllRead();
    ASSERT_EQ(list.Count(), 1u);
    const std::string version = std::to_string(PlayVersion);
    EXPECT_EQ(list.Row(0).when, "2026-12-17 12:00:00");
    EXPECT_EQ(list.Row(0).what, "見られません: プレイ版 1 で記録されています (このゲームはプレイ版 " + version + ")");
    ASSERT_TRUE(UseLanguage(English));
    EXPECT_EQ(list.Row(0).what, "cannot be watched: recorded with play version 1, this game plays version " + version);
    ASSERT_TRUE(UseLanguage(Japanese));
}

// Up and down choose (wrapping), left and right, Page Up and Page Down and the pad's shoulders turn the pages of
// thirteen rows, the cursor keeping its place on the page or standing on the last row of a shorter page.
TEST_F(ReplayListTest, KeysAndThePadChooseAndTurnThePages) {
    for (int game = 0; game < 30; ++game) PutReplay(NameOf(game), "gameover.flr");
    ReplayListScene list;
    ASSERT_EQ(list.Count(), 30u);
    const struct {
        const char* name;
        std::initializer_list<int> keys;
        int pad;
        int cursor;
    } steps[] = {
        {"down", {VK_DOWN}, 0, 1},
        {"up", {VK_UP}, 0, 0},
        {"up from the first wraps", {VK_UP}, 0, 29},
        {"pad down wraps", {}, DefaultPadBindings[ActionDown], 0},
        {"pad down", {}, DefaultPadBindings[ActionDown], 1},
        {"right turns the page", {VK_RIGHT}, 0, 14},
        {"page down", {VK_NEXT}, 0, 27},
        {"past the last page", {VK_RIGHT}, 0, 27},
        {"pad's left shoulder", {}, LeftShoulderPadBit, 14},
        {"page up", {VK_PRIOR}, 0, 1},
        {"pad's right shoulder", {}, RightShoulderPadBit, 14},
        {"pad left", {}, DefaultPadBindings[ActionLeft], 1},
        {"up", {VK_UP}, 0, 0},
        {"up from the first again", {VK_UP}, 0, 29},
        {"left keeps the place", {VK_LEFT}, 0, 16},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(Frame(list, step.keys, step.pad), nullptr);
        EXPECT_EQ(list.Cursor(), step.cursor);
    }
    EXPECT_EQ(list.Page(), 1);
    for (const auto& back : {std::pair<int, int>{VK_ESCAPE, 0}, std::pair<int, int>{0, GiveUpPadBit}}) {
        ReplayListScene again;
        const std::unique_ptr<Scenes> title =
            back.first != 0 ? Frame(again, {back.first}) : Frame(again, {}, back.second);
        EXPECT_TRUE(IsTitleScene(title.get()));
    }
}

// A confirm on a damaged replay says in one line that it cannot be watched and stays; on a sound one (with Z,
// Return or the pad's attack) it watches it, and Escape from the viewer comes back to a list on the same row.
TEST_F(ReplayListTest, ConfirmWatchesAndEscapeComesBackToTheSameRow) {
    for (int game = 0; game < 15; ++game) PutReplay(NameOf(game), "gameover.flr", game == 0);
    for (const auto& confirm : {std::pair<int, int>{'Z', 0}, std::pair<int, int>{VK_RETURN, 0},
                                std::pair<int, int>{0, DefaultPadBindings[ActionAttack]}}) {
        ReplayListScene list;
        Frame(list, {VK_UP});
        ASSERT_EQ(list.Cursor(), 14);
        auto press = [&] { return confirm.first != 0 ? Frame(list, {confirm.first}) : Frame(list, {}, confirm.second); };
        EXPECT_EQ(press(), nullptr);
        EXPECT_THAT(list.Refusal(), HasSubstr("damaged (wrong checksum)"));
        Frame(list, {VK_UP});
        EXPECT_EQ(list.Refusal(), "") << "moving clears the refusal";
        std::unique_ptr<Scenes> viewer = press();
        ASSERT_NE(dynamic_cast<ReplayViewerScene*>(viewer.get()), nullptr);
        for (int shown = 0; shown < 30; ++shown) Frame(*viewer);
        std::unique_ptr<Scenes> back = Frame(*viewer, {VK_ESCAPE});
        viewer.reset();
        auto* listAgain = dynamic_cast<ReplayListScene*>(back.get());
        ASSERT_NE(listAgain, nullptr);
        EXPECT_EQ(listAgain->Cursor(), 13);
        EXPECT_EQ(listAgain->Page(), 1);
    }
}

// The evolve key (C) or its pad button makes the chosen replay into a video, the list staying while the panel is
// up: a damaged one is refused in the refusal's line; Escape stops an export under way and leaves no file, and
// only a second Escape, once the panel is closed, leaves the list.
TEST_F(ReplayListTest, TheChosenReplayIsMadeIntoAVideoAndTheExportCanBeStopped) {
    UseGameFilesFolder(FLOEWARD_SOURCE_DIR);
    UseVideoProgram(FLOEWARD_VIDEO_PROGRAM);
    PutReplay(NameOf(0), "gameover.flr");
    PutReplay(NameOf(10), "gameover.flr", true);
    ReplayListScene list;
    list.WaitUntilAllRead();
    EXPECT_EQ(Frame(list, {'C'}), nullptr);
    EXPECT_THAT(list.Refusal(), HasSubstr("damaged (wrong checksum)"));
    EXPECT_FALSE(list.ExportPanel().Shown());

    Frame(list, {VK_DOWN});
    EXPECT_EQ(Frame(list, {}, DefaultPadBindings[ActionEvolve]), nullptr);
    ASSERT_TRUE(list.ExportPanel().Shown());
    // The export works in a process of its own: the list's frames leave it the time it takes.
    const auto frameAWhile = [&] {
        Frame(list);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    while (list.ExportPanel().Job().State() == VideoExportState::Running && list.ExportPanel().Job().Done() == 0) {
        frameAWhile();
    }
    ASSERT_EQ(list.ExportPanel().Job().State(), VideoExportState::Running) << list.ExportPanel().Job().Problem();
    EXPECT_EQ(Frame(list, {VK_ESCAPE}), nullptr);
    while (list.ExportPanel().Job().State() == VideoExportState::Running) frameAWhile();
    EXPECT_EQ(list.ExportPanel().Job().State(), VideoExportState::Cancelled);
    EXPECT_TRUE(list.ExportPanel().Shown()) << "what came of it stays until closed";
    const fs::path videos = fs::path(list.ExportPanel().Job().VideoPath()).parent_path();
    EXPECT_TRUE(fs::is_empty(videos));

    EXPECT_EQ(Frame(list, {VK_ESCAPE}), nullptr);
    EXPECT_FALSE(list.ExportPanel().Shown());
    EXPECT_TRUE(IsTitleScene(Frame(list, {VK_ESCAPE}).get()));
    UseVideoProgram("");
    UseGameFilesFolder("");
}

// No replays yet: one line says so, and the way back is all the keys there are.
TEST_F(ReplayListTest, AnEmptyFolderSaysThereAreNoReplaysYet) {
    ReplayListScene list;
    EXPECT_EQ(list.Count(), 0u);
    TextDrawRecorder texts;
    EXPECT_EQ(Frame(list, {'Z'}), nullptr);
    std::vector<std::string> drawn;
    for (const DrawnText& text : TextDrawRecorder::Drawn()) drawn.push_back(text.text);
    EXPECT_THAT(drawn, ::testing::Contains("リプレイはまだありません"));
    EXPECT_THAT(drawn, ::testing::Contains("Esc / Back : タイトルへ"));
    EXPECT_TRUE(IsTitleScene(Frame(list, {VK_ESCAPE}).get()));
}

// The ranking table from the title offers the runs its rows keep: up and down choose, a confirm on a kept run
// watches it and comes back to the table on that row; a row without one leads to the title, and one whose file
// is damaged says it cannot be watched. The table after a name entry offers nothing.
TEST_F(ReplayListTest, TheRankingTableWatchesTheRunsOfItsRows) {
    folder.WriteFile(UserFile("rank.txt"), "ABC 16000 4\nXYZ 17000 2\nQQQ 18000 1\n");
    PutReplay(NameOf(10, 1, RankingRowName{"ABC", 16000}), "full.flr");
    PutReplay(NameOf(20, 1, RankingRowName{"QQQ", 18000}), "full.flr", true);

    std::unique_ptr<Scenes> table(MakeRankingScene());
    auto& rank = dynamic_cast<RankScene&>(*table);
    EXPECT_TRUE(rank.offersReplays);
    EXPECT_TRUE(rank.rowHasReplay[0]);
    EXPECT_FALSE(rank.rowHasReplay[1]);
    Frame(rank, {VK_DOWN});
    Frame(rank, {VK_DOWN});
    EXPECT_EQ(Frame(rank, {'Z'}), nullptr);
    EXPECT_TRUE(rank.replayRefused);
    Frame(rank, {VK_UP});
    EXPECT_TRUE(IsTitleScene(Frame(rank, {'Z'}).get())) << "a row without a kept run";

    std::unique_ptr<Scenes> again(MakeRankingScene());
    std::unique_ptr<Scenes> viewer = Frame(*again, {VK_RETURN});
    ASSERT_NE(dynamic_cast<ReplayViewerScene*>(viewer.get()), nullptr);
    again.reset();
    for (int shown = 0; shown < 30; ++shown) Frame(*viewer);
    std::unique_ptr<Scenes> back = Frame(*viewer, {}, GiveUpPadBit);
    viewer.reset();
    auto* tableAgain = dynamic_cast<RankScene*>(back.get());
    ASSERT_NE(tableAgain, nullptr);
    EXPECT_EQ(tableAgain->chosenRow, 0);
    EXPECT_TRUE(tableAgain->offersReplays);

    RankScene afterNameEntry(15000, 3);
    Frame(afterNameEntry, {'Z'});
    ASSERT_FALSE(afterNameEntry.InNameEntry());
    EXPECT_FALSE(afterNameEntry.offersReplays);
    EXPECT_TRUE(IsTitleScene(Frame(afterNameEntry, {VK_RETURN}).get()));
}

// Keys down from the frame after present n on; what the viewer showed, seen at each present.
std::map<int, std::vector<int>> KeysAfterPresent;
int Presents = 0;
uint32_t FramesWatched = 0;
int ListsShown = 0;

int PresentAndScriptNextFrame() {
    GfxDropFrame();
    if (const auto* viewer = dynamic_cast<const ReplayViewerScene*>(CurrentScene)) {
        FramesWatched = std::max(FramesWatched, viewer->Frame());
    }
    if (dynamic_cast<const ReplayListScene*>(CurrentScene) != nullptr) ++ListsShown;
    const auto keys = KeysAfterPresent.find(++Presents);
    if (keys != KeysAfterPresent.end()) {
        uint8_t state[KeyboardStateSize] = {};
        for (int key : keys->second) state[key] = KeyDownBit;
        UseScriptedKeyboard(state);
    }
    return 0;
}

// Through the program's own frame loop, games being recorded as in play: the list watches its replay for a
// second, Escape comes back to the list, Escape again to the title, whose last item ends the program. The run
// was watched, and the player's folder holds the one replay it held: watching recorded nothing.
TEST(ReplayListInTheGame, TheListWatchesAndComesBackThroughTheFrameLoop) {
    TempFolder folder;
    folder.CopyFromSource("data");
    const std::string name = NameOf(0);
    {
        std::ifstream committed(std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/gameover.flr", std::ios::binary);
        folder.WriteFile(UserFile(std::string(ReplayFolder) + "/" + name),
                         std::string(std::istreambuf_iterator<char>(committed), {}));
    }
    KeysAfterPresent = {{2, {VK_RETURN}}, {3, {}},       {63, {VK_ESCAPE}}, {64, {}},
                        {66, {VK_ESCAPE}}, {67, {}},     {70, {VK_UP}},     {71, {}}, {73, {VK_RETURN}}};
    Presents = 0;
    FramesWatched = 0;
    ListsShown = 0;
    const uint8_t noKeys[KeyboardStateSize] = {};
    UseScriptedKeyboard(noKeys);
    PresentFrame = PresentAndScriptNextFrame;
    Options options;
    options.check = true;  // headless, as fast as it goes
    RecordGames(true);
    RunApp(options, MakeReplayListScene);
    RecordGames(false);
    PresentFrame = GfxPresent;
    UseScriptedKeyboard(nullptr);

    EXPECT_EQ(FramesWatched, 60u) << "a second of the run, one frame a frame at 1x";
    // A scene that hands over shows once more: three frames of the list before watching, three after.
    EXPECT_EQ(ListsShown, 3 + 3) << "the list before watching, and again after";
    EXPECT_EQ(ListUserFolder(ReplayFolder), std::vector<std::string>{name});
}

}  // namespace
