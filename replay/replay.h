#pragma once
// A replay: one game's input, frame by frame, with everything that decides how that input plays out (the random
// generator's state, the pad and keyboard bindings, the play data) and how the game went. Played back, it repeats
// the game exactly; one that does not has found a change of play.
//
// The file, every number little-endian:
//   "FLREPLAY" and the format version (u16);
//   sections, each a four-letter tag, the length of its contents (u32) and the contents;
//   last the tag "END.", length 8 and the FNV-1a 64 digest of every byte before that tag.
// A section may be added without a new format version: a reader refuses a section it does not know, and takes its
// defaults when an optional one is missing (a file without the keyboard bindings plays with the default keys).
// The version changes only when a known section's contents change.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"
#include "scene_services/game_constants.h"
#include "scene_services/input.h"
#include "units/state_digest.h"

constexpr int ReplayFormatVersion = 1;
// The play version (PlayVersion) of a file from before replays carried one.
constexpr int ReplayUnversionedPlay = 1;
// The play state is digested after every this many frames.
constexpr int ReplayCheckpointFrames = 10;
// An input event naming this instead of a key code sets the pad's bits.
constexpr int ReplayPadEvent = -1;

// What a game can make, and so all a replay may hold; a file past any of these is refused before it costs memory.
// Six hours at 60 frames a second: a whole game lasts well under an hour, so only one left paused for hours
// comes near.
constexpr uint32_t ReplayMostFrames = 6 * 60 * 60 * 60;
// A frame changes at most every key and the pad.
constexpr int ReplayMostEventsPerFrame = KeyboardStateSize + 1;
// Room for a key change in every frame of the longest game (1296000), far more than any hand makes.
constexpr uint32_t ReplayMostInputEvents = 1u << 21;
// The largest file the bounds above accept is about 13 MB (every input event a pad event with all its bits).
constexpr size_t ReplayMostBytes = 16u << 20;

// One data file that shapes play, by its path below the game files ("data/stage1.txt").
struct ReplayDataFile {
    std::string name;
    uint64_t digest = 0;
};

// A change of input: from `frame` on, `key`'s down state is flipped, or the pad reads `pad`. Eight bytes, since
// a replay may hold millions.
struct ReplayInputEvent {
    uint32_t frame : 23 = 0;  // 1 .. frameCount
    int32_t key : 9 = 0;      // 0 .. KeyboardStateSize - 1, or ReplayPadEvent
    uint32_t pad = 0;
};
static_assert(ReplayMostFrames < (1u << 23) && KeyboardStateSize <= (1 << 8));

struct ReplayClearedStage {
    int stage = 0;
    int frames = 0;  // the stage's time: the boss fight's frames, as the clear screen shows it
};

// How the game was left.
enum class ReplayEnding : uint8_t {
    Closed = 0,      // the window closed (or, played back, the replay stopped) in the middle of it
    Escape = 1,      // Escape to the title
    GameOver = 2,    // the last life lost; the game-over screen left to the title (a practice: at once)
    AllCleared = 3,  // stage 3 cleared; the results and the ranking left to the title (a practice: its stage)
};

struct ReplayOutcome {
    uint32_t frameCount = 0;  // frames from the first after "Start" to the one that left the game
    std::vector<ReplayClearedStage> cleared;
    int32_t lives = 0;
    int32_t form = 0;
    ReplayEnding ending = ReplayEnding::Closed;
    uint64_t endDigest = 0;  // the play state when the game was left
};

struct Replay {
    std::string gameVersion;
    // The rules it was played by (PlayVersion when it was recorded); a game of another play version cannot
    // repeat it.
    int playVersion = PlayVersion;
    int stage = 1;  // where the game started: 1, or 0 for the practice stage
    // A practice of that one stage (from the practice menu), which ends at the practice menu. Kept in the optional
    // section "PRAC" (one byte, 1) only when true, so that every other replay stays as it was.
    bool practice = false;
    RndState random{};
    int padBindings[PadBindingCount] = {};
    KeyBindingTable keyBindings = DefaultKeyBindings;
    std::vector<ReplayDataFile> dataFiles;
    // The input of the frame that chose "Start", which the first frame sees as the previous one.
    std::vector<int> keysDownAtStart;
    uint32_t padAtStart = 0;
    // In frame order.
    std::vector<ReplayInputEvent> input;
    // The play state's digest (its low 32 bits) after frames ReplayCheckpointFrames, 2 * ReplayCheckpointFrames, ...
    std::vector<uint32_t> checkpoints;
    ReplayOutcome outcome;
};

std::string EncodeReplay(const Replay& replay);
// Fills `replay` from a file's bytes. "" when it is a replay this game can play; otherwise why not, as a clause
// for one line ("not a Floeward replay", "cut short", ...). Any bytes are safe to pass.
std::string DecodeReplay(std::string_view bytes, Replay& replay);

// Text read from a file as it may be shown on a terminal: every byte but printable ASCII as '?', so that a crafted
// file cannot send escape sequences.
std::string PrintableText(std::string_view text);
