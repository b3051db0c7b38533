#include "scene_services/ranking_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "os/paths.h"
#include "scene_services/game_constants.h"

namespace {

// Longest line the writer makes: a three-letter name and two ints with signs, two blanks and the line end.
constexpr int RowTextCapacity = RankingNameLength + 2 * 12 + 3;

void SetRow(RankingRows& rows, int row, const char* name, int time, int characterValue) {
    std::snprintf(rows.names[row], sizeof rows.names[row], "%s", name);
    rows.times[row] = time;
    rows.characterValues[row] = characterValue;
}

void CopyRow(RankingRows& rows, int from, int to) {
    std::memcpy(rows.names[to], rows.names[from], sizeof rows.names[to]);
    rows.times[to] = rows.times[from];
    rows.characterValues[to] = rows.characterValues[from];
}

void SwapRows(RankingRows& rows, int a, int b) {
    std::swap(rows.names[a], rows.names[b]);
    std::swap(rows.times[a], rows.times[b]);
    std::swap(rows.characterValues[a], rows.characterValues[b]);
}

// Stable, so rows with equal times keep the file's order.
void SortByTime(RankingRows& rows) {
    for (int row = 1; row < RankingRowCount; ++row) {
        for (int at = row; at > 0 && rows.times[at - 1] > rows.times[at]; --at) SwapRows(rows, at - 1, at);
    }
}

enum class RowRead { Row, Malformed, End };

// Skips white space; true when a line break was among it.
bool SkipBlanks(FILE* file) {
    bool lineBreak = false;
    int c = std::fgetc(file);
    for (; c != EOF && std::isspace(c); c = std::fgetc(file)) lineBreak = lineBreak || c == '\n';
    if (c != EOF) std::ungetc(c, file);
    return lineBreak;
}

void SkipRestOfLine(FILE* file) {
    int c = std::fgetc(file);
    while (c != EOF && c != '\n') c = std::fgetc(file);
}

// One row: the name word with a width limit that never passes the four-byte name, the rest of a longer word
// skipped, then the two integers. A row that does not fit ends with the rest of the line it failed in, unless
// the text that failed begins a new line: that is the next row's.
RowRead ReadRow(FILE* file, char (&name)[RankingNameLength + 1], int& time, int& characterValue) {
    SkipBlanks(file);
    if (std::fscanf(file, "%3s", name) != 1) return RowRead::End;
    std::fscanf(file, "%*[^ \t\n\v\f\r]");
    for (int* value : {&time, &characterValue}) {
        const bool onANewLine = SkipBlanks(file);
        if (std::fscanf(file, "%d", value) != 1) {
            if (!onANewLine) SkipRestOfLine(file);
            return RowRead::Malformed;
        }
    }
    return RowRead::Row;
}

}  // namespace

RankingRows EmptyRanking() {
    RankingRows rows{};
    for (int row = 0; row < RankingRowCount; ++row) SetRow(rows, row, EmptyRankingName, EmptyRankingTime, NoCharacter);
    return rows;
}

RankingRows ReadRanking(FILE* file) {
    RankingRows rows = EmptyRanking();
    for (int row = 0; row < RankingRowCount; ++row) {
        char name[RankingNameLength + 1] = {};
        int time = 0;
        int characterValue = 0;
        const RowRead read = ReadRow(file, name, time, characterValue);
        if (read == RowRead::End) break;
        if (read == RowRead::Row) SetRow(rows, row, name, time, characterValue);
    }
    SortByTime(rows);
    return rows;
}

RankingRows ReadRankingFile() {
    FILE* file = OpenUserFileForReading(RankingName);
    if (file == nullptr) return EmptyRanking();
    const RankingRows rows = ReadRanking(file);
    std::fclose(file);
    return rows;
}

int InsertRankingRow(RankingRows& rows, int time, const char (&letters)[RankingNameLength], int characterValue) {
    int passed = 0;
    while (passed < RankingRowCount && rows.times[RankingRowCount - 1 - passed] >= time) ++passed;
    if (passed == 0) return -1;
    const int place = RankingRowCount - passed;
    for (int row = RankingRowCount - 1; row > place; --row) CopyRow(rows, row - 1, row);
    char name[RankingNameLength + 1] = {};
    std::memcpy(name, letters, RankingNameLength);
    SetRow(rows, place, name, time, characterValue);
    return place;
}

bool WriteRankingFile(const RankingRows& rows) {
    std::string text;
    for (int row = 0; row < RankingRowCount; ++row) {
        char line[RowTextCapacity];
        std::snprintf(line, sizeof line, "%s %d %d\n", rows.names[row], rows.times[row], rows.characterValues[row]);
        text += line;
    }
    return WriteUserFile(RankingName, text);
}

RankingRows SaveRankingRow(int time, const char (&letters)[RankingNameLength], int characterValue) {
    const UserFolderLock lock;
    RankingRows rows = ReadRankingFile();
    if (InsertRankingRow(rows, time, letters, characterValue) >= 0) WriteRankingFile(rows);
    return rows;
}
