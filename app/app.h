#pragma once
// The program's spine: start-up, the one window, the frame loop with its pacing, shut-down.
// Everything the game does runs inside RunApp's loop, on the thread that entered main.

#include <cstdint>
#include <functional>

#include "app/options.h"
#include "kit/kit.h"
#include "os/language.h"
#include "os/window.h"
#include "scene_services/game_constants.h"
#include "scene_services/scene_makers.h"

class Scenes;

extern WindowHandle MainWindow;
// Frames' worth of time gathered since the last frame ran; reset to 0 by every frame, surplus dropped.
extern double FrameAccumulator;
// ClockMillis reading at the previous idle pass. Starting at 0 makes the first idle pass run a frame.
extern uint32_t LastTick;
// The scene the loop drives; the loop owns it and destroys it when it stops being current.
extern Scenes* CurrentScene;

// Shows the back buffer after each frame and on WM_PAINT. GfxPresent; tests swap in a recorder to see
// where presenting falls among update, draw and the scene switch.
extern int (*PresentFrame)();

// Makes the scene the loop starts on (the game's own start is MakeTitleScene), carrying what it needs (a
// replay's stage). It is called once the kit has started, so the scene may load its pictures and sounds at once.
using FirstSceneMaker = std::function<Scenes*()>;

// Seeds chance, makes the window (sized and in the mode the options and the player's last choice ask for),
// hands it to the kit, starts the kit and makes the first scene. A replay being checked (options.check) gets
// neither window nor sound.
// 0 when all started; -1 when the window cannot be made or the kit cannot start (one line on stderr says why);
// the first scene is then never made.
int InitApp(const Options& options = {}, const FirstSceneMaker& makeFirstScene = MakeTitleScene);
// InitApp, the frame loop until the window closes or a scene ends the program, then shut-down. Without a window
// the frames run back to back, as fast as they go.
void RunApp(const Options& options = {}, const FirstSceneMaker& makeFirstScene = MakeTitleScene);

// The class's procedure, serving outside the loop: everything goes to DefWindowProc.
LResult PlainWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);
// The procedure while the loop runs: closing ends the loop, WM_PAINT shows the last frame again, F11 and
// Alt+Enter switch between window and fullscreen, F12 saves the next frame (screenshot.h), a lost focus goes into
// the next input snapshot.
LResult LoopWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// One pass of the loop: one waiting message, or else one idle pass that may run a frame and then sleeps 1 ms.
// false when the loop is over (WM_QUIT taken, or a frame ended it).
bool RunFramePass();
// One frame: snapshot, update, draw (with a screenshot asked for and the program's notice after the scene's
// drawing), present, replace. false when it ended the loop (a replay played to its
// end ends it at the snapshot).
bool RunFrame();
