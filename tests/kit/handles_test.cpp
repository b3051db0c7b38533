/*
 * Checks how long picture and font handles live and what they give once released. Each picture
 * test loads files from the temporary folder, uses the handle, releases it through GfxFreeImage,
 * GfxFreeAllImages or KitEnd, and expects later calls to return -1 and later loads to give higher
 * numbers. Two tests go below the handle to the decoded file: a load must match the file's present
 * content, whether the kit has decoded it before or preloaded it in the background.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "kit/kit.h"
#include "tests/support/headless_kit.h"
#include "tests/support/png_files.h"
#include "tests/support/stderr_line.h"

namespace {

class HandlesTest : public HeadlessKitTest {
protected:
    void SetUp() override {
        HeadlessKitTest::SetUp();
        // Three by two, so that width * 10 + height is 32 and swapped sizes, giving 23, would be
        // noticed.
        ASSERT_TRUE(fixtures::WriteArgbPng("dot.png", 3, 2, std::vector<uint32_t>(6, 0xFFFF0000u)));
    }
};

// Every way a picture handle can be used, each giving -1 for a handle that names no picture.
std::vector<int> PictureResults(int image) {
    int width = 0;
    int height = 0;
    // Braces evaluate their elements from left to right, so the release comes last. With a live
    // handle this call would therefore also free the picture.
    return {GfxGetImageSize(image, &width, &height), GfxDrawImage(0, 0, image, 1),
            GfxDrawImageStretched(0, 0, 9, 9, image, 1), GfxDrawImagePart(0, 0, 0, 0, 1, 1, image, 1, 0),
            GfxFreeImage(image, 0)};
}

TEST_F(HandlesTest, PictureHandlesAreNeverReusedAndDeadOnesDoNothing) {
    std::set<int> seen;
    for (int i = 0; i < 3; ++i) {
        const int image = GfxLoadImage("dot.png", 0);
        ASSERT_GE(image, 1);
        // insert reports false in second for a number seen before, so a reused handle fails here.
        EXPECT_TRUE(seen.insert(image).second) << image;
        int width = 0;
        int height = 0;
        EXPECT_EQ(GfxGetImageSize(image, &width, &height), 0);
        EXPECT_EQ(width * 10 + height, 32);
        EXPECT_EQ(GfxFreeImage(image, 0), 0);
        EXPECT_EQ(PictureResults(image), std::vector<int>(5, -1)) << "released " << image;
    }
    EXPECT_EQ(PictureResults(-1), std::vector<int>(5, -1));
    EXPECT_EQ(PictureResults(0), std::vector<int>(5, -1));

    const int kept = GfxLoadImage("dot.png", 0);
    EXPECT_EQ(seen.count(kept), 0u);
    // Restarts the kit within the test; TearDown ends the second run.
    KitEnd();
    ASSERT_EQ(KitInit(), 0);
    EXPECT_EQ(GfxDrawImage(0, 0, kept, 1), -1) << "KitEnd releases every picture";
    EXPECT_GT(GfxLoadImage("dot.png", 0), kept) << "not even a restarted kit reuses a handle";
    EXPECT_EQ(GfxGetPixel(0, 0), 0) << "no dead handle drew anything";
}

TEST_F(HandlesTest, FreeAllReleasesEveryPicture) {
    const int first = GfxLoadImage("dot.png", 0);
    const int second = GfxLoadImage("dot.png", 0);
    ASSERT_GT(second, first);
    EXPECT_EQ(GfxFreeAllImages(0), 0);
    EXPECT_EQ(PictureResults(first), std::vector<int>(5, -1));
    EXPECT_EQ(PictureResults(second), std::vector<int>(5, -1));
    EXPECT_GT(GfxLoadImage("dot.png", 0), second);
}

// What a load of the picture gives: its width * 10 + height and its top-left colour drawn opaque; -1 when it
// does not load.
int LoadedShape(const char* path, int& colour) {
    const int image = GfxLoadImage(path, 0);
    if (image < 1) return -1;
    int width = 0;
    int height = 0;
    GfxGetImageSize(image, &width, &height);
    // Drawn opaque, so the colour read back is the file's own, with nothing of the back buffer
    // mixed in.
    GfxDrawImage(0, 0, image, 0);
    colour = GfxGetPixel(0, 0);
    // Releasing the handle each time means a later load cannot lean on a picture still in use.
    GfxFreeImage(image, 0);
    return width * 10 + height;
}

// A file is decoded once, but a load always gives what the file holds now.
TEST_F(HandlesTest, LoadsFollowTheFileThoughItIsDecodedOnce) {
    const struct {
        const char* name;
        std::function<void()> change;
        int shape;
        int colour;
    } cases[] = {
        {"the first load", [] {}, 32, 0xFF0000},
        {"the same file again", [] {}, 32, 0xFF0000},
        {"rewritten with another picture",
         [] { fixtures::WriteArgbPng("dot.png", 4, 1, std::vector<uint32_t>(4, 0xFF0000FFu)); }, 41, 0x0000FF},
        {"removed", [] { std::filesystem::remove("dot.png"); }, -1, 0},
        {"written again", [] { fixtures::WriteArgbPng("dot.png", 1, 1, {0xFF00FF00u}); }, 11, 0x00FF00},
    };
    // The rows build on each other and their order matters: each change acts on the dot.png the
    // previous row left, and the second row repeats the first to load an unchanged file.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.change();
        int colour = 0;
        int shape = 0;
        if (row.shape == -1) {
            // A load that fails must also say so, in one line that names the file.
            EXPECT_TRUE(PrintsOneLineWith([&] { shape = LoadedShape("dot.png", colour); }, {"dot.png"}));
        } else {
            shape = LoadedShape("dot.png", colour);
            EXPECT_EQ(colour, row.colour);
        }
        EXPECT_EQ(shape, row.shape);
    }
}

// The pictures of a folder, or one picture, decoded in the background load as they are, whenever the loads come;
// a file that is no picture still fails at its load with its line.
TEST_F(HandlesTest, PreloadedPicturesLoadAsTheyAre) {
    const uint32_t colours[] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
    std::filesystem::create_directories("img");
    for (int i = 0; i < 4; ++i) {
        // Each picture has its own width, 200 to 203, as well as its own colour, so a load that
        // returned another file's picture would fail on both.
        const std::vector<uint32_t> pixels(static_cast<size_t>((200 + i) * 100), colours[i]);
        fixtures::WriteArgbPng("img/p" + std::to_string(i) + ".png", 200 + i, 100, pixels);
    }
    folder_.WriteFile("img/broken.png", "not a picture");
    folder_.WriteFile("img/notes.txt", "not a picture either");
    for (int preloads = 0; preloads < 2; ++preloads) {
        SCOPED_TRACE(preloads == 0 ? "while the preloader runs" : "after a second preload, one by one");
        // The first round loads straight after the folder preload starts, so a load may come
        // before, during or after its file's decoding. The second preloads single files in another
        // order and leaves out p1 and p2, so loads with and without a preload mix.
        if (preloads == 0) {
            EXPECT_EQ(GfxPreloadImages("img"), 0);
        } else {
            // The broken file is accepted here with 0; its error only appears when it is loaded.
            for (const char* path : {"img/p3.png", "img/p0.png", "img/broken.png"}) EXPECT_EQ(GfxPreloadImage(path), 0);
        }
        for (int i = 0; i < 4; ++i) {
            int colour = 0;
            EXPECT_EQ(LoadedShape(("img/p" + std::to_string(i) + ".png").c_str(), colour), (200 + i) * 10 + 100);
            EXPECT_EQ(colour, static_cast<int>(colours[i] & 0xFFFFFF));
        }
        EXPECT_TRUE(PrintsOneLineWith([] { EXPECT_EQ(GfxLoadImage("img/broken.png", 0), -1); }, {"img/broken.png"}));
    }
    EXPECT_EQ(GfxPreloadImages("no-such-folder"), 0);
    EXPECT_EQ(GfxPreloadImage(nullptr), -1);
}

TEST_F(HandlesTest, FortyFontsAtOnceTheDefaultIncluded) {
    std::set<int> fonts;
    // Starts at 1 because the default font takes one of the FontLimit places.
    for (int i = 1; i < FontLimit; ++i) {
        // A face that does not exist still gets a valid font, so the test does not depend on
        // installed fonts.
        const int font = FontCreate("NoSuchFace", 12, -1, -1, -1, -1, 0, -1, -1);
        ASSERT_GE(font, 1) << "font " << i + 1 << " of " << FontLimit;
        EXPECT_TRUE(fonts.insert(font).second);
    }
    EXPECT_EQ(FontCreate("NoSuchFace", 12, -1, -1, -1, -1, 0, -1, -1), -1) << "the 41st font";

    const int released = *fonts.begin();
    EXPECT_EQ(FontDelete(released), 0);
    EXPECT_EQ(FontDelete(released), -1);
    EXPECT_EQ(FontDrawFormat(0, 0, 0xFFFFFF, released, "x"), -1);
    EXPECT_EQ(FontDrawFormat(0, 0, 0xFFFFFF, -1, "x"), -1);
    const int replacement = FontCreate("NoSuchFace", 12, -1, -1, -1, -1, 0, -1, -1);
    // rbegin is the highest handle given out so far: the freed place is used again, but its number
    // is not.
    EXPECT_GT(replacement, *fonts.rbegin()) << "room again, under a new handle";
    EXPECT_EQ(GfxGetPixel(0, 0), 0);
}

}  // namespace
