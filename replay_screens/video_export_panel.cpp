/*
 * Shows one export job as a box with two phases: progress while the job runs, then its result
 * until a key closes it. Begin creates the job and raises the panel, Update moves the job on and
 * reads the keys, and Draw picks its text from the job's state. Update and Draw reach into the job
 * only while the panel is shown, which Begin guarantees by filling it first. A closed panel keeps
 * its finished job until the next Begin replaces it.
 */
#include "replay_screens/video_export_panel.h"

#include <cstdio>
#include <filesystem>

#include "kit/kit.h"
#include "menus/menu_rows.h"
#include "os/language.h"
#include "scene_services/game_constants.h"
#include "scene_services/input.h"

namespace {

// No such face: the kit takes its fixed-pitch Gothic substitute, which has the Japanese glyphs.
constexpr const char* PanelFontFace = "VideoExportPanel";
constexpr int PanelFontSize = 22;
constexpr int BoxLeft = 100;
constexpr int BoxRight = ScreenWidth - BoxLeft;
constexpr int BoxTop = 290;
constexpr int BoxBottom = 510;
constexpr int TextX = BoxLeft + 30;
constexpr int BarLeft = TextX;
constexpr int BarRight = BoxRight - 30;
// The rows share fixed heights: heading at 320, bar from 370 to 400, percentage at 420 and key
// hint at 460. Moving one means checking the others.
constexpr int BarTop = 370;
constexpr int BarHeight = 30;
constexpr int LineSpacing = 36;

int BoxColour() { return GfxColor(24, 40, 64); }
int EdgeColour() { return GfxColor(200, 220, 255); }
int TextColour() { return GfxColor(255, 255, 255); }
int BarColour() { return GfxColor(90, 190, 255); }

}  // namespace

VideoExportPanel::~VideoExportPanel() {
    if (job_) job_->Cancel();
    FontDelete(font_);
}

void VideoExportPanel::Begin(const std::string& replayPath) {
    // A fresh job each time, since Start does not reset the progress counts or the cancelling mark
    // of an earlier export.
    job_.emplace();
    job_->Start(VideoProgram(), replayPath, VideoPathFor(replayPath));
    shown_ = true;
}

void VideoExportPanel::Update() {
    if (!shown_) return;
    // The state is read before Follow, so the frame in which the export ends still returns here.
    // The press that cancels therefore cannot also close the panel, and the result gets drawn
    // first.
    if (job_->State() == VideoExportState::Running) {
        job_->Follow();
        if (BackPressed()) job_->Cancel();
        return;
    }
    if (BackPressed() || MenuConfirmPressed()) shown_ = false;
}

void VideoExportPanel::Draw() {
    if (!shown_) return;
    // Made on the first draw and kept for later ones; -1 means not made yet.
    if (font_ < 0) font_ = FontCreate(PanelFontFace, PanelFontSize, -1, -1, -1, -1, 0, -1, -1);
    GfxFillBox(BoxLeft, BoxTop, BoxRight, BoxBottom, BoxColour(), 1);
    GfxFillBox(BoxLeft, BoxTop, BoxRight, BoxBottom, EdgeColour(), 0);
    const std::string file = std::filesystem::path(job_->VideoPath()).filename().string();
    int y = BoxTop + 30;
    switch (job_->State()) {
        case VideoExportState::Running: {
            FontDrawFormat(TextX, y, TextColour(), font_, Tr("動画を書き出しています: %s"), file.c_str());
            const int filled = BarLeft + static_cast<int>((BarRight - BarLeft) * job_->Done());
            GfxFillBox(BarLeft, BarTop, filled, BarTop + BarHeight, BarColour(), 1);
            GfxFillBox(BarLeft, BarTop, BarRight, BarTop + BarHeight, EdgeColour(), 0);
            // The cast rounds down: 599 of 600 frames shows 99%, and 100% appears only when done
            // reaches the total.
            FontDrawFormat(TextX, BarTop + BarHeight + 20, TextColour(), font_, "%d%%",
                           static_cast<int>(job_->Done() * 100));
            FontDrawFormat(TextX, BoxBottom - 50, TextColour(), font_, "%s", Tr("Esc / Back : 書き出しをやめる"));
            // Leaves before the closing hint below, because here the same keys cancel.
            return;
        }
        case VideoExportState::Written:
            FontDrawFormat(TextX, y, TextColour(), font_, "%s", Tr("動画を書き出しました:"));
            FontDrawFormat(TextX, y + LineSpacing, TextColour(), font_, "%s", job_->VideoPath().c_str());
            break;
        case VideoExportState::Cancelled:
            FontDrawFormat(TextX, y, TextColour(), font_, "%s", Tr("書き出しをやめました。ファイルは残っていません。"));
            break;
        case VideoExportState::Failed:
            FontDrawFormat(TextX, y, TextColour(), font_, "%s", Tr("動画を書き出せませんでした:"));
            // Passed as an argument to "%s", so a percent sign in the export's message is not
            // taken as a format.
            FontDrawFormat(TextX, y + LineSpacing, TextColour(), font_, "%s", job_->Problem().c_str());
            break;
    }
    FontDrawFormat(TextX, BoxBottom - 50, TextColour(), font_, "%s", Tr("RETURN / Esc / Back : 閉じる"));
}
