// Every test program runs headless and reads the texts' catalogues from the build folder, however it is
// started (ctest or by hand). A driver already set is kept, so a run can still pick another one. The desktop
// is Japanese, the game's own language, whatever the developer's: a run through RunApp takes its language from
// it, and the tests after it in the same program see the texts as the game writes them.

#include <cstdlib>

namespace {

#ifndef FLOEWARD_LOCALE_DIR
#define FLOEWARD_LOCALE_DIR "locale"
#endif

const bool environmentSet = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("FLOEWARD_LOCALE_DIR", FLOEWARD_LOCALE_DIR, 0);
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    return true;
}();

}  // namespace
