/*
 * Checks how a pad's stick, hat and buttons become one integer mask, and what names its buttons
 * are given. The first tests pass hand-built readings straight to the mapping functions. The
 * fixture's tests go the whole way: they attach an SDL virtual joystick, set its inputs, and read
 * the result back through PadState or PadButtonName. The fixture holds one device index and one
 * open handle, so a pad has to be unplugged before the next is plugged in. Inputs keep their
 * values until set again, so the table loops return them to rest before each row.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "kit/kit.h"
#include "kit/pad_mapping.h"
#include "kit/subsystems.h"

namespace {

// Leaves the hat and buttons as PadReading initialises them. The table needs those defaults to be
// neutral: Stick(0, 0) must give a mask of 0.
PadReading Stick(int x, int y) {
    PadReading reading;
    reading.stickX = x;
    reading.stickY = y;
    return reading;
}

// Bit 0 stands for button 1. The mask holds the buttons four places higher, above the directions,
// so bit 4 (button 5) is expected as 0x100.
PadReading Buttons(uint32_t bits) {
    PadReading reading;
    reading.buttons = bits;
    return reading;
}

// The four sides are separate flags, so a hat diagonal is two of them set at once.
PadReading Hat(bool up, bool down, bool left, bool right) {
    PadReading reading;
    reading.hatUp = up;
    reading.hatDown = down;
    reading.hatLeft = left;
    reading.hatRight = right;
    return reading;
}

// One row of the mask table. The whole mask is compared, so a stray extra bit fails a row just as
// a missing one does.
struct MaskCase {
    const char* name;
    PadReading reading;
    int expected;
};

TEST(PadMapping, ReadingBecomesTheKitsBitMask) {
    // 35 % of the way to the end: 11468.45 of 32767 to the right and down, 11468.8 of 32768 to the left and up.
    const MaskCase cases[] = {
        {"centred, nothing down", Stick(0, 0), 0},
        {"right at 35 % exactly is not yet past it", Stick(11468, 0), 0},
        {"right just past 35 %", Stick(11469, 0), PadRight},
        {"left at 35 % exactly is not yet past it", Stick(-11468, 0), 0},
        {"left just past 35 %", Stick(-11469, 0), PadLeft},
        {"down is positive y", Stick(0, 32767), PadDown},
        {"up is negative y", Stick(0, -32768), PadUp},
        {"diagonal gives both axes", Stick(-20000, 20000), PadLeft | PadDown},
        {"hat up and right", Hat(true, false, false, true), PadUp | PadRight},
        {"hat down and left", Hat(false, true, true, false), PadDown | PadLeft},
        {"hat and stick on the same side count once",
         [] {
             // The stick is far past the threshold and the hat points the same way, so both ask
             // for PadDown. The bits have to be combined with OR; adding them would carry into
             // another bit.
             PadReading reading = Stick(0, 30000);
             reading.hatDown = true;
             return reading;
         }(),
         PadDown},
        {"button 1", Buttons(1u << 0), 0x10},
        {"button 2", Buttons(1u << 1), 0x20},
        {"button 5", Buttons(1u << 4), 0x100},
        {"button 7", Buttons(1u << 6), 0x400},
        {"button 24, the last one", Buttons(1u << 23), 0x10 << 23},
        {"buttons past 24 are not reported", Buttons(0xFF000000u), 0},
        {"every button", Buttons(0xFFFFFFFFu), 0x0FFFFFF0},
        {"buttons and directions together",
         [] {
             // Both ends of the axis range together with buttons 1 and 2: bits 0x3 must arrive as
             // 0x30 beside the two directions.
             PadReading reading = Stick(32767, -32768);
             reading.buttons = 0x3;
             return reading;
         }(),
         PadRight | PadUp | 0x10 | 0x20},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's name
    // tells which one it was.
    for (const MaskCase& row : cases) {
        EXPECT_EQ(PadMaskOf(row.reading), row.expected) << row.name;
    }
}

// Triggers go through the same threshold as the stick, from their rest at 0 to the positive end.
TEST(PadMapping, TriggerThresholdOnThePositiveSide) {
    EXPECT_FALSE(AxisPastThreshold(0, true));
    EXPECT_FALSE(AxisPastThreshold(11468, true));
    EXPECT_TRUE(AxisPastThreshold(11469, true));
    EXPECT_TRUE(AxisPastThreshold(32767, true));
    // These two calls fail if the sign is dropped and only the distance from rest is compared,
    // since both values lie at the far end of their side.
    EXPECT_FALSE(AxisPastThreshold(-32768, true)) << "the far negative end is not the positive side";
    EXPECT_FALSE(AxisPastThreshold(32767, false)) << "the far positive end is not the negative side";
}

// SDL's virtual joysticks stand in for pads plugged in while the game runs; PadState reads them through the
// same SDL calls as a real pad.
class PadDevice : public ::testing::Test {
protected:
    // PadStart comes first because counting and attaching joysticks needs SDL's joystick subsystem
    // running. After a failure or skip here the test body does not run, but TearDown still does,
    // so it has to cope with no pad plugged in.
    void SetUp() override {
        ASSERT_TRUE(PadStart()) << SDL_GetError();
        if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real pad is attached and would be the first pad";
    }
    // Undoes the set-up in reverse: the handle is closed before its device is detached, and both
    // happen before PadStop. The checks cover tests that plugged nothing in or already called
    // Unplug.
    void TearDown() override {
        if (pad_) SDL_JoystickClose(pad_);
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
        PadStop();
    }

    // vendor and product 0 make a pad of no known make.
    void Plug(SDL_JoystickType type, int axes, int buttons, int hats, Uint16 vendor = 0, Uint16 product = 0) {
        // Starts from all zeros, so the fields not filled in below, such as the callbacks and the
        // button and axis masks, count as not given.
        SDL_VirtualJoystickDesc description{};
        // SDL refuses to attach a description whose version is not the one it expects.
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = static_cast<Uint16>(type);
        description.vendor_id = vendor;
        description.product_id = product;
        description.naxes = static_cast<Uint16>(axes);
        description.nbuttons = static_cast<Uint16>(buttons);
        description.nhats = static_cast<Uint16>(hats);
        description.name = "test pad";
        device_ = SDL_JoystickAttachVirtualEx(&description);
        ASSERT_GE(device_, 0) << SDL_GetError();
        // Attaching gives a device index, but setting virtual inputs takes an open joystick, so
        // both are kept: the index for detaching and for SDL_IsGameController, the handle for the
        // inputs.
        pad_ = SDL_JoystickOpen(device_);
        ASSERT_NE(pad_, nullptr) << SDL_GetError();
    }

    // Needs a plugged pad. Resetting both members keeps TearDown from closing the pad a second
    // time and leaves the fixture ready for another Plug.
    void Unplug() {
        SDL_JoystickClose(pad_);
        pad_ = nullptr;
        SDL_JoystickDetachVirtual(device_);
        device_ = -1;
    }

    // -1 means no device, because 0 is a valid device index.
    int device_ = -1;
    SDL_Joystick* pad_ = nullptr;
};

// One input of a virtual pad held at a value.
struct PadInput {
    // The kind decides what the other two fields mean: index is a button, axis or hat number, and
    // value is an axis position or an SDL_HAT_ position. For a button the value is not read, as
    // listing it is enough to press it.
    enum Kind { Button, Axis, HatPosition } kind;
    int index;
    int value;
};

// Inputs absent from `held` are at rest, so an empty list is an untouched pad.
struct DeviceCase {
    const char* name;
    std::vector<PadInput> held;
    int expected;
};

TEST_F(PadDevice, GameControllerButtonsAreNumberedForTheDefaultBindings) {
    // With every controller axis and button present, SDL's controller enum values serve directly
    // as the virtual joystick's indices. There is no hat: the d-pad arrives as four buttons.
    Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_TRUE(SDL_IsGameController(device_)) << "SDL maps a virtual game controller itself";
    const auto button = [](SDL_GameControllerButton b) { return PadInput{PadInput::Button, b, 1}; };
    const auto axis = [](SDL_GameControllerAxis a, int value) { return PadInput{PadInput::Axis, a, value}; };
    // Turns a button number counted from 1 into its mask bit: number(1) is the first button bit
    // itself and number(5) lies four places above it.
    const auto number = [](int n) { return PadFirstButtonBit << (n - 1); };
    const DeviceCase cases[] = {
        {"nothing held", {}, 0},
        {"A is button 1 (attack)", {button(SDL_CONTROLLER_BUTTON_A)}, number(1)},
        {"B is button 2 (evolve)", {button(SDL_CONTROLLER_BUTTON_B)}, number(2)},
        {"X is button 3", {button(SDL_CONTROLLER_BUTTON_X)}, number(3)},
        {"Y is button 4", {button(SDL_CONTROLLER_BUTTON_Y)}, number(4)},
        {"left shoulder is button 5 (choice left)", {button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)}, number(5)},
        {"left trigger is button 6", {axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767)}, number(6)},
        {"right shoulder is button 7 (choice right)", {button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)}, number(7)},
        {"right trigger is button 8", {axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000)}, number(8)},
        {"a trigger barely pressed is not down", {axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8000)}, 0},
        {"Back is button 9", {button(SDL_CONTROLLER_BUTTON_BACK)}, number(9)},
        {"Start is button 10", {button(SDL_CONTROLLER_BUTTON_START)}, number(10)},
        {"left stick press is button 11", {button(SDL_CONTROLLER_BUTTON_LEFTSTICK)}, number(11)},
        {"right stick press is button 12", {button(SDL_CONTROLLER_BUTTON_RIGHTSTICK)}, number(12)},
        {"Guide is button 13", {button(SDL_CONTROLLER_BUTTON_GUIDE)}, number(13)},
        {"d-pad up and left",
         {button(SDL_CONTROLLER_BUTTON_DPAD_UP), button(SDL_CONTROLLER_BUTTON_DPAD_LEFT)},
         PadUp | PadLeft},
        {"d-pad down and right",
         {button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
         PadDown | PadRight},
        {"left stick right and down",
         {axis(SDL_CONTROLLER_AXIS_LEFTX, 20000), axis(SDL_CONTROLLER_AXIS_LEFTY, 20000)},
         PadRight | PadDown},
        {"right stick is not a direction", {axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767)}, 0},
    };
    for (const DeviceCase& row : cases) {
        // Clears what the previous row held, or its buttons would show up in this row's mask.
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) SDL_JoystickSetVirtualButton(pad_, b, 0);
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
            const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
            // An axis value of 0 would be a trigger pulled halfway, about 16384 once scaled. That
            // is past the threshold of 11468, so buttons 6 and 8 would appear in every row.
            SDL_JoystickSetVirtualAxis(pad_, a, static_cast<Sint16>(trigger ? -32768 : 0));  // a trigger at rest
        }
        for (const PadInput& input : row.held) {
            if (input.kind == PadInput::Button) SDL_JoystickSetVirtualButton(pad_, input.index, 1);
            if (input.kind == PadInput::Axis) {
                // Virtual trigger axes span the full range; SDL scales them to 0..32767 for the controller.
                const bool trigger =
                    input.index == SDL_CONTROLLER_AXIS_TRIGGERLEFT || input.index == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
                // Undoes that scaling in advance, so rows can give triggers in controller units:
                // 20000 becomes 7232 and reads as pressed, 8000 becomes -16768 and does not. The
                // largest, 32767, becomes 32766 and still fits Sint16.
                const int raw = trigger ? input.value * 2 - 32768 : input.value;
                SDL_JoystickSetVirtualAxis(pad_, input.index, static_cast<Sint16>(raw));
            }
        }
        // The test pumps no SDL events itself, so PadState has to bring in the values just set.
        EXPECT_EQ(PadState(1), row.expected) << row.name;
    }
}

TEST_F(PadDevice, RawJoystickGivesItsButtonsInOrderAndItsHat) {
    // An unknown type gets no controller mapping, and 30 buttons reach beyond the 24 the mask can
    // report.
    Plug(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 30, 1);
    ASSERT_FALSE(SDL_IsGameController(device_));
    const DeviceCase cases[] = {
        {"nothing held", {}, 0},
        {"joystick button 0 is button 1", {{PadInput::Button, 0, 1}}, 0x10},
        {"joystick button 23 is button 24", {{PadInput::Button, 23, 1}}, 0x10 << 23},
        {"joystick buttons past 24 are not reported", {{PadInput::Button, 24, 1}, {PadInput::Button, 29, 1}}, 0},
        {"hat left and down", {{PadInput::HatPosition, 0, SDL_HAT_LEFTDOWN}}, PadLeft | PadDown},
        {"first axes as the stick", {{PadInput::Axis, 0, -32768}, {PadInput::Axis, 1, -20000}}, PadLeft | PadUp},
    };
    // The same reset and hold as for the controller, except that neither axis is a trigger, so 0
    // is rest for both and values go in unscaled.
    for (const DeviceCase& row : cases) {
        for (int b = 0; b < 30; ++b) SDL_JoystickSetVirtualButton(pad_, b, 0);
        SDL_JoystickSetVirtualAxis(pad_, 0, 0);
        SDL_JoystickSetVirtualAxis(pad_, 1, 0);
        SDL_JoystickSetVirtualHat(pad_, 0, SDL_HAT_CENTERED);
        for (const PadInput& input : row.held) {
            if (input.kind == PadInput::Button) SDL_JoystickSetVirtualButton(pad_, input.index, 1);
            if (input.kind == PadInput::Axis)
                SDL_JoystickSetVirtualAxis(pad_, input.index, static_cast<Sint16>(input.value));
            if (input.kind == PadInput::HatPosition)
                SDL_JoystickSetVirtualHat(pad_, input.index, static_cast<Uint8>(input.value));
        }
        EXPECT_EQ(PadState(1), row.expected) << row.name;
    }
}

// PadStart ran before any device existed, so each change here must be noticed by PadState itself,
// without restarting the subsystem.
TEST_F(PadDevice, PadsPluggedAndUnpluggedWhileRunning) {
    EXPECT_EQ(PadState(1), 0) << "no pad yet";
    Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_B, 1);
    EXPECT_EQ(PadState(1), 0x20) << "found once plugged in";
    EXPECT_EQ(PadState(2), 0) << "only the first pad is read";
    Unplug();
    EXPECT_EQ(PadState(1), 0) << "gone once unplugged";
    // This time a raw joystick replaces the controller. Its button index 3 is button 4, and 0x10
    // << 3 gives 0x80.
    Plug(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    SDL_JoystickSetVirtualButton(pad_, 3, 1);
    EXPECT_EQ(PadState(1), 0x80) << "another pad plugged in later is found";
}

// The names the key configuration shows beside its numbers, for the bindings it can hold.
TEST_F(PadDevice, ControllerButtonsHaveThePadsOwnNames) {
    // These ids are all that differs between the three pads plugged in below; type, axes and
    // buttons are the same, so the differing names must come from them.
    constexpr Uint16 Sony = 0x054C;
    constexpr Uint16 DualShock4 = 0x09CC;
    constexpr Uint16 DualSense = 0x0CE6;
    const auto button = [](int n) { return PadFirstButtonBit << (n - 1); };
    struct Case {
        const char* name;
        // A mask in PadState's format, as a key binding holds it, not a button number.
        int binding;
        const char* anyPad;  // an Xbox-style or unknown make
        const char* dualShock4;
        const char* dualSense;
    };
    // A name is expected just for a single button bit the pad really has. Zero, a direction, two
    // bits together (0x30) and a negative value (-16, which has every bit from the fourth up set)
    // must all give null.
    const Case cases[] = {
        {"button 1, attack by default", button(1), "A", "Cross", "Cross"},
        {"button 2, evolve by default", button(2), "B", "Circle", "Circle"},
        {"button 4", button(4), "Y", "Triangle", "Triangle"},
        {"button 5, choice left by default", button(5), "LB", "L1", "L1"},
        {"button 6, a trigger", button(6), "LT", "L2", "L2"},
        {"button 7, choice right by default", button(7), "RB", "R1", "R1"},
        {"button 8", button(8), "RT", "R2", "R2"},
        {"button 9, giving up a paused game", button(9), "Back", "Share", "Create"},
        {"button 10, pause", button(10), "Start", "Options", "Options"},
        {"button 11", button(11), "LS", "L3", "L3"},
        {"button 13", button(13), "Guide", "PS", "PS"},
        {"button 15, a paddle", button(15), "P1", "P1", "P1"},
        {"button 19, the touchpad, which SDL's virtual pad lacks", button(19), nullptr, nullptr, nullptr},
        {"button 20: no controller button", button(20), nullptr, nullptr, nullptr},
        {"a direction", PadLeft, nullptr, nullptr, nullptr},
        {"unbound", 0, nullptr, nullptr, nullptr},
        {"two buttons", button(1) | button(2), nullptr, nullptr, nullptr},
        {"a negative binding", -button(1), nullptr, nullptr, nullptr},
    };
    const struct {
        const char* name;
        Uint16 vendor, product;
        // A pointer to member picks which column of Case holds this pad's names, so one loop
        // serves all three.
        const char* Case::*expected;
    } pads[] = {
        {"any pad", 0, 0, &Case::anyPad},
        {"DualShock 4", Sony, DualShock4, &Case::dualShock4},
        {"DualSense", Sony, DualSense, &Case::dualSense},
    };
    for (const auto& pad : pads) {
        SCOPED_TRACE(pad.name);
        Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0, pad.vendor,
             pad.product);
        // The result is dropped. PadState is what notices pads coming and going, so it is called
        // before the names are asked for.
        PadState(1);
        for (const Case& row : cases) {
            const char* name = PadButtonName(1, row.binding);
            // EXPECT_STREQ takes null as equal to null alone, so an empty string would not pass
            // for a missing name.
            EXPECT_STREQ(name, row.*pad.expected) << row.name;
        }
        EXPECT_EQ(PadButtonName(2, button(1)), nullptr) << "only the first pad is read";
        Unplug();
        // Called again for the same reason, this time so that the pad's removal is noticed.
        PadState(1);
        EXPECT_EQ(PadButtonName(1, button(1)), nullptr) << "unplugged";
    }
}

TEST_F(PadDevice, ARawJoysticksButtonsAreNumbersAlone) {
    EXPECT_EQ(PadButtonName(1, 0x10), nullptr) << "no pad";
    // The pad has eight buttons, so the one asked about exists. Its name is null because without a
    // controller mapping nothing says what is printed on it.
    Plug(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 8, 1);
    ASSERT_FALSE(SDL_IsGameController(device_));
    PadState(1);
    EXPECT_EQ(PadButtonName(1, 0x10), nullptr);
}

}  // namespace
