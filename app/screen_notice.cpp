#include "app/screen_notice.h"

#include "kit/kit.h"
#include "scene_services/game_constants.h"

namespace {

constexpr int NoticeFrames = static_cast<int>(FrameRate);  // a second
// A dark band across the top of the screen, the text on it.
constexpr int BandHeight = 36;
constexpr int BandAlpha = 192;
constexpr int FontSize = 20;
constexpr int TextX = 12;
constexpr int TextY = (BandHeight - FontSize) / 2;
// No such face: the kit takes its fixed-pitch Gothic substitute, which has the Japanese glyphs.
constexpr const char* NoticeFontFace = "Notice";

struct Notice {
    std::string text;
    int colour = 0;
    int framesLeft = 0;
    int font = -1;
    int covered = -1;  // a copy of what the band covers, taken just before it was drawn
};

Notice notice;

void WholeScreenUnblended() {
    GfxSetClipArea(0, 0, ScreenWidth, ScreenHeight);
    GfxSetBlendMode(0, 0);
}

}  // namespace

void ShowNotice(const std::string& text, int colour) {
    notice.text = text;
    notice.colour = colour;
    notice.framesLeft = NoticeFrames;
    // The notice has a font of its own: the default font's size is state the scenes rely on.
    if (notice.font < 0) notice.font = FontCreate(NoticeFontFace, FontSize, -1, -1, -1, -1, 0, -1, -1);
}

void ClearNoticeFromFrame() {
    if (notice.covered < 0) return;
    WholeScreenUnblended();
    GfxDrawImage(0, 0, notice.covered, 0);
    // The draw keeps the copied pixels until the frame is drawn.
    GfxFreeImage(notice.covered, 0);
    notice.covered = -1;
}

void DrawNotice() {
    if (notice.framesLeft == 0) return;
    notice.covered = GfxCaptureImage(0, 0, ScreenWidth, BandHeight);
    WholeScreenUnblended();
    GfxSetBlendMode(1, BandAlpha);
    GfxFillBox(0, 0, ScreenWidth, BandHeight, GfxColor(0, 0, 0), 1);
    GfxSetBlendMode(0, 0);
    FontDrawFormat(TextX, TextY, notice.colour, notice.font, "%s", notice.text.c_str());
    if (--notice.framesLeft == 0) notice.text.clear();
}

const std::string& NoticeShowing() { return notice.text; }

void EndNotice() {
    GfxFreeImage(notice.covered, 0);
    FontDelete(notice.font);
    notice = Notice{};
}
