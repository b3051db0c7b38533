// A long session in one run of the program: game after game, each paused once and lost, then the name entry.
// Hosts nest one deeper with every game (hosted_scenes.h), so whatever a host keeps for its game adds up over
// the session; the kit's fonts are the first to run out (FontLimit).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "gameplay/game_act_scene.h"
#include "gameplay/game_scene.h"
#include "kit/kit.h"
#include "menus/game_over_scene.h"
#include "menus/rank_scene.h"
#include "menus/title_scene.h"
#include "os/messages.h"
#include "scene_services/scene_makers.h"
#include "tests/gameplay/hosted_scenes.h"
#include "tests/support/scripted_app.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_draws.h"

namespace {

constexpr int SessionGames = 60;
constexpr int PauseAtFrame = 20;    // of a game's action scene
constexpr int ResumeAtFrame = 24;
constexpr int LoseAtFrame = 30;
constexpr int NameEntryFrames = 3;  // drawn before the run ends

struct Session {
    int presents = 0;
    int gamesStarted = 0;
    int gamesLost = 0;
    int actFrames = 0;           // frames of the current game's action scene
    int pausesShown = 0;         // pauses whose title was drawn
    int nameEntryFrames = 0;
    std::vector<std::string> nameEntryTexts;  // what the name entry drew in its last frame
};

Session* Active = nullptr;

bool DrawnThisFrame(const std::string& text) {
    const std::vector<DrawnText>& drawn = TextDrawRecorder::Drawn();
    return std::any_of(drawn.begin(), drawn.end(), [&text](const DrawnText& shown) { return shown.text == text; });
}

void PlayGame(GameActScene& play, bool tap) {
    Session& session = *Active;
    if (play.gameOver) return;
    ++session.actFrames;
    if (session.actFrames == PauseAtFrame || session.actFrames == ResumeAtFrame) {
        SetKeys({'P'});
    } else if (session.actFrames == LoseAtFrame) {
        while (!play.gameOver) play.Miss();
        SetKeys({});
    } else {
        SetKeys(tap ? std::initializer_list<int>{'Z'} : std::initializer_list<int>{});
    }
}

// After the last game: the name entry takes the game over's place in the innermost host, made while the game
// over still stands (with its hint's font), as a won game's results hand over to it.
void ShowNameEntry() {
    GameScene* host = InnermostHost();
    ASSERT_NE(host, nullptr);
    Scenes* entry = MakeNameEntryScene(12345, 3);
    delete host->childScene;
    host->childScene = entry;
}

int PresentAndPlay() {
    GfxPresent();
    Session& session = *Active;
    ++session.presents;
    const bool tap = session.presents % 2 == 0;
    Scenes* shown = Shown();
    auto* host = InnermostHost();
    if (host != nullptr && host->Paused() && DrawnThisFrame("PAUSE")) ++session.pausesShown;
    if (auto* entry = dynamic_cast<RankScene*>(shown); entry != nullptr && entry->InNameEntry()) {
        session.nameEntryTexts.clear();
        for (const DrawnText& text : TextDrawRecorder::Drawn()) session.nameEntryTexts.push_back(text.text);
        if (++session.nameEntryFrames == NameEntryFrames) PostQuitMessage(0);
    } else if (dynamic_cast<TitleScene*>(shown) != nullptr) {
        SetKeys(tap ? std::initializer_list<int>{'Z'} : std::initializer_list<int>{});
    } else if (auto* play = dynamic_cast<GameActScene*>(shown)) {
        if (session.actFrames == 0) ++session.gamesStarted;
        PlayGame(*play, tap);
    } else if (dynamic_cast<GameOverScene*>(shown) != nullptr) {
        if (session.actFrames != 0) ++session.gamesLost;
        session.actFrames = 0;
        if (session.gamesLost == SessionGames) {
            ShowNameEntry();
        } else {
            SetKeys(tap ? std::initializer_list<int>{'Z'} : std::initializer_list<int>{});
        }
    }
    TextDrawRecorder::Drawn().clear();
    return 0;
}

TEST(LongSession, SixtyGamesEachPausedOnceLeaveTheNameEntryItsFonts) {
    TempFolder folder;
    folder.CopyFromSource("data");
    folder.CopyFromSource("img");
    folder.CopyFromSource("sound");
    Session session;
    Active = &session;
    const TextDrawRecorder texts;
    RunAppScripted(PresentAndPlay);
    Active = nullptr;

    EXPECT_EQ(session.gamesStarted, SessionGames);
    EXPECT_EQ(session.gamesLost, SessionGames);
    EXPECT_EQ(session.pausesShown, SessionGames) << "every pause shows its texts";
    ASSERT_EQ(session.nameEntryFrames, NameEntryFrames);
    const auto& drawn = session.nameEntryTexts;
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "A"), RankingNameLength) << "the name's letters";
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                            [](const std::string& text) { return text.rfind("TIME:", 0) == 0; }))
        << "the time waiting for a name";
}

}  // namespace
