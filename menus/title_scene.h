#pragma once
// The title screen: the title picture, the looping title music and the menu Start, Practice, Replays, Config,
// Rank, Exit. Holding D while choosing Start starts the practice stage.

#include "menus/press_hint.h"
#include "scene_services/scenes.h"

// Menu rows, top to bottom.
constexpr int TitleItemStart = 0;
constexpr int TitleItemPractice = 1;
constexpr int TitleItemReplays = 2;
constexpr int TitleItemConfig = 3;
constexpr int TitleItemRank = 4;
constexpr int TitleItemExit = 5;
constexpr int TitleItemCount = 6;

class TitleScene : public Scenes {
public:
    // Touches nothing of the kit: the picture, the music and the volumes come with the first update.
    TitleScene() = default;
    // Stops and frees the music and releases the picture.
    ~TitleScene() override;

    // Loads picture, music and volumes on the first call; then the menu. Gives a new GameScene for Start, the
    // practice menu for Practice, the replay list for Replays, a new ConfigScene or RankScene (the table) for
    // Config and Rank, null for Exit, this scene otherwise.
    Scenes* update(Scenes* host) override;
    void draw() override;

    int cursor = TitleItemStart;
    // -1 until the first update: a title drawn before it (by a GameScene that has just taken it on) shows no
    // picture and plays nothing.
    int picture = -1;
    bool loaded = false;
    int music = -1;
    int musicPercent = 0;
    int effectPercent = 0;  // read with the music percent; the title plays no effects

private:
    void Load();
    // The scene the item under the cursor leads to.
    Scenes* Choose();

    PressHint hint_;
};
