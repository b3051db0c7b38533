/*
 * Finds the ranked runs whose input nearly matches a new run's. NearCopiesOf turns the verdict's
 * stage times into a window, asks the store for the candidates inside it and plays each one's
 * recorded events into a mask of controls per frame. The masks are then compared stage by stage,
 * and one ranked stage below the threshold rules a pair out. Nothing is kept between calls.
 */
#include "server/near_copies.h"

#include <algorithm>
#include <cmath>

#include "replay/replay.h"
#include "scene_services/input.h"

namespace {

// The controls the game reads, as bits: the actions first (in their slots' order), then the fixed ones.
uint16_t ControlsRead(const Replay& replay, const uint8_t* keysDown, uint32_t pad) {
    // The mask has 16 bits and five fixed controls follow the actions, so KeyBindingCount can be
    // at most 11 before bits are lost.
    uint16_t controls = 0;
    for (int action = 0; action < KeyBindingCount; ++action) {
        const int key = replay.keyBindings[action];
        // A binding outside the keyboard table counts as a key that is up; without the range test
        // it would index past keysDown.
        bool down = key >= 0 && key < KeyboardStateSize && keysDown[key] != 0;
        if (action < PadActionCount && replay.padBindings[action] != 0) {
            down = down || (pad & static_cast<uint32_t>(replay.padBindings[action])) != 0;
        }
        if (down) controls |= static_cast<uint16_t>(1u << action);
    }
    int bit = KeyBindingCount;
    for (const int key : {VK_ESCAPE, VK_RETURN, FocusLostKey}) {
        if (keysDown[key] != 0) controls |= static_cast<uint16_t>(1u << bit);
        ++bit;
    }
    for (const int button : {PausePadBit, GiveUpPadBit}) {
        if ((pad & static_cast<uint32_t>(button)) != 0) controls |= static_cast<uint16_t>(1u << bit);
        ++bit;
    }
    return controls;
}

// Matches counted from the stages' starts and from their ends.
double AlignedShare(const std::vector<uint16_t>& one, const std::vector<uint16_t>& other) {
    const size_t overlap = std::min(one.size(), other.size());
    size_t fromStart = 0;
    size_t fromEnd = 0;
    for (size_t at = 0; at < overlap; ++at) {
        fromStart += one[at] == other[at];
        fromEnd += one[one.size() - 1 - at] == other[other.size() - 1 - at];
    }
    // Dividing by the longer length makes added frames count as differences: 100 frames copied
    // behind 3 extra ones match from the end and give 100 / 103, about 0.97. Two empty stages
    // would be 0 / 0, so SameInputShare turns empty ones away first.
    return static_cast<double>(std::max(fromStart, fromEnd)) / static_cast<double>(std::max(one.size(), other.size()));
}

}  // namespace

StageInputs InputByStage(const std::string& bytes, const std::vector<uint32_t>& clearFrames) {
    StageInputs inputs;
    Replay replay;
    if (!DecodeReplay(bytes, replay).empty()) return inputs;
    uint8_t keysDown[KeyboardStateSize] = {};
    // Key events carry no direction, each one flips its key, so a key held at the start must be
    // set here or it would read inverted from then on.
    for (const int key : replay.keysDownAtStart) keysDown[key] = 1;
    uint32_t pad = replay.padAtStart;
    size_t next = 0;
    uint32_t frame = 0;
    const size_t stages = std::min(clearFrames.size(), replay.outcome.cleared.size());
    for (size_t at = 0; at < stages; ++at) {
        const int stage = replay.outcome.cleared[at].stage;
        const bool ranked = stage >= 1 && stage <= RankedStageCount;
        std::vector<uint16_t> frames;
        // Frames count from 1, and the frame, the next event and the keys held run on from stage
        // to stage: clears at 300 and 500 give the second stage frames 301 to 500. An unranked
        // stage is walked too, without being stored, so that the following one starts from the
        // right state.
        for (; frame < clearFrames[at] && frame < replay.outcome.frameCount;) {
            ++frame;
            for (; next < replay.input.size() && replay.input[next].frame == frame; ++next) {
                const ReplayInputEvent& event = replay.input[next];
                if (event.key == ReplayPadEvent) {
                    pad = event.pad;
                } else {
                    keysDown[event.key] ^= 1;
                }
            }
            if (ranked) frames.push_back(ControlsRead(replay, keysDown, pad));
        }
        if (ranked) inputs.stages[stage - 1] = std::move(frames);
    }
    return inputs;
}

double SameInputShare(const std::vector<uint16_t>& one, const std::vector<uint16_t>& other) {
    if (one.empty() || other.empty()) return 0.0;
    return AlignedShare(one, other);
}

bool IsNearCopy(const StageInputs& one, const StageInputs& other) {
    // An empty stage shares 0, so a replay that did not decode or lacks a ranked stage matches
    // nothing, not even another empty one.
    for (int stage = 0; stage < RankedStageCount; ++stage) {
        if (SameInputShare(one.stages[stage], other.stages[stage]) < NearCopyShare) return false;
    }
    return true;
}

StageTimeWindow NearStageTimes(const RunVerdict& verdict) {
    StageTimeWindow window;
    for (int stage = 0; stage < RankedStageCount; ++stage) {
        const int frames = verdict.stageFrames[stage].value_or(0);
        // For 3000 frames the share gives 150, so 2850 to 3150; for 400 it gives only 20, and the
        // floor of 30 widens that to 370 to 430.
        const int near = std::max(NearStageLeastFrames, static_cast<int>(std::lround(frames * NearStageShare)));
        window.least[stage] = frames - near;
        window.most[stage] = frames + near;
        window.total += frames;
    }
    return window;
}

std::vector<int64_t> NearCopiesOf(RunStore& store, const std::string& bytes, const RunVerdict& verdict) {
    std::vector<int64_t> copies;
    const StageInputs run = InputByStage(bytes, verdict.clearFrames);
    for (const RankedInput& candidate : store.RankedWithin(NearStageTimes(verdict), MostNearCandidates)) {
        // A run ranked before the clears were kept is cut where this run's stages end: a copy's end where the
        // game it copies ends, give or take a few frames.
        const std::vector<uint32_t>& clears = candidate.clearFrames.empty() ? verdict.clearFrames : candidate.clearFrames;
        if (IsNearCopy(run, InputByStage(candidate.bytes, clears))) copies.push_back(candidate.id);
    }
    return copies;
}
