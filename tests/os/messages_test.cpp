/*
 * Drives the message queue from both ends: posted messages and pushed SDL events are taken out
 * with PeekMessage, and DispatchMessage hands them to the window's current procedure. The
 * procedures log into the shared RecordedCalls list, so order and arguments can be checked
 * afterwards. WindowTest cases get a window on the dummy driver with an empty queue and record;
 * the MessageQueue cases do without a window and drain the queue themselves first.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "os/keyboard.h"
#include "os/sdl_window.h"
#include "os/text_input.h"
#include "tests/os/window_probe.h"

namespace {

// QuittingProc destroys this window on WM_CLOSE, so a test has to set it before the first dispatch
// to that procedure.
WindowHandle LoopWindow = nullptr;

// Shaped like the game's loop procedure: close destroys the window, destroy ends the loop.
LResult QuittingProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    // Recording comes first because WM_DESTROY arrives while WM_CLOSE is still being handled;
    // recorded afterwards, the two would be listed in reverse.
    RecordingProcB(window, message, wParam, lParam);
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (message == WM_CLOSE) DestroyWindow(LoopWindow);
    return 0;
}

// A procedure that hands the window over to RecordingProcB while handling its first message.
LResult SwappingProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    RecordedCalls().push_back({'S', window, message, wParam, lParam});
    // The swap counts from the next dispatch on; the running call still finishes and returns its
    // own result.
    SetWindowProc(window, RecordingProcB);
    return 7;
}

}  // namespace

TEST_F(WindowTest, EachMessageGoesToTheProcedureCurrentWhenItIsDispatched) {
    SetWindowProc(window_, SwappingProc);
    // All three keys are queued before anything is dispatched. If a message were tied to the
    // procedure current when it was posted, all of them would reach SwappingProc.
    for (WParam key : {WParam{'A'}, WParam{'B'}, WParam{'C'}}) ASSERT_TRUE(PostMessage(window_, WM_KEYDOWN, key, 0));

    Message message;
    ASSERT_TRUE(PeekMessage(&message));
    EXPECT_EQ(DispatchMessage(&message), 7) << "the procedure's result";
    ASSERT_TRUE(PeekMessage(&message));
    DispatchMessage(&message);
    // SetWindowProc returns the procedure it replaces, which shows that the swap made inside
    // SwappingProc took hold.
    EXPECT_EQ(SetWindowProc(window_, RecordingProcA), RecordingProcB);
    ASSERT_TRUE(PeekMessage(&message));
    DispatchMessage(&message);

    ASSERT_EQ(RecordedCalls().size(), 3u);
    // Each pair is the procedure's mark and the key it should have received: 'A' went to
    // SwappingProc, 'B' to RecordingProcB, 'C' to RecordingProcA.
    const char expected[][2] = {{'S', 'A'}, {'B', 'B'}, {'A', 'C'}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(RecordedCalls()[i].procedure, expected[i][0]) << "message " << i;
        EXPECT_EQ(RecordedCalls()[i].wParam, static_cast<WParam>(expected[i][1])) << "message " << i;
        EXPECT_EQ(RecordedCalls()[i].window, window_);
    }
}

TEST_F(WindowTest, CloseRunsThroughDestroyToQuitInTheFrameLoop) {
    LoopWindow = window_;
    SetWindowProc(window_, QuittingProc);
    ASSERT_TRUE(PostMessage(window_, WM_CLOSE, 0, 0));
    // This waits behind WM_CLOSE, so its window is already gone when its turn comes.
    ASSERT_TRUE(PostMessage(window_, WM_KEYDOWN, VK_SPACE, 0));

    Message message;
    int passes = 0;
    // The limit of 10 passes keeps a WM_QUIT that never comes from hanging the test run.
    while (message.message != WM_QUIT && passes < 10) {
        ++passes;
        // An empty peek still counts as a pass, so a pass spent on the dropped key would raise the
        // count from 2 to 3.
        if (!PeekMessage(&message)) continue;
        TranslateMessage(&message);
        // WM_QUIT goes through here too before the loop condition sees it, yet the record holds
        // just two calls: it reached no procedure.
        DispatchMessage(&message);
    }

    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(passes, 2) << "the key for the destroyed window is dropped; the next pass takes WM_QUIT";
    ASSERT_EQ(RecordedCalls().size(), 2u);
    EXPECT_EQ(RecordedCalls()[0].message, WM_CLOSE);
    EXPECT_EQ(RecordedCalls()[1].message, WM_DESTROY);
    EXPECT_FALSE(IsOpen());
}

TEST(MessageQueue, QuitComesAfterPostedMessagesWithItsExitCodeAndReachesNoProcedure) {
    DrainQueue();
    RecordedCalls().clear();
    // Quitting is requested before the keys are posted, so plain first-in, first-out order would
    // put WM_QUIT at the front.
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessage(nullptr, WM_KEYDOWN, VK_UP, 0));
    ASSERT_TRUE(PostMessage(nullptr, WM_KEYUP, VK_UP, 0));

    const std::vector<Message> taken = DrainQueue();
    ASSERT_EQ(MessageKinds(taken), (std::vector<unsigned>{WM_KEYDOWN, WM_KEYUP, WM_QUIT}));
    EXPECT_EQ(taken[2].wParam, 3u);
    EXPECT_EQ(taken[2].window, nullptr);
    for (const Message& message : taken) EXPECT_EQ(DispatchMessage(&message), 0);
    EXPECT_TRUE(RecordedCalls().empty()) << "no window: nothing to call";
    Message none;
    EXPECT_FALSE(PeekMessage(&none)) << "WM_QUIT is taken once";
}

TEST(MessageQueue, WorksWithoutSdlVideo) {
    // If SDL video were already running, the check at the end would prove nothing.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    DrainQueue();
    ASSERT_TRUE(PostMessage(nullptr, WM_PAINT, 1, 2));
    Message message;
    ASSERT_TRUE(PeekMessage(&message));
    EXPECT_EQ(message.message, WM_PAINT);
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(message.lParam, 2);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "peeking starts no SDL";
}

// One SDL key event and the message it must turn into; the expected fields are compared with the
// message's kind, wParam and lParam.
struct KeyEventCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    Uint32 type;
    Uint8 repeat;
    unsigned expectedMessage;
    WParam expectedKey;
    LParam expectedFlags;
};

TEST_F(WindowTest, DesktopKeysBecomeKeyMessagesWithVirtualKeyCodes) {
    // Bit 30 says the key was down before, bit 31 that it is being released, and the low 1 is the
    // repeat count. An auto-repeat is thus 0x40000001 and a release, which carries both bits,
    // 0xC0000001.
    constexpr LParam Repeat = LParam{1} << 30;
    constexpr LParam Released = LParam{1} << 31;
    const KeyEventCase cases[] = {
        {"Z down", SDL_SCANCODE_Z, SDLK_z, SDL_KEYDOWN, 0, WM_KEYDOWN, 'Z', 1},
        {"Z auto-repeat", SDL_SCANCODE_Z, SDLK_z, SDL_KEYDOWN, 1, WM_KEYDOWN, 'Z', 1 | Repeat},
        {"Z up", SDL_SCANCODE_Z, SDLK_z, SDL_KEYUP, 0, WM_KEYUP, 'Z', 1 | Repeat | Released},
        {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, SDL_KEYDOWN, 0, WM_KEYDOWN, VK_LEFT, 1},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, SDL_KEYDOWN, 0, WM_KEYDOWN, VK_RETURN, 1},
        {"right shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, SDL_KEYDOWN, 0, WM_KEYDOWN, VK_SHIFT, 1},
        {"left control up", SDL_SCANCODE_LCTRL, SDLK_LCTRL, SDL_KEYUP, 0, WM_KEYUP, VK_CONTROL, 1 | Repeat | Released},
    };
    for (const KeyEventCase& row : cases) {
        SDL_Event event{};
        event.type = row.type;
        event.key.type = row.type;
        event.key.state = row.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = row.repeat;
        event.key.windowID = SDL_GetWindowID(SdlWindowOf(window_));
        event.key.keysym.scancode = row.scancode;
        event.key.keysym.sym = row.keycode;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << row.name;

        Message message;
        ASSERT_TRUE(PeekMessage(&message)) << row.name;
        EXPECT_EQ(message.window, window_) << row.name;
        EXPECT_EQ(message.message, row.expectedMessage) << row.name;
        EXPECT_EQ(message.wParam, row.expectedKey) << row.name;
        EXPECT_EQ(message.lParam, row.expectedFlags) << row.name;
    }
}

TEST_F(WindowTest, KeysWithoutACodeAndMouseInputMakeNoMessages) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_APPLICATION;
    key.key.keysym.sym = SDLK_APPLICATION;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEMOTION;
    ASSERT_EQ(SDL_PushEvent(&mouse), 1);

    EXPECT_TRUE(DrainQueue().empty());
    // With a null buffer SDL_PeepEvents only counts the matching events and removes none.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION), 0)
        << "mouse input is not left to fill SDL's queue";
}

TEST_F(WindowTest, PadInputIsDroppedFromSdlsQueueAndPadDeviceEventsStay) {
    SDL_Event event{};
    for (Uint32 type : {SDL_CONTROLLERAXISMOTION, SDL_JOYBUTTONDOWN, SDL_CONTROLLERDEVICEADDED}) {
        event.type = type;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    EXPECT_TRUE(DrainQueue().empty()) << "the pad makes no messages";
    // The range ends just before SDL_CONTROLLERDEVICEADDED, so the event that is meant to stay is
    // not counted.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_JOYAXISMOTION, SDL_CONTROLLERBUTTONUP), 0);
    // SDL_GETEVENT also removes the event, so it does not linger in the queue.
    EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEADDED), 1);
}

// While the text input is on, typed text and Backspace (its repeats too) are gathered in their order with the
// keys; off, typed text is dropped from SDL's queue and nothing is gathered.
TEST_F(WindowTest, TheTextInputGathersTypedTextAndBackspacesInOrder) {
    const auto pushText = [](const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The event holds its text in a fixed array; SDL_strlcpy cuts longer text to fit and still
        // ends it with a null.
        SDL_strlcpy(event.text.text, text, sizeof event.text.text);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    const auto pushBackspace = [](Uint8 repeat) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
        event.key.keysym.sym = SDLK_BACKSPACE;
        event.key.repeat = repeat;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    // Typed while the input is off, this must also be absent from the first text taken below,
    // which starts at "ab".
    pushText("x");
    DrainQueue();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT), 0);
    StartTextInput();
    pushText("ab");
    pushBackspace(0);
    pushBackspace(1);
    pushText("\xe3\x81\x82:");
    DrainQueue();
    // A Backspace is kept as a '\b' and erases nothing here: the press and its repeat give two,
    // after "ab" and before the later text.
    EXPECT_EQ(TakeTypedText(), "ab\b\b\xe3\x81\x82:");
    // Taking the text empties it, so a second take finds nothing.
    EXPECT_EQ(TakeTypedText(), "");
    StopTextInput();
    pushText("c");
    DrainQueue();
    EXPECT_EQ(TakeTypedText(), "");
}

struct CharacterCase {
    const char* name;
    int key;
    bool shifted;
    int expected;  // 0: no WM_CHAR
};

TEST(MessageQueue, TranslateMakesWmCharForKeysThatTypeACharacter) {
    const CharacterCase cases[] = {
        {"letter", 'Z', false, 'z'},   {"shifted letter", 'Z', true, 'Z'},   {"digit", '7', false, '7'},
        {"shifted digit", '7', true, 0}, {"space", VK_SPACE, false, ' '},   {"return", VK_RETURN, false, '\r'},
        {"escape", VK_ESCAPE, false, 0x1B}, {"backspace", VK_BACK, false, 0x08}, {"arrow", VK_LEFT, false, 0},
        {"shift itself", VK_SHIFT, true, 0},
    };
    for (const CharacterCase& row : cases) {
        DrainQueue();
        std::array<uint8_t, KeyboardStateSize> keys{};
        if (row.shifted) keys[VK_SHIFT] = KeyDownBit;
        // The key-down message has no field for Shift, so the modifier has to come from the
        // keyboard state.
        UseScriptedKeyboard(keys.data());

        const Message keyDown{nullptr, WM_KEYDOWN, static_cast<WParam>(row.key), 1};
        EXPECT_EQ(TranslateMessage(&keyDown), row.expected != 0) << row.name;
        // The WM_CHAR is posted to the queue, not returned, so the test looks for it there.
        const std::vector<Message> taken = DrainQueue();
        if (row.expected == 0) {
            EXPECT_TRUE(taken.empty()) << row.name;
        } else {
            ASSERT_EQ(taken.size(), 1u) << row.name;
            EXPECT_EQ(taken[0].message, WM_CHAR) << row.name;
            EXPECT_EQ(taken[0].wParam, static_cast<WParam>(row.expected)) << row.name;
        }
    }
    // The scripted keys must not reach the tests that run later.
    UseScriptedKeyboard(nullptr);
    const Message keyUp{nullptr, WM_KEYUP, 'Z', 0};
    EXPECT_FALSE(TranslateMessage(&keyUp)) << "only key-down types";
}
