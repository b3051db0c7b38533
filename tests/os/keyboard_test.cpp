/*
 * Checks how SDL's keys become desktop virtual-key codes and how the keyboard state is read under
 * them. The mapping tests are plain tables; the state tests first feed in a scripted keyboard,
 * then go back to SDL's own. Script and SDL state are shared by the process, so each test must
 * leave no script, no held key and no video subsystem behind.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>

#include "os/keyboard.h"
#include "os/os_local.h"

namespace {

// The scancode is a plain int so that the table can hold values outside SDL's enumeration, such as
// -1. An expected 0 means the key has no code.
struct MappingCase {
    const char* name;
    int scancode;
    SDL_Keycode keycode;
    int expected;
};

}  // namespace

TEST(KeyMapping, ScancodeAndLayoutGiveTheDesktopKeyCode) {
    // Letters follow the layout and digits the position. The key at Q that types a gives 'A',
    // while the key at 1 that types an ampersand still gives '1'. A letter's position counts only
    // when the layout is unknown: D gives 'D', but the M key typing a comma gives 0, not 'M'.
    const MappingCase cases[] = {
        {"up", SDL_SCANCODE_UP, SDLK_UP, VK_UP},
        {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, VK_DOWN},
        {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, VK_LEFT},
        {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, VK_RIGHT},
        {"return", SDL_SCANCODE_RETURN, SDLK_RETURN, VK_RETURN},
        {"keypad enter is return", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, VK_RETURN},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, VK_ESCAPE},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, VK_SPACE},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, VK_BACK},
        {"tab", SDL_SCANCODE_TAB, SDLK_TAB, VK_TAB},
        {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, VK_LSHIFT},
        {"right shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, VK_RSHIFT},
        {"left control", SDL_SCANCODE_LCTRL, SDLK_LCTRL, VK_LCONTROL},
        {"right control", SDL_SCANCODE_RCTRL, SDLK_RCTRL, VK_RCONTROL},
        {"first letter", SDL_SCANCODE_A, SDLK_a, 'A'},
        {"game letter Z", SDL_SCANCODE_Z, SDLK_z, 'Z'},
        {"letter with an unknown layout", SDL_SCANCODE_D, SDLK_UNKNOWN, 'D'},
        {"French layout: A where QWERTY has Q", SDL_SCANCODE_Q, SDLK_a, 'A'},
        {"German layout: Z where QWERTY has Y", SDL_SCANCODE_Y, SDLK_z, 'Z'},
        {"French layout: M beside L", SDL_SCANCODE_SEMICOLON, SDLK_m, 'M'},
        {"French layout: comma on the M key", SDL_SCANCODE_M, SDLK_COMMA, 0},
        {"digit one", SDL_SCANCODE_1, SDLK_1, '1'},
        {"digit nine", SDL_SCANCODE_9, SDLK_9, '9'},
        {"digit zero after nine", SDL_SCANCODE_0, SDLK_0, '0'},
        {"French digit row by position", SDL_SCANCODE_1, SDLK_AMPERSAND, '1'},
        {"keypad one", SDL_SCANCODE_KP_1, SDLK_KP_1, 0x61},
        {"keypad zero", SDL_SCANCODE_KP_0, SDLK_KP_0, 0x60},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, 0x70},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, 0x7B},
        {"key with no code", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0},
        {"scancode out of range", SDL_NUM_SCANCODES, SDLK_UNKNOWN, 0},
        {"negative scancode", -1, SDLK_UNKNOWN, 0},
    };
    for (const MappingCase& row : cases) {
        EXPECT_EQ(VirtualKeyOf(row.scancode, row.keycode), row.expected) << row.name;
    }
}

// Only the sided codes have a generic one; a letter, or VK_SHIFT itself, gives 0.
TEST(KeyMapping, ModifierSidesShareTheirGenericCode) {
    const struct {
        int key;
        int generic;
    } cases[] = {
        {VK_LSHIFT, VK_SHIFT}, {VK_RSHIFT, VK_SHIFT}, {VK_LCONTROL, VK_CONTROL}, {VK_RCONTROL, VK_CONTROL},
        {VK_LMENU, VK_MENU},   {VK_RMENU, VK_MENU},   {'Z', 0},                  {VK_SHIFT, 0},
    };
    for (const auto& row : cases) EXPECT_EQ(GenericVirtualKeyOf(row.key), row.generic) << "key " << row.key;
}

TEST(KeyboardState, ScriptedStateIsGivenBackUntilTheRealKeyboardReturns) {
    std::array<uint8_t, KeyboardStateSize> script{};
    script['Z'] = KeyDownBit;
    // A second bit beside the down bit shows that whole bytes are given back, not just up or down.
    script[VK_LEFT] = KeyDownBit | 0x01;
    UseScriptedKeyboard(script.data());
    script['C'] = KeyDownBit;  // the state was copied; later changes to the caller's array are not seen

    std::array<uint8_t, KeyboardStateSize> state;
    // Filled with a value the script does not hold, so a byte the call left unwritten would differ
    // from the expected zero.
    state.fill(0x55);
    ASSERT_TRUE(GetKeyboardState(state.data()));
    std::array<uint8_t, KeyboardStateSize> expected{};
    expected['Z'] = KeyDownBit;
    expected[VK_LEFT] = KeyDownBit | 0x01;
    EXPECT_EQ(state, expected);

    UseScriptedKeyboard(nullptr);
    // Without a script the state comes from SDL, so the empty keyboard expected below depends on
    // video not being started.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    state.fill(0x55);
    ASSERT_TRUE(GetKeyboardState(state.data()));
    EXPECT_EQ(state, (std::array<uint8_t, KeyboardStateSize>{})) << "no display: no key is down";
    EXPECT_FALSE(GetKeyboardState(nullptr));
}

// SDL's key state as the message pump leaves it: a side key held sets its generic code too. The dummy video
// driver has no keyboard, so the test writes into the array SDL hands out.
TEST(KeyboardState, SideModifiersFromSdlAlsoSetTheirGenericKeys) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    int count = 0;
    auto* down = const_cast<Uint8*>(SDL_GetKeyboardState(&count));
    // The right Alt key lies beyond both scancodes written below, so this check keeps the writes
    // inside SDL's array.
    ASSERT_GT(count, SDL_SCANCODE_RALT);
    down[SDL_SCANCODE_LSHIFT] = 1;
    down[SDL_SCANCODE_RCTRL] = 1;
    std::array<uint8_t, KeyboardStateSize> state{};
    // The result is only kept here and asserted after the clean-up: a failing ASSERT leaves the
    // test at once and would leave the keys held and the subsystem running for later tests.
    const bool read = GetKeyboardState(state.data());
    down[SDL_SCANCODE_LSHIFT] = 0;
    down[SDL_SCANCODE_RCTRL] = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ASSERT_TRUE(read);
    const struct {
        int key;
        bool held;
    } rows[] = {{VK_LSHIFT, true},  {VK_SHIFT, true},     {VK_RCONTROL, true}, {VK_CONTROL, true},
                {VK_RSHIFT, false}, {VK_LCONTROL, false}, {VK_MENU, false}};
    // Left Shift must set VK_SHIFT but not VK_RSHIFT, and with no Alt key held VK_MENU stays up.
    for (const auto& row : rows) EXPECT_EQ(state[row.key] == KeyDownBit, row.held) << "key " << row.key;
}
