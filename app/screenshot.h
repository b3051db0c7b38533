#pragma once
// F12 saves the frame as the scene drew it, at the game's own 1000 x 800 whatever the window's size, as a PNG in
// Floeward/ in the player's pictures folder (os/user_folders.h), named by the date and time it was taken:
// "20261215-213005.png", and "20261215-213005-2.png" and on for more in the same second. A notice says for a
// second where it went (screen_notice.h), or that it could not be saved; the game goes on either way. F12 is
// never a key of the game, and a screenshot changes nothing in play.

#include <ctime>
#include <string>

// The window procedure asks on F12; the frame loop saves the next frame once its scene has drawn.
void AskForScreenshot();
// Saves the frame when asked since the last call, and shows where it went. A folder that cannot be made or
// written is said on screen and in one line on stderr.
void TakeScreenshotIfAsked();
// The folder screenshots go into, from the environment now; it may not exist yet.
std::string ScreenshotFolder();
// The name of the `count`th screenshot (from 1) of the second `moment`, in local time.
std::string ScreenshotName(std::time_t moment, int count);
