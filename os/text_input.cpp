/*
 * Gathers typed text in one string while a flag is on. SDL events and TypeText append to it, and
 * TakeTypedText hands it over and empties it; starting or stopping drops whatever was not taken.
 */
#include "os/text_input.h"

#include <SDL.h>

#include "os/os_local.h"

namespace {

bool textInputOn = false;
std::string typed;

}  // namespace

void StartTextInput() {
    textInputOn = true;
    typed.clear();
    // The flag is set even without SDL's video, so TypeText works with no window.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StartTextInput();
}

void StopTextInput() {
    textInputOn = false;
    typed.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StopTextInput();
}

bool TextInputOn() { return textInputOn; }

std::string TakeTypedText() {
    std::string taken;
    taken.swap(typed);
    return taken;
}

void TypeText(const std::string& text) {
    if (textInputOn) typed += text;
}

void NoteTextEvent(const SDL_Event& event) {
    if (!textInputOn) return;
    if (event.type == SDL_TEXTINPUT) typed += event.text.text;
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) typed += '\b';
}
