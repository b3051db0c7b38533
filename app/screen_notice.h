#pragma once
// A line the program itself shows over the frame for a second (a screenshot saved, or not), part of no scene and
// of no play: the frame loop draws it over the frame after the scene drew, and puts back what it covered before
// the next frame's scene draws, so that a scene that leaves the back buffer as it stands (a paused game) never
// keeps it and a frame saved from the scene's drawing never shows it.
//
// Drawing it sets the clip area to the whole screen and no blending, as every scene leaves them.

#include <string>

// Shows `text` in `colour` (GfxColor) for the next second of frames, in place of any notice showing.
void ShowNotice(const std::string& text, int colour);
// Before the scene draws: what the last frame's notice covered, back in place.
void ClearNoticeFromFrame();
// After the scene drew: the notice over the frame while it lasts. Counts one frame of its second.
void DrawNotice();
// The text showing; empty when none. For tests.
const std::string& NoticeShowing();
// Forgets any notice and lets its font go, before the kit ends.
void EndNotice();
