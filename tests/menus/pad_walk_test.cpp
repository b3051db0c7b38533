// Every menu screen can be reached from the title and left for a new title with the pad alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "menus/config_scene.h"
#include "menus/key_con_scene.h"
#include "menus/rank_scene.h"
#include "menus/title_scene.h"
#include "tests/menus/menu_fixture.h"

namespace {

constexpr int PadDown = 1;
constexpr int PadAttack = 16;

class PadWalkTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        const int defaults[] = {8, 4, 1, 2, 16, 32, 256, 1024};
        std::copy(std::begin(defaults), std::end(defaults), PadBindings);
    }

    // One press of the pad bits and their release, each a frame; the scene moves on to what update gives.
    void Tap(int bits) {
        for (const auto& [now, prev] : {std::pair{bits, 0}, std::pair{0, bits}}) {
            Frame({}, {}, now, prev);
            Scenes* next = scene->update(nullptr);
            if (next != scene.get()) scene.reset(next);
            if (!scene) return;
        }
    }

    std::unique_ptr<Scenes> scene;
};

TEST_F(PadWalkTest, FromTheTitleToEachScreenAndBackWithThePadAlone) {
    struct Walk {
        const char* name;
        std::vector<int> taps;
        const std::type_info& reached;
        std::vector<int> tapsBack;
    };
    const Walk walks[] = {
        {"sound settings, left by cancel",
         {PadDown, PadAttack},
         typeid(ConfigScene),
         {PadDown, PadDown, PadDown, PadDown, PadDown, PadDown, PadDown, PadAttack}},
        {"sound settings, left by Back", {PadDown, PadAttack}, typeid(ConfigScene), {PadBackBit}},
        {"key configuration, left by cancel",
         {PadDown, PadAttack, PadDown, PadDown, PadAttack},
         typeid(KeyConScene),
         {PadDown, PadDown, PadDown, PadDown, PadDown, PadDown, PadDown, PadDown, PadDown, PadDown, PadDown,
          PadAttack}},
        {"ranking", {PadDown, PadDown, PadAttack}, typeid(RankScene), {PadAttack}},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.name);
        scene = std::make_unique<TitleScene>();
        for (int bits : walk.taps) Tap(bits);
        ASSERT_TRUE(scene);
        EXPECT_EQ(typeid(*scene), walk.reached);
        for (int bits : walk.tapsBack) Tap(bits);
        ASSERT_TRUE(scene);
        EXPECT_EQ(typeid(*scene), typeid(TitleScene));
    }
}

}  // namespace
