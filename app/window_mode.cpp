/*
 * Settles how the window opens, later steps winning: the saved settings, the fitting size if the
 * saved scale is not on offer, then the command line.
 */
#include "app/window_mode.h"

#include <algorithm>
#include <vector>

DisplaySettings StartingDisplay(const Options& options) {
    DisplaySettings settings = ReadDisplaySettings();
    const std::vector<double> offered = OfferedWindowScales();
    if (std::find(offered.begin(), offered.end(), settings.windowScale) == offered.end()) {
        settings.windowScale = FitDisplayScale;
    }
    // Applied after that check, so "--scale 1.3" holds even when 1.3 is not offered.
    if (options.scale > 0) settings.windowScale = options.scale;
    switch (options.startMode) {
        case StartMode::Fullscreen:
            settings.fullscreen = true;
            break;
        case StartMode::Windowed:
            settings.fullscreen = false;
            break;
        case StartMode::Remembered:
            break;
    }
    return settings;
}
