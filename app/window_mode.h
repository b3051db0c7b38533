#pragma once
// The window's mode and size at start: as the player left them in "window.txt" (scene_services/
// display_settings.h, where F11 and the sound settings change them while the game runs), with --scale,
// --fullscreen and --window choosing otherwise for the run they start.

#include "app/options.h"
#include "scene_services/display_settings.h"

// The kept settings with the command line over them. A size kept for a larger display than this one opens
// fitted to it.
DisplaySettings StartingDisplay(const Options& options);
