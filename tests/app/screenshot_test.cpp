#include "app/screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/screen_notice.h"
#include "kit/kit.h"
#include "os/keyboard.h"
#include "os/messages.h"
#include "scene_services/input.h"
#include "scene_services/scenes.h"
#include "tests/support/png_files.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/stderr_line.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The notice's band at the top of the screen, and a little more.
constexpr int BandRows = 40;

// Draws its picture over the whole screen on its first frame only, then leaves the back buffer as it stands, as
// a paused game does: whatever is drawn over it stays unless it is put back.
class StillScene : public Scenes {
public:
    explicit StillScene(int picture) : picture_(picture) {}
    Scenes* update(Scenes*) override { return this; }
    void draw() override {
        if (drawn_) return;
        GfxDrawImage(0, 0, picture_, 0);
        drawn_ = true;
    }

private:
    int picture_;
    bool drawn_ = false;
};

// The loop on a headless kit with a still scene of a picture that tells every pixel apart; the player's pictures
// folder is home/Bilder, as a German desktop's user-dirs.dirs names it.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        const uint8_t noKeys[KeyboardStateSize] = {};
        UseScriptedKeyboard(noKeys);
        folder_.WriteFile("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        ASSERT_EQ(KitInit(), 0);
        ASSERT_TRUE(WriteScenePicture());
        picture_ = GfxLoadImage("scene.png", 0);
        ASSERT_GT(picture_, 0);
        CurrentScene = new StillScene(picture_);
        ASSERT_TRUE(RunFrame());
        scene_ = Screen();
    }
    void TearDown() override {
        delete CurrentScene;
        CurrentScene = nullptr;
        EndNotice();
        KitEnd();
        UseScriptedKeyboard(nullptr);
    }

    static bool WriteScenePicture();
    static void PressF12() { LoopWindowProc(nullptr, WM_KEYDOWN, VK_F12, 0); }
    fs::path Shots() const { return folder_.Path() / "home/Bilder/Floeward"; }

    std::vector<fs::path> ShotsTaken() const {
        std::vector<fs::path> shots;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(Shots(), error)) shots.push_back(entry.path());
        return shots;
    }

    // The saved picture drawn over the whole screen, as its pixels.
    static std::vector<int> Drawn(const fs::path& shot) {
        const int image = GfxLoadImage(shot.c_str(), 0);
        int width = 0;
        int height = 0;
        GfxGetImageSize(image, &width, &height);
        EXPECT_EQ(width, KitScreenWidth);
        EXPECT_EQ(height, KitScreenHeight);
        ClearScreen(0);
        GfxDrawImage(0, 0, image, 0);
        GfxFreeImage(image, 0);
        return Screen();
    }

    TempFolder folder_;
    int picture_ = -1;
    std::vector<int> scene_;  // the back buffer as the scene drew it
};

bool ScreenshotTest::WriteScenePicture() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < KitScreenHeight; ++y) {
        for (int x = 0; x < KitScreenWidth; ++x) {
            pixels.push_back(0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) >> 2 & 0xFF));
        }
    }
    return fixtures::WriteArgbPng("scene.png", KitScreenWidth, KitScreenHeight, pixels);
}

// The notice lies over the top band for a second of frames, then the scene's frame is whole again, though the
// scene draws nothing more; a screenshot taken while it shows is still the scene's frame alone.
TEST_F(ScreenshotTest, TheFrameIsSavedWithoutTheNoticeWhichGoesAfterASecond) {
    const auto expectNoticeOverTheTopBandOnly = [this] {
        const std::vector<int> shown = Screen();
        EXPECT_NE(shown, scene_);
        EXPECT_TRUE(std::equal(shown.begin() + BandRows * KitScreenWidth, shown.end(),
                               scene_.begin() + BandRows * KitScreenWidth));
    };
    PressF12();
    ASSERT_TRUE(RunFrame());
    std::vector<fs::path> shots = ShotsTaken();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".png");
    EXPECT_NE(NoticeShowing().find(shots[0].string()), std::string::npos) << NoticeShowing();
    for (int frame = 1; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        expectNoticeOverTheTopBandOnly();
        ASSERT_TRUE(RunFrame());
    }
    PressF12();
    ASSERT_TRUE(RunFrame());
    int framesShown = 1;
    while (!NoticeShowing().empty()) {
        SCOPED_TRACE(framesShown);
        expectNoticeOverTheTopBandOnly();
        ASSERT_TRUE(RunFrame());
        ASSERT_LE(++framesShown, 60);
    }
    EXPECT_EQ(framesShown, 60) << "a second of frames from the second shot";
    expectNoticeOverTheTopBandOnly();
    ASSERT_TRUE(RunFrame());
    EXPECT_EQ(Screen(), scene_) << "the notice is gone";
    shots = ShotsTaken();
    ASSERT_EQ(shots.size(), 2u);
    for (const fs::path& shot : shots) {
        SCOPED_TRACE(shot.filename().string());
        EXPECT_EQ(Drawn(shot), scene_);
    }
}

// Another screenshot in the same second takes the next free name; names taken are never written over.
TEST_F(ScreenshotTest, ATakenNameIsPassedOver) {
    const std::time_t now = std::time(nullptr);
    fs::create_directories(Shots());
    // This second and the next, should the clock turn meanwhile.
    for (const std::time_t second : {now, now + 1}) std::ofstream(Shots() / ScreenshotName(second, 1)) << "taken";
    PressF12();
    ASSERT_TRUE(RunFrame());
    const std::vector<fs::path> shots = ShotsTaken();
    ASSERT_EQ(shots.size(), 3u);
    int taken = 0;
    for (const fs::path& shot : shots) {
        const std::string name = shot.filename().string();
        if (name == ScreenshotName(now, 2) || name == ScreenshotName(now + 1, 2)) {
            EXPECT_EQ(Drawn(shot), scene_);
        } else {
            EXPECT_EQ(fs::file_size(shot), 5u) << name << " is as it was";
            ++taken;
        }
    }
    EXPECT_EQ(taken, 2);
}

TEST(ScreenshotName, DateAndTimeThenACountFromTheSecond) {
    std::tm moment{};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 11;
    moment.tm_mday = 15;
    moment.tm_hour = 21;
    moment.tm_min = 30;
    moment.tm_sec = 5;
    moment.tm_isdst = -1;
    const std::time_t when = std::mktime(&moment);
    EXPECT_EQ(ScreenshotName(when, 1), "20261215-213005.png");
    EXPECT_EQ(ScreenshotName(when, 2), "20261215-213005-2.png");
    EXPECT_EQ(ScreenshotName(when, 12), "20261215-213005-12.png");
}

// A folder that cannot be made: said on screen and in one line on stderr, and the game goes on.
TEST_F(ScreenshotTest, AFolderThatCannotBeWrittenIsSaidAndTheGameGoesOn) {
    // Root writes anywhere, so a plain file stands where the folder goes.
    folder_.WriteFile("home/Bilder", "");
    PressF12();
    EXPECT_TRUE(PrintsOneLineWith([] { ASSERT_TRUE(RunFrame()); },
                                  {"Floeward: cannot save a screenshot in", Shots().string()}));
    EXPECT_NE(NoticeShowing().find(Shots().string()), std::string::npos) << NoticeShowing();
    EXPECT_NE(Screen(), scene_) << "the notice shows";
    for (int frame = 0; frame < 60; ++frame) ASSERT_TRUE(RunFrame());
    EXPECT_EQ(Screen(), scene_);
    EXPECT_TRUE(fs::is_regular_file(folder_.Path() / "home/Bilder"));
}

}  // namespace
