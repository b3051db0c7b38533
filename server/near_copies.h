#pragma once
// Near copies: a ranked run's input sent again with a few frames changed and its play state re-forged. Its play
// digest is its own, but its input, stage by stage, is the ranked run's on nearly every frame.
//
// The measure, per ranked stage (the frames after the previous stage's clear up to this stage's clear): the share
// of the longer stage's frames on which the two runs' input is the same, frame by frame, counted once from the
// stages' starts and once from their clears (a copy may wait a little longer on a clear screen), the better of
// the two. The input compared is what the game reads: each action's bound key or pad button, Escape, Return,
// the focus lost and the pad's Start and Back, so that keys no screen reads and rebound keys change nothing.
// A run is a near copy of another when every ranked stage's share is at least NearCopyShare. Two honest
// games of one stage differ on most frames (the scripted player's whole games share at most about half of
// their frames with one another; see near_copies_test), a copy with a tap added differs on one.
//
// Which runs are compared: only ranked runs whose every stage time is near the run's (NearStageTimes: a copy keeps
// the times it copies, give or take a little), at most MostNearCandidates of them, the nearest total first; the
// ranking's index on the total finds them without reading the others. The store keeps each verified run's clear
// frames beside its replay for this; a run verified before they were kept is cut at the new run's clears.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "server/store.h"

constexpr double NearCopyShare = 0.9;
// A stage time is near another within this share of it, or within NearStageLeastFrames frames.
constexpr double NearStageShare = 0.05;
constexpr int NearStageLeastFrames = 30;
constexpr int MostNearCandidates = 32;

// What the game read in each frame of each ranked stage, one bit a control.
struct StageInputs {
    std::array<std::vector<uint16_t>, RankedStageCount> stages;
};

// The input of the replay `bytes` between the clears the check saw (`clearFrames`, in the order cleared, as
// the replay's outcome lists its stages). Empty stages for bytes that are no replay.
StageInputs InputByStage(const std::string& bytes, const std::vector<uint32_t>& clearFrames);

// The share of frames on which one stage's input is the same in both, as above; 0 for an empty stage.
double SameInputShare(const std::vector<uint16_t>& one, const std::vector<uint16_t>& other);

bool IsNearCopy(const StageInputs& one, const StageInputs& other);

// The stage times near a ranked verdict's.
StageTimeWindow NearStageTimes(const RunVerdict& verdict);

// The ranked runs of the store that the run `bytes`, of a ranked `verdict`, nearly copies (or that nearly copy
// it): the verdict's nearCopies, for the store to weigh when it records the verdict.
std::vector<int64_t> NearCopiesOf(RunStore& store, const std::string& bytes, const RunVerdict& verdict);
