#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "kit/kit.h"
#include "tests/support/headless_kit.h"
#include "tests/support/png_files.h"

namespace {

class HandlesTest : public HeadlessKitTest {
protected:
    void SetUp() override {
        HeadlessKitTest::SetUp();
        ASSERT_TRUE(fixtures::WriteArgbPng("dot.png", 3, 2, std::vector<uint32_t>(6, 0xFFFF0000u)));
    }
};

// Every way a picture handle can be used, each giving -1 for a handle that names no picture.
std::vector<int> PictureResults(int image) {
    int width = 0;
    int height = 0;
    return {GfxGetImageSize(image, &width, &height), GfxDrawImage(0, 0, image, 1),
            GfxDrawImageStretched(0, 0, 9, 9, image, 1), GfxDrawImagePart(0, 0, 0, 0, 1, 1, image, 1, 0),
            GfxFreeImage(image, 0)};
}

TEST_F(HandlesTest, PictureHandlesAreNeverReusedAndDeadOnesDoNothing) {
    std::set<int> seen;
    for (int i = 0; i < 3; ++i) {
        const int image = GfxLoadImage("dot.png", 0);
        ASSERT_GE(image, 1);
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

TEST_F(HandlesTest, FortyFontsAtOnceTheDefaultIncluded) {
    std::set<int> fonts;
    for (int i = 1; i < FontLimit; ++i) {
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
    EXPECT_GT(replacement, *fonts.rbegin()) << "room again, under a new handle";
    EXPECT_EQ(GfxGetPixel(0, 0), 0);
}

}  // namespace
