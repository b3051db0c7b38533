#pragma once
// What the game's check of a run means for the ranking. A run that reproduces is verified with the stages' frames
// its replay recorded (the check has just proven them: it compares every cleared stage's frames and the end).
// Only a whole game, started at stage 1, not a practice, left with every stage cleared, is ranked; any other run
// that reproduces is verified with the reason "not a whole game" and no total. A verified run carries its play
// digest, which the store compares with the other runs' to keep copies of one game out of the ranking.

#include <string>

#include "server/game_check.h"
#include "server/store.h"

// The reason of a verified run that is not a whole game, as the API gives it (the web page words it itself).
constexpr const char* NotWholeGameReason = "not a whole game";

RunVerdict VerdictOnCheck(const GameCheckOutcome& check, const std::string& bytes, const std::string& now);
