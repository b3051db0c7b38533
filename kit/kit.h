#pragma once
// The game kit: drawing, text, sound, the pad, the random generator and the clock.
// This is the one header the game includes to reach them.
//
// Handles (pictures, sounds, fonts) are ints of 1 or more, never reused within a run. A failed load or
// creation gives -1; any operation given -1 or a released handle does nothing and gives -1.
// Coordinates are back-buffer pixels, origin top-left, y downward. Rectangles include their left and top
// edges and exclude their right and bottom edges.
// Texts are UTF-8.

#include <cstdint>

#include "os/window.h"

constexpr int KitScreenWidth = 1000;
constexpr int KitScreenHeight = 800;

// Renders into the game's own window; called before KitInit. 0, or -1 when the kit is already started or
// the window is null. Without it, KitInit starts headless: the same decoding, drawing and mixing, no window.
// The back buffer may live in the window's memory: once the window is destroyed, draw nothing more before
// GfxPresent (which then moves it back into the kit) or KitEnd.
int KitUseWindow(WindowHandle window);
// 1 = windowed. The kit only ever runs windowed; 0 is accepted and ignored.
int KitWindowed(int windowed);
// 0 before KitInit: the kit opens no audio device, and the mixer advances only through SndPullSamples, as under
// SDL's "dummy" driver. For checking a replay, which must be silent. 1 (the default) plays through a device.
// The choice ends with the kit, like the window's.
int KitUseSound(int on);
// Starts graphics, sound, pad input and timing. 0, or -1 when the kit cannot start (it says why on stderr).
// A missing audio device is not a failure: the game then runs silent.
int KitInit();
// Releases everything the kit holds. KitInit may be called again afterwards.
int KitEnd();

constexpr int GfxBackBuffer = -2;
int GfxDrawToBackBuffer(int screen);
// Shows the back buffer in the window, scaled to fit its client area with black bars around it when the
// window is not the frame's own size (nothing to show when headless).
int GfxPresent();
// Forgets the draws made since the last present without carrying them out; the back buffer keeps what it
// had. A replay checked headless runs every draw (some draw random numbers) but needs none of its pixels.
int GfxDropFrame();

// Loads a PNG picture with its alpha channel. flags: 0. A file is decoded once: later loads of it (each still
// a new handle) share its pixels until KitEnd, unless the file has changed since.
int GfxLoadImage(const char* path, int flags);
// Decodes every PNG picture in `folder` (a game-file folder such as "img") on a background thread, so that
// later loads find them ready; a load of one not reached yet decodes it at once. Returns at once.
int GfxPreloadImages(const char* folder);
// Decodes the picture at `path` on that thread, behind what it has still to do, for a screen about to come: it
// stays decoded for its load, the least recently loaded unused pictures let go for it. Returns at once.
int GfxPreloadImage(const char* path);
int GfxFreeImage(int image, int flags);
int GfxFreeAllImages(int flags);
// Width and height of a loaded picture; -1 for an invalid handle.
int GfxGetImageSize(int image, int* width, int* height);

// transparent 1 honours the alpha channel, 0 draws the picture opaque.
int GfxDrawImage(int x, int y, int image, int transparent);
int GfxDrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent);
// mirror 1 would flip the part left to right; the game always passes 0.
int GfxDrawImagePart(int x, int y, int srcX, int srcY, int w, int h, int image, int transparent, int mirror);
// filled 1 fills the box; 0 draws its one-pixel outline.
int GfxFillBox(int x1, int y1, int x2, int y2, int colour, int filled);

