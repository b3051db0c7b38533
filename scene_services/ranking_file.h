#pragma once
// The ranking: five rows of name, total time in frames and character value, best (smallest time) first, kept
// in the per-user file "rank.txt" as one line per row, "%s %d %d\n" (for example "ABC 3723 4").

#include <cstdio>

#include "scene_services/game_constants.h"
#include "scene_services/time_texts.h"

constexpr const char* RankingName = "rank.txt";
constexpr int RankingRowCount = 5;
constexpr int RankingNameLength = 3;
// Character values of the ranking that have a picture; any other value (NoCharacter among them) shows none.
constexpr int RankingCharacterCount = 12;

// A row the file does not fill (missing or unreadable file, fewer than five rows) stands for "empty": this name,
// no character, and a time that every real time beats (EmptyRankingTime), so the first five games fill the
// table from the top. A time equal to a stored one goes above it, so even this time would take an empty row's
// place.
constexpr const char* EmptyRankingName = "---";

// Three parallel columns, like the file.
struct RankingRows {
    char names[RankingRowCount][RankingNameLength + 1];
    int times[RankingRowCount];
    int characterValues[RankingRowCount];
};

// Five empty rows.
RankingRows EmptyRanking();

// Reads up to five rows from an open file (left open), each a blank-delimited word and two integers (line
// breaks count as blanks). A name is the word's first three characters, never more. A row that does not fit
// stays empty and costs only itself: reading goes on after the line it failed in, so one bad row never loses
// the good ones after it (and the next name entered never rewrites the file without them). Rows are then put
// in time order, since the insertion rule relies on it and a hand-edited file may not be.
RankingRows ReadRanking(FILE* file);
// The per-user ranking file through ReadRanking; five empty rows when there is none.
RankingRows ReadRankingFile();

// Puts an entry into the five rows: counting up from the bottom past every row whose time is at least `time`,
// it takes the place above them and pushes the rows below it down, dropping the last. So it goes above equal
// times, and a time equal to the fifth row's replaces that row. Gives the place, 0..4, or -1 when the time is
// slower than all five and nothing changed.
int InsertRankingRow(RankingRows& rows, int time, const char (&letters)[RankingNameLength], int characterValue);

// Rewrites the file atomically; true when the new file is in place. On failure the old file stays as it was.
bool WriteRankingFile(const RankingRows& rows);

// Enters a row into the ranking file as it stands at this moment, not as it stood when the name entry opened:
// under the per-user folder's lock it reads the file again, inserts the row (InsertRankingRow) and writes it
// when the row got in. So two games on the same folder entering names one after the other keep both rows.
// Gives the rows as the file now holds them.
RankingRows SaveRankingRow(int time, const char (&letters)[RankingNameLength], int characterValue);
