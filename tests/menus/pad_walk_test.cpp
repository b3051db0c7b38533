// Every menu screen can be reached from the title and left for a new title with the pad alone, and with the
// keyboard alone: through Escape or the pad's Back where the screen has a back, else through its cancel row.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menus/config_scene.h"
#include "menus/key_con_scene.h"
#include "menus/practice_scene.h"
#include "menus/rank_scene.h"
#include "menus/title_scene.h"
#include "tests/menus/menu_fixture.h"

namespace {

enum Step { Up, Down, Confirm, Back };

// How one device gives each step: a key or pad bits.
struct Device {
    const char* name;
    int keys[4];
    int pad[4];
};

const Device Pad = {"pad", {0, 0, 0, 0}, {8, 1, 16, GiveUpPadBit}};
const Device Keyboard = {"keyboard", {VK_UP, VK_DOWN, VK_RETURN, VK_ESCAPE}, {0, 0, 0, 0}};

std::string ScreenName(const Scenes* scene) {
    if (scene == nullptr) return "none";
    if (dynamic_cast<const TitleScene*>(scene) != nullptr) return "title";
    if (dynamic_cast<const ConfigScene*>(scene) != nullptr) return "sound settings";
    if (const auto* keyCon = dynamic_cast<const KeyConScene*>(scene)) {
        return keyCon->page == KeyConPadPage ? "pad page" : "keyboard page";
    }
    if (dynamic_cast<const RankScene*>(scene) != nullptr) return "ranking";
    if (dynamic_cast<const PracticeScene*>(scene) != nullptr) return "practice";
    return "other";
}

class PadWalkTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        std::copy(std::begin(DefaultPadBindings), std::end(DefaultPadBindings), PadBindings);
    }

    // One press of the step's key or pad bits and their release, each a frame; the scene moves on to what
    // update gives, and a screen it had not shown just before is noted.
    void Take(const Device& device, Step step) {
        const int key = device.keys[step];
        const int pad = device.pad[step];
        for (bool down : {true, false}) {
            std::vector<int> pressed;
            if (down && key != 0) pressed.push_back(key);
            Frame(pressed, {}, down ? pad : 0, down ? 0 : pad);
            Scenes* next = scene->update(nullptr);
            if (next != scene.get()) scene.reset(next);
            const std::string name = ScreenName(scene.get());
            if (screens.back() != name) screens.push_back(name);
            if (!scene) return;
        }
    }

    std::unique_ptr<Scenes> scene;
    std::vector<std::string> screens;
};

TEST_F(PadWalkTest, FromTheTitleToEachMenuScreenAndBackWithOneDeviceAlone) {
    const std::vector<Step> walk = {
        Down, Down, Down, Confirm,                              // sound settings
        Down, Down, Down, Down, Down, Down, Down, Down, Down, Confirm,  // its cancel row
        Down, Down, Down, Confirm,                              // sound settings again
        Back,                                                   //
        Down, Down, Down, Confirm, Down, Down, Confirm,         // through the sound settings to the pad page
        Back,                                                   //
        Down, Down, Down, Confirm, Down, Down, Confirm, Up, Up, Up, Up, Confirm,  // keyboard page
        Back,                                                   //
        Up, Up, Confirm,                                        // ranking
        Back,                                                   //
        Down, Confirm,                                          // practice menu
        Back,
    };
    for (const Device& device : {Pad, Keyboard}) {
        SCOPED_TRACE(device.name);
        scene = std::make_unique<TitleScene>();
        screens = {"title"};
        for (Step step : walk) {
            Take(device, step);
            ASSERT_TRUE(scene);
        }
        EXPECT_EQ(screens, (std::vector<std::string>{"title", "sound settings", "title", "sound settings", "title",
                                                     "sound settings", "pad page", "title", "sound settings",
                                                     "pad page", "keyboard page", "title", "ranking", "title",
                                                     "practice", "title"}));
    }
}

}  // namespace
