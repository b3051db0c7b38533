#include "os/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "os/os_local.h"
#include "os/sdl_window.h"

namespace {

MessageBoxObserver Observer = nullptr;

// SDL's dummy and offscreen drivers run without a display on purpose; a box must not pop up on some other
// screen then (SDL would still try the desktop's own box when it finds one).
bool RunsWithoutDisplay() {
    return IsDisplaylessDriver(SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver()
                                                                : SDL_getenv("SDL_VIDEODRIVER"));
}

// The box's words on one line of stderr, "caption: text", line breaks of the text turned into spaces.
void PrintOnOneLine(const char* text, const char* caption) {
    std::string line = std::string(caption) + ": " + text;
    for (char& character : line) {
        if (character == '\n' || character == '\r') character = ' ';
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

// The game's boxes report errors; their only button is OK.
void MessageBoxA(WindowHandle owner, const char* text, const char* caption, unsigned) {
    const char* shownText = text != nullptr ? text : "";
    const char* shownCaption = caption != nullptr ? caption : "";
    if (Observer != nullptr) {
        Observer(shownText, shownCaption);
        return;
    }
    if (RunsWithoutDisplay() ||
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, shownCaption, shownText, SdlWindowOf(owner)) != 0) {
        PrintOnOneLine(shownText, shownCaption);
    }
}

void ObserveMessageBoxes(MessageBoxObserver observer) {
    Observer = observer;
}
