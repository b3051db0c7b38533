// PadState: the first game controller through SDL's game controller support (its mapping database, with
// SDL_GAMECONTROLLERCONFIG honoured by SDL itself), or else the first raw joystick. Pads may come and go
// while the game runs: each call updates SDL's view, drops a pad that was unplugged and looks for one when
// none is open.
//
// Buttons of a game controller, numbered so that the default bindings (attack = button 1, evolve = button 2,
// choice left = button 5, choice right = button 7) fall on A, B and the two shoulder buttons:
//
//   button  1 A (south)          button  8 right trigger       button 15 paddle 1
//   button  2 B (east)           button  9 Back / Select       button 16 paddle 2
//   button  3 X (west)           button 10 Start               button 17 paddle 3
//   button  4 Y (north)          button 11 left stick press    button 18 paddle 4
//   button  5 left shoulder      button 12 right stick press   button 19 touchpad press
//   button  6 left trigger       button 13 Guide
//   button  7 right shoulder     button 14 Misc (share / capture)
//
// These are the numbers of PadState's bits (button k + 1 is 0x10 << k); the key configuration and the game's
// documents show a binding by its bit length, k + 5, so A is "button 5" there, beside the pad's own name for it
// (PadButtonName).
//
// A trigger counts as down past 35 % of its travel, like the stick. Directions come from the left stick and
// the d-pad. A raw joystick gives its buttons in its own order (joystick button k is button k + 1), its
// first two axes as the stick and its first hat as the d-pad.

#include <SDL.h>

#include <bit>
#include <iterator>

#include "kit/kit.h"
#include "kit/pad_mapping.h"
#include "kit/subsystems.h"

namespace {

constexpr int AxisThresholdPercent = 35;
constexpr int AxisPositiveEnd = 32767;
constexpr int AxisNegativeEnd = 32768;

// One numbered controller button: an SDL button, or a trigger axis read as a button, and what it is called on
// the pads players hold: on Xbox-style pads (and any other), on PlayStation pads and on Nintendo pads (whose A, B,
// X and Y SDL gives by their labels).
struct ControllerInput {
    bool trigger;
    int id;
    const char* xboxName;
    const char* playStationName;
    const char* nintendoName;
};

constexpr ControllerInput ControllerButtons[] = {
    {false, SDL_CONTROLLER_BUTTON_A, "A", "Cross", "A"},
    {false, SDL_CONTROLLER_BUTTON_B, "B", "Circle", "B"},
    {false, SDL_CONTROLLER_BUTTON_X, "X", "Square", "X"},
    {false, SDL_CONTROLLER_BUTTON_Y, "Y", "Triangle", "Y"},
    {false, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "LB", "L1", "L"},
    {true, SDL_CONTROLLER_AXIS_TRIGGERLEFT, "LT", "L2", "ZL"},
    {false, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "RB", "R1", "R"},
    {true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, "RT", "R2", "ZR"},
    {false, SDL_CONTROLLER_BUTTON_BACK, "Back", "Share", "-"},
    {false, SDL_CONTROLLER_BUTTON_START, "Start", "Options", "+"},
    {false, SDL_CONTROLLER_BUTTON_LEFTSTICK, "LS", "L3", "LS"},
    {false, SDL_CONTROLLER_BUTTON_RIGHTSTICK, "RS", "R3", "RS"},
    {false, SDL_CONTROLLER_BUTTON_GUIDE, "Guide", "PS", "Home"},
    {false, SDL_CONTROLLER_BUTTON_MISC1, "Share", "Mic", "Capture"},
    {false, SDL_CONTROLLER_BUTTON_PADDLE1, "P1", "P1", "P1"},
    {false, SDL_CONTROLLER_BUTTON_PADDLE2, "P2", "P2", "P2"},
    {false, SDL_CONTROLLER_BUTTON_PADDLE3, "P3", "P3", "P3"},
    {false, SDL_CONTROLLER_BUTTON_PADDLE4, "P4", "P4", "P4"},
    {false, SDL_CONTROLLER_BUTTON_TOUCHPAD, "Touchpad", "Touchpad", "Touchpad"},
};
static_assert(std::size(ControllerButtons) <= PadButtonCount);

bool PadSubsystemStarted = false;
SDL_GameController* Controller = nullptr;
SDL_Joystick* Joystick = nullptr;  // only when the first pad has no game controller mapping

void ClosePad() {
    if (Controller) SDL_GameControllerClose(Controller);
    if (Joystick) SDL_JoystickClose(Joystick);
    Controller = nullptr;
    Joystick = nullptr;
}

void DropUnpluggedPad() {
    if ((Controller && !SDL_GameControllerGetAttached(Controller)) ||
        (Joystick && !SDL_JoystickGetAttached(Joystick))) {
        ClosePad();
    }
}

void OpenFirstPad() {
    const int devices = SDL_NumJoysticks();
    for (int i = 0; i < devices && !Controller; ++i) {
        if (SDL_IsGameController(i)) Controller = SDL_GameControllerOpen(i);
    }
    if (!Controller && devices > 0) Joystick = SDL_JoystickOpen(0);
}

PadReading ReadController(SDL_GameController* pad) {
    PadReading reading;
    reading.stickX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    reading.stickY = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    reading.hatUp = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    reading.hatDown = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    reading.hatLeft = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    reading.hatRight = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    for (size_t k = 0; k < std::size(ControllerButtons); ++k) {
        const ControllerInput& input = ControllerButtons[k];
        const bool down =
            input.trigger
                ? AxisPastThreshold(SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(input.id)), true)
                : SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(input.id)) != 0;
        if (down) reading.buttons |= 1u << k;
    }
    return reading;
}