// (r << 16) | (g << 8) | b.
int GfxColor(int r, int g, int b);
// The back buffer's pixel in GfxColor's encoding; -1 outside the screen. For tests and tools.
int GfxGetPixel(int x, int y);
// Writes the back buffer as drawn so far (the frame's draws carried out first), at the frame's own 1000 x 800
// whatever the window's size, to a new PNG file at `path`. Never replaces a file: -1 with errno EEXIST when
// `path` exists. -1 with errno telling why when the file cannot be written (nothing is left at `path` then);
// the kit says nothing on stderr, the caller does. 0 when written.
int GfxSaveFrame(const char* path);
// A new picture holding a copy of the rectangle of the back buffer as drawn so far (the frame's draws carried
// out first), cut to the screen, drawn opaque or transparent alike. -1 when nothing of it is on the screen.
// For drawing over a frame and putting it back afterwards.
int GfxCaptureImage(int x1, int y1, int x2, int y2);
// The whole back buffer at once, the frame's recorded draws carried out first: KitScreenHeight rows, `*pitch`
// bytes apart, of KitScreenWidth pixels in GfxColor's encoding (the top byte means nothing). No copy is made: it
// stays valid until the next draw, present or KitEnd. Null (pitch 0) before KitInit. For tools that keep every
// frame, such as a replay's video.
const uint32_t* GfxReadBackBuffer(int* pitch);

// Until changed, every draw (text included) touches only this rectangle.
int GfxSetClipArea(int x1, int y1, int x2, int y2);
// Mode 1: later drawing is blended with opacity alpha / 255 (alpha clamped to 0..255); mode 0: no blending.
int GfxSetBlendMode(int mode, int alpha);

// The default font: a fixed-pitch Gothic face with Japanese glyphs, size 16 until set, bold-looking,
// no edge, not smoothed. Its size is state that outlives scenes.
int TxtSetSize(int size);
int TxtDraw(int x, int y, const char* text, int colour, int edgeColour);
// printf rules, into at most 2048 bytes.
int TxtDrawFormat(int x, int y, int colour, const char* pattern, ...) __attribute__((format(printf, 4, 5)));

// What a text draw put on the screen, for tests and tools: the text, the inked box of each glyph (spaces and
// other glyphs without ink give none) and how many of its characters the font has no glyph for (drawn as the
// font's empty box, or not at all). Boxes are in back-buffer pixels, before the clip area.
struct TxtGlyphBox {
    int left, top, right, bottom;
};
using TxtDrawObserver = void (*)(const char* text, const TxtGlyphBox* boxes, int boxCount, int missingGlyphs);
// Every later text draw is reported to `observer` as it is drawn; null stops reporting.
void TxtObserveDraws(TxtDrawObserver observer);

constexpr int FontLimit = 40;  // fonts that may exist at once, the default font included
// face is resolved through fontconfig; an unknown face gives a fixed-pitch substitute. The arguments after
// size ask for the kit's defaults with -1 (italic: 0 = upright).
int FontCreate(const char* face, int size, int thickness, int fontType, int charSet, int edgeSize, int italic,
               int handle, int flags);
int FontDelete(int font);
int FontDrawFormat(int x, int y, int colour, int font, const char* pattern, ...)
    __attribute__((format(printf, 5, 6)));
// How wide `text` stands when drawn with `font`: the pixels its pen moves along the longest line, what placing
// a text by its centre or its right end needs. -1 for an invalid font or a null text.
int FontTextWidth(int font, const char* text);

constexpr int SndPlayOnce = 1;
constexpr int SndPlayLoop = 3;

// Loads an MP3, Ogg Vorbis or WAV file. A sound of up to ten seconds is decoded whole into memory at the
// mixer's rate. A longer one (music) is only read, opened and checked: a thread of the kit's decodes each of
// its plays about a second ahead of the mixer from the file's bytes, kept in memory, so a file deleted after
// loading still plays; damage past its headers plays as silence (one stderr line).
// maxPlays: plays of this sound that may sound at once (the game passes 3). reserved: -1.
int SndLoad(const char* path, int maxPlays, int reserved);
// Decodes the short MP3 and Ogg Vorbis sounds in `folder` (a game-file folder such as "sound") on a background
// thread, so that their first loads find them ready; a load of one not reached yet decodes it at once. Returns at
// once.
int SndPreload(const char* folder);
// Decodes the sound at `path` (any format) on that thread, behind what it has still to do, for a screen about to
// come. Returns at once.
int SndPreloadSound(const char* path);
// flags 0 stops every play and frees the sound at once. SndFreeAfterPlaying lets its plays that play once
// sound to their end and frees it afterwards (looping plays stop now), for a sound meant to be heard past the
// screen that started it. Either way the handle is gone at once.
constexpr int SndFreeAfterPlaying = 1;
int SndFree(int sound, int flags);
// mode SndPlayLoop loops until stopped; any other mode plays once. Nothing blocks: every play is in the
// background. fromStart 1 plays from the beginning; 0 resumes where SndStop last cut the sound (the beginning
// when it was not cut). Each play takes the sound's next play slot in turn, so a play beyond maxPlays cuts
// off the oldest.
int SndPlay(int sound, int mode, int fromStart);
int SndStop(int sound);
constexpr int SndFullVolume = 255;
// SndFullVolume or more: full; 0 or less: silent; in between 10 * log10(volume / 255) dB. Current and later
// plays.
int SndSetVolume(int volume, int sound);
// Where a looping play resumes when it reaches its end, sample-exactly; a position at or past the end (or
// below 0) resumes at the beginning.
int SndSetLoopStart(int milliseconds, int sound);

