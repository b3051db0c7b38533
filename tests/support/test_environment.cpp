// Every test program runs headless and reads the texts' catalogues from the build folder, however it is
// started (ctest or by hand). A variable already set is kept, so a run can still pick another driver.

#include <cstdlib>

namespace {

#ifndef FLOEWARD_LOCALE_DIR
#define FLOEWARD_LOCALE_DIR "locale"
#endif

const bool environmentSet = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("FLOEWARD_LOCALE_DIR", FLOEWARD_LOCALE_DIR, 0);
    return true;
}();

}  // namespace