PadReading ReadJoystick(SDL_Joystick* pad) {
    PadReading reading;
    if (SDL_JoystickNumAxes(pad) >= 2) {
        reading.stickX = SDL_JoystickGetAxis(pad, 0);
        reading.stickY = SDL_JoystickGetAxis(pad, 1);
    }
    if (SDL_JoystickNumHats(pad) >= 1) {
        const Uint8 hat = SDL_JoystickGetHat(pad, 0);
        reading.hatUp = (hat & SDL_HAT_UP) != 0;
        reading.hatDown = (hat & SDL_HAT_DOWN) != 0;
        reading.hatLeft = (hat & SDL_HAT_LEFT) != 0;
        reading.hatRight = (hat & SDL_HAT_RIGHT) != 0;
    }
    const int buttons = SDL_JoystickNumButtons(pad);
    for (int k = 0; k < buttons && k < PadButtonCount; ++k) {
        if (SDL_JoystickGetButton(pad, k)) reading.buttons |= 1u << k;
    }
    return reading;
}

// The PlayStation pads differ among themselves only in what their Back and Start buttons say.
const char* PlayStationName(SDL_GameControllerType type, const ControllerInput& input) {
    if (!input.trigger && input.id == SDL_CONTROLLER_BUTTON_BACK) {
        if (type == SDL_CONTROLLER_TYPE_PS3) return "Select";
        if (type == SDL_CONTROLLER_TYPE_PS5) return "Create";
    }
    if (!input.trigger && input.id == SDL_CONTROLLER_BUTTON_START && type == SDL_CONTROLLER_TYPE_PS3) return "Start";
    return input.playStationName;
}

const char* NameOn(SDL_GameController* pad, const ControllerInput& input) {
    switch (const SDL_GameControllerType type = SDL_GameControllerGetType(pad)) {
        case SDL_CONTROLLER_TYPE_PS3:
        case SDL_CONTROLLER_TYPE_PS4:
        case SDL_CONTROLLER_TYPE_PS5:
            return PlayStationName(type, input);
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
            return input.nintendoName;
        default:
            return input.xboxName;
    }
}

bool HasInput(SDL_GameController* pad, const ControllerInput& input) {
    return input.trigger ? SDL_GameControllerHasAxis(pad, static_cast<SDL_GameControllerAxis>(input.id))
                         : SDL_GameControllerHasButton(pad, static_cast<SDL_GameControllerButton>(input.id));
}

}  // namespace

bool AxisPastThreshold(int value, bool positiveSide) {
    // In integers, so that exactly 35 % is not yet past it on either side.
    if (positiveSide) return value > 0 && value * 100 > AxisThresholdPercent * AxisPositiveEnd;
    return value < 0 && -value * 100 > AxisThresholdPercent * AxisNegativeEnd;
}

int PadMaskOf(const PadReading& reading) {
    int mask = 0;
    if (reading.hatDown || AxisPastThreshold(reading.stickY, true)) mask |= PadDown;
    if (reading.hatLeft || AxisPastThreshold(reading.stickX, false)) mask |= PadLeft;
    if (reading.hatRight || AxisPastThreshold(reading.stickX, true)) mask |= PadRight;
    if (reading.hatUp || AxisPastThreshold(reading.stickY, false)) mask |= PadUp;
    for (int k = 0; k < PadButtonCount; ++k) {
        if (reading.buttons & (1u << k)) mask |= PadFirstButtonBit << k;
    }
    return mask;
}

bool PadStart() {
    // PadState brings the pads up to date itself, once a frame; left to SDL, every event pump (about a thousand
    // a second while the game waits for its next frame) would poll them.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_SENSORS, "0");
    // The kit reports a refusal, with SDL_GetError still holding the reason.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    PadSubsystemStarted = true;
    return true;
}

void PadStop() {
    ClosePad();
    if (PadSubsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        PadSubsystemStarted = false;
    }
}

// Only the first pad is read: the game never asks for another, and any other number gives 0.
int PadState(int pad) {
    if (pad != FirstPad || !PadSubsystemStarted) return 0;
    SDL_GameControllerUpdate();
    DropUnpluggedPad();
    if (!Controller && !Joystick) OpenFirstPad();
    if (Controller) return PadMaskOf(ReadController(Controller));
    if (Joystick) return PadMaskOf(ReadJoystick(Joystick));
    return 0;
}

// Only a game controller's buttons have names: a raw joystick's buttons are numbers alone.
const char* PadButtonName(int pad, int binding) {
    const auto bits = static_cast<uint32_t>(binding);
    if (pad != FirstPad || !Controller || binding < PadFirstButtonBit || !std::has_single_bit(bits)) return nullptr;
    const size_t k = std::countr_zero(bits) - std::countr_zero(static_cast<uint32_t>(PadFirstButtonBit));
    if (k >= std::size(ControllerButtons)) return nullptr;
    const ControllerInput& input = ControllerButtons[k];
    return HasInput(Controller, input) ? NameOn(Controller, input) : nullptr;
}
