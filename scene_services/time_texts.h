#pragma once
// Times as the game shows them, from frames at the game's pace: the clear screen's and the results' seconds, and
// the ranking's. The world ranking's web page shows them the same way, so the server includes this alone.

#include <climits>
#include <string>

// The time of a ranking row the file does not fill (ranking_file.h): one every real time beats.
constexpr int EmptyRankingTime = INT_MAX;

// A recorded time as the clear screen and the results show it: frames / 60 * 100 in floating point,
// truncated, so a time that is an exact number of hundredths may show one less.
int StageTimeHundredths(int frames);
// A recorded time in seconds as the clear screen shows it, to the hundredth: "12.34 s".
std::string StageTimeText(int frames);

// A time as the ranking shows it: seconds with two decimals, rounded, at least five wide (599 frames give
// " 9.98", 60000 give "1000.00"); an empty row's time shows as dashes.
std::string RankingTimeText(int frames);