constexpr int SndMixRate = 48000;  // frames per second of the mixer, two channels
// Length of a loaded sound in frames at SndMixRate; -1 for an invalid handle. For tests and tools.
int SndGetLength(int sound);
// Mixes the next `frames` stereo frames of everything playing into `out` (2 * frames samples), exactly as the
// audio device would receive them; 0, or -1 for a negative count or a null `out`. For tests and tools.
// The mixer has one reader: KitInit opens an audio device (which then pulls the mix on SDL's audio thread)
// unless SDL's audio driver is "dummy" or no driver works. The tests run with SDL_AUDIODRIVER=dummy, so
// SndPullSamples alone advances the mix and what it gives is deterministic; SDL_AUDIODRIVER=disk opens a
// device that writes what the game plays to a file (SDL_DISKAUDIOFILE).
// It waits for streamed sounds' frames, so what it gives never depends on how fast their decoding runs.
int SndPullSamples(int16_t* out, int frames);
// 1: the mix goes on (every play advances as it would) but its output is silence, for a replay watched at
// another speed than the game's or paused; 0: heard again. 0 until set; KitEnd sets it back to 0.
int SndSilence(int silent);
// How often a streamed play found no decoded frames when the device wanted them since KitInit (it is then
// silent for a moment and goes on from where it was). 0 in normal play. For tests and tools.
int SndDryMixes();

constexpr int FirstPad = 1;
// Bit mask of pad `pad` (FirstPad; no other is read): 1 down, 2 left, 4 right, 8 up, 0x10 << k
// for button k + 1. 0 when no pad is attached. Pads may be plugged in and out while the game runs.
// Controller button numbers: see kit/pad.cpp.
int PadState(int pad);
// What the pad itself calls the button a binding names (one button bit of PadState's mask), as its player knows
// it: "A", "LB", "RT", "Back", "Start", "LS" on Xbox-style pads, "Cross", "L1", "Options" on PlayStation pads,
// "B", "ZL", "+" on Nintendo pads. Null when pad `pad` as the last PadState found it is no known game controller
// (no pad, or a raw joystick), or the binding is 0, a direction, more than one bit, or a button that pad lacks.
const char* PadButtonName(int pad, int binding);

int RndSeed(uint32_t seed);
// The generator's whole state, as a replay keeps it: MT19937's 624 words and its place among them (0..624).
constexpr int RndStateWordCount = 625;
struct RndState {
    uint32_t words[RndStateWordCount];
};
// 0, or -1 if the generator's state cannot be read this way.
int RndGetState(RndState* state);
// 0, or -1 (the generator unchanged) for a place past 624.
int RndSetState(const RndState& state);
// Words drawn since the program started, whatever seeded the generator: two runs that drew differently show
// it here at once.
uint64_t RndDrawCount();
// Uniform integer 0..n, both ends included: the next MT19937 word r as (r * (n + 1)) >> 32. A negative n
// gives 0 and draws nothing.
int RndUpTo(int n);

// Milliseconds of a system clock, 31 bits. flags: 0.
int ClockMillis(int flags);
