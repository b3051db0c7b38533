#include "os/messages.h"

#include <SDL.h>

#include <algorithm>
#include <deque>

#include "os/keyboard.h"
#include "os/os_local.h"

// Messages come off the queue in the desktop's order: posted and input messages first, oldest first; then
// WM_QUIT once PostQuitMessage has been called; then WM_PAINT for a window that needs repainting. Like the
// desktop's, the quit and paint requests are flags, not queue entries: several expose events make one WM_PAINT.

namespace {

void ForgetQueuedMessagesOf(WindowHandle window);

// Made on first use; from then on DestroyWindow tells it of every window it destroys, so that no message outlives
// its window.
std::deque<Message>& Queue() {
    static std::deque<Message> queue = [] {
        ListenForDestroyedWindows(ForgetQueuedMessagesOf);
        return std::deque<Message>();
    }();
    return queue;
}

void ForgetQueuedMessagesOf(WindowHandle window) {
    auto& queue = Queue();
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [window](const Message& queued) { return queued.window == window; }),
                queue.end());
}

bool QuitRequested = false;
int QuitCode = 0;

// Desktop key messages carry a repeat count of 1 in bits 0-15, bit 30 set when the key was already down
// (auto-repeat) and bit 31 set when it is being released.
constexpr LParam KeyRepeatCountOne = 1;
constexpr LParam KeyWasDownBit = LParam{1} << 30;
constexpr LParam KeyReleasedBit = LParam{1} << 31;

// Keys go to the window that has the keyboard focus; the game has one window, so a key SDL reports without
// one of ours goes to the main window.
WindowHandle KeyTarget(uint32_t sdlWindowId) {
    const WindowHandle window = WindowOfSdlId(sdlWindowId);
    return window != nullptr ? window : GameWindow();
}

void QueueKey(const SDL_KeyboardEvent& key) {
    const int virtualKey = VirtualKeyOf(key.keysym.scancode, key.keysym.sym);
    if (virtualKey == 0) return;
    LParam flags = KeyRepeatCountOne;
    if (key.type == SDL_KEYUP) flags |= KeyWasDownBit | KeyReleasedBit;
    if (key.repeat != 0) flags |= KeyWasDownBit;
    const unsigned message = key.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP;
    // The desktop reports a left or right modifier under its generic code.
    const int generic = GenericVirtualKeyOf(virtualKey);
    Queue().push_back({KeyTarget(key.windowID), message, static_cast<WParam>(generic != 0 ? generic : virtualKey),
                       flags});
}

void QueueWindowEvent(const SDL_WindowEvent& event) {
    const WindowHandle window = WindowOfSdlId(event.windowID);
    if (window == nullptr) return;
    if (event.event == SDL_WINDOWEVENT_CLOSE) Queue().push_back({window, WM_CLOSE, 0, 0});
    if (event.event == SDL_WINDOWEVENT_EXPOSED) MarkForPaint(window);
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) Queue().push_back({window, WM_SETFOCUS, 0, 0});
    if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) Queue().push_back({window, WM_KILLFOCUS, 0, 0});
}

// Takes the desktop events the game has messages for. Input events nobody reads from the queue are dropped,
// so that they cannot fill SDL's queue and crowd out a close or a key: mouse, touch, typed text (unless the
// text input gathers it), and the pad's buttons, sticks and sensors, whose state SDL keeps itself for the kit to
// read. The pad's device events (attached, removed) are few and stay on SDL's queue.
void TurnDesktopEventsIntoMessages() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_PumpEvents();
    ShowPointerWhileItMoves(SDL_HasEvent(SDL_MOUSEMOTION) == SDL_TRUE);
    // Typed text comes in the key events' range below, in order with them, for the text input; the keymap's
    // news and what follows it up to the mouse are not read.
    SDL_FlushEvents(SDL_KEYMAPCHANGED, SDL_MOUSEMOTION - 1);
    SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBUTTONUP);
    SDL_FlushEvents(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONUP);
    SDL_FlushEvents(SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERSENSORUPDATE);
    SDL_FlushEvents(SDL_FINGERDOWN, SDL_MULTIGESTURE);
    SDL_FlushEvents(SDL_DROPFILE, SDL_DROPCOMPLETE);
    SDL_FlushEvents(SDL_SENSORUPDATE, SDL_SENSORUPDATE);
    SDL_Event event;
    // One range from SDL_QUIT to SDL_TEXTINPUT holds the quit, window, key and text events, so they keep their
    // order.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_TEXTINPUT) > 0) {
        NoteTextEvent(event);
        switch (event.type) {
        case SDL_QUIT:
            // SDL's quit request (the last window closed, or an interrupt) is a close of the main window.
            if (const WindowHandle main = GameWindow()) Queue().push_back({main, WM_CLOSE, 0, 0});
            break;
        case SDL_WINDOWEVENT:
            QueueWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            QueueKey(event.key);
            break;
        default:
            break;
        }
    }
}

// The character a key types on an unshifted or shifted keyboard, for the keys whose character does not depend
// on the layout's symbols; 0 for the rest.
char CharacterOfKey(int virtualKey, bool shifted) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        return static_cast<char>(shifted ? virtualKey : virtualKey - 'A' + 'a');
    }
    if (virtualKey >= '0' && virtualKey <= '9') return shifted ? 0 : static_cast<char>(virtualKey);
    switch (virtualKey) {
    case VK_SPACE:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_BACK:
    case VK_TAB:
        return static_cast<char>(virtualKey);
    default:
        return 0;
    }
}

}  // namespace

bool PeekMessage(Message* message) {
    TurnDesktopEventsIntoMessages();
    Message taken;
    if (!Queue().empty()) {
        taken = Queue().front();
        Queue().pop_front();
    } else if (QuitRequested) {
        QuitRequested = false;
        taken = {nullptr, WM_QUIT, static_cast<WParam>(QuitCode), 0};
    } else if (const WindowHandle window = TakePaintRequest()) {
        taken = {window, WM_PAINT, 0, 0};
    } else {
        return false;
    }
    if (message != nullptr) *message = taken;
    return true;
}

bool TranslateMessage(const Message* message) {
    if (message == nullptr || message->message != WM_KEYDOWN) return false;
    uint8_t keys[KeyboardStateSize];
    const bool shifted = GetKeyboardState(keys) && (keys[VK_SHIFT] & KeyDownBit) != 0;
    const char character = CharacterOfKey(static_cast<int>(message->wParam), shifted);
    if (character == 0) return false;
    Queue().push_back({message->window, WM_CHAR, static_cast<WParam>(static_cast<unsigned char>(character)),
                       message->lParam});
    return true;
}

LResult DispatchMessage(const Message* message) {
    if (message == nullptr || message->message == WM_QUIT) return 0;
    const WindowProc procedure = ProcedureOf(message->window);
    if (procedure == nullptr) return 0;
    return procedure(message->window, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int exitCode) {
    QuitRequested = true;
    QuitCode = exitCode;
}

bool PostMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    if (window != nullptr && !IsLiveWindow(window)) return false;
    Queue().push_back({window, message, wParam, lParam});
    return true;
}
