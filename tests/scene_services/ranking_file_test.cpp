/*
 * Checks the five-row ranking: placing a time, reading files that are damaged or missing, writing
 * them back, and two processes saving at the same moment. The ranking holds its rows as parallel
 * arrays, so the tests state rows as plain values and convert them on the way in and out. Tests
 * that touch the file do so in a temporary folder. The last test covers how the stored times,
 * counted in frames, are shown.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scene_services/ranking_file.h"
#include "os/paths.h"
#include "scene_services/time_texts.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The defaulted comparison covers every field, so whole rankings can be compared as vectors.
struct Row {
    std::string name;
    int time;
    int characterValue;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by its name in the row's namespace and uses it to show rows when a
// comparison fails.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name << " " << row.time << " " << row.characterValue;
}

std::vector<Row> Rows(const RankingRows& rows) {
    std::vector<Row> result;
    for (int row = 0; row < RankingRowCount; ++row) {
        result.push_back({rows.names[row], rows.times[row], rows.characterValues[row]});
    }
    return result;
}

// The vector must hold at least RankingRowCount rows, as each is read without a check; short
// rankings are filled up with Empty. A name too long for its array is cut and still terminated.
RankingRows Make(const std::vector<Row>& from) {
    RankingRows rows = EmptyRanking();
    for (int row = 0; row < RankingRowCount; ++row) {
        std::snprintf(rows.names[row], sizeof rows.names[row], "%s", from[row].name.c_str());
        rows.times[row] = from[row].time;
        rows.characterValues[row] = from[row].characterValue;
    }
    return rows;
}

// An empty row's time is the largest int, 2147483647, so the times played sort before it and no
// special case is needed to fill it.
const Row Empty = {EmptyRankingName, EmptyRankingTime, NoCharacter};
const std::vector<Row> Stored = {{"AAA", 100, 0}, {"BBB", 200, 1}, {"CCC", 300, 2}, {"DDD", 400, 3},
                                 {"EEE", 500, 4}};

// The place counts from 0, and -1 means the time didn't get in. For 250 the search passes 500, 400
// and 300 from the bottom and stops at 200: place 2, and the last row drops out. An equal time is
// passed too, so a new 200 lands above both old ones.
TEST(InsertRankingRow, CountsUpFromTheBottomPastEveryTimeAtLeastAsSlow) {
    struct Case {
        const char* name;
        std::vector<Row> stored;
        int time;
        int place;
        std::vector<Row> after;
    };
    const Case cases[] = {
        {"250 goes third", Stored, 250, 2,
         {{"AAA", 100, 0}, {"BBB", 200, 1}, {"NEW", 250, 9}, {"CCC", 300, 2}, {"DDD", 400, 3}}},
        {"500 replaces the fifth", Stored, 500, 4,
         {{"AAA", 100, 0}, {"BBB", 200, 1}, {"CCC", 300, 2}, {"DDD", 400, 3}, {"NEW", 500, 9}}},
        {"501 does not get in", Stored, 501, -1, Stored},
        {"50 goes first", Stored, 50, 0,
         {{"NEW", 50, 9}, {"AAA", 100, 0}, {"BBB", 200, 1}, {"CCC", 300, 2}, {"DDD", 400, 3}}},
        {"a tie goes above every equal time",
         {{"AAA", 100, 0}, {"BBB", 200, 1}, {"CCC", 200, 2}, {"DDD", 400, 3}, {"EEE", 500, 4}}, 200, 1,
         {{"AAA", 100, 0}, {"NEW", 200, 9}, {"BBB", 200, 1}, {"CCC", 200, 2}, {"DDD", 400, 3}}},
        {"the first game fills the first empty row", {{"AAA", 100, 0}, Empty, Empty, Empty, Empty}, 90000, 1,
         {{"AAA", 100, 0}, {"NEW", 90000, 9}, Empty, Empty, Empty}},
    };
    // The new row gets character value 9, which no stored row has, so it can't be mistaken for one
    // of them.
    const char letters[RankingNameLength] = {'N', 'E', 'W'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RankingRows rows = Make(c.stored);
        EXPECT_EQ(InsertRankingRow(rows, c.time, letters, 9), c.place);
        EXPECT_EQ(Rows(rows), c.after);
    }
}

TEST(RankingFile, ReadingIsBoundedAndFillsWhatItCannotReadWithEmptyRows) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        std::vector<Row> rows;
    };
    // The case below keeps only a pointer into this string, so it has to live as long as the
    // table.
    const std::string veryLongName = std::string(5000, 'Q') + " 77 1\n";
    // A row is a name and two numbers, whatever blanks or line breaks lie between. After "AAA 100"
    // the next word, BBB, is no number, so AAA is lost but BBB's line still counts. Reading stops
    // at five rows before sorting: FFF with 50 would be first, yet it is never taken in.
    const Case cases[] = {
        {"five rows", "AAA 100 0\nBBB 200 1\nCCC 300 2\nDDD 400 3\nEEE 500 4\n", Stored},
        {"a long name is read as its first three characters", "ABCDEFGHIJ 3723 4\nXY 4000 12\n",
         {{"ABC", 3723, 4}, {"XY", 4000, 12}, Empty, Empty, Empty}},
        {"a very long name", veryLongName.c_str(), {{"QQQ", 77, 1}, Empty, Empty, Empty, Empty}},
        {"line breaks count as blanks", "AAA\n100\n0 BBB 200 1", {{"AAA", 100, 0}, {"BBB", 200, 1}, Empty, Empty, Empty}},
        {"a row that does not fit costs only itself", "AAA 100 0\nBBB x 1\nCCC 300 2\nDDD 400 3\nEEE 500 4\n",
         {{"AAA", 100, 0}, {"CCC", 300, 2}, {"DDD", 400, 3}, {"EEE", 500, 4}, Empty}},
        {"a row cut short leaves the next line its own row", "AAA 100\nBBB 200 1\nCCC 300 2\n",
         {{"BBB", 200, 1}, {"CCC", 300, 2}, Empty, Empty, Empty}},
        {"a row without its character value", "AAA 100", {Empty, Empty, Empty, Empty, Empty}},
        {"rows out of order are put in order", "SLO 500 1\nFST 100 2\nMID 300 3\n",
         {{"FST", 100, 2}, {"MID", 300, 3}, {"SLO", 500, 1}, Empty, Empty}},
        {"more than five rows", "AAA 100 0\nBBB 200 1\nCCC 300 2\nDDD 400 3\nEEE 500 4\nFFF 50 5\n", Stored},
        {"empty file", "", {Empty, Empty, Empty, Empty, Empty}},
        {"missing file", nullptr, {Empty, Empty, Empty, Empty, Empty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps the missing-file case from finding an earlier text.
        TempFolder folder;
        if (c.text != nullptr) folder.WriteFile(UserFile(RankingName), c.text);
        EXPECT_EQ(Rows(ReadRankingFile()), c.rows);
    }
}

TEST(RankingFile, WriteThenReadGivesTheRowsBackInTheFileFormat) {
    TempFolder folder;
    folder.WriteFile(UserFile(RankingName), "old");
    // ZZZ and ABC share the time 3723, so reading back also shows that sorting leaves equal times
    // in the file's order.
    const RankingRows rows = Make({{"AAA", 100, 0}, {"ZZZ", 3723, 9}, {"ABC", 3723, -1}, Empty, Empty});
    ASSERT_TRUE(WriteRankingFile(rows));
    EXPECT_EQ(folder.ReadFile(UserFile(RankingName)),
              "AAA 100 0\nZZZ 3723 9\nABC 3723 -1\n--- 2147483647 -1\n--- 2147483647 -1\n");
    EXPECT_EQ(Rows(ReadRankingFile()), Rows(rows));
    EXPECT_EQ(std::distance(fs::directory_iterator("user/floeward"), fs::directory_iterator()), 1);  // no temporary left
}

// A full disk, as the file size limit makes it: the write fails and the old file stays.
TEST(RankingFile, AWriteThatCannotFinishLeavesTheOldFile) {
    TempFolder folder;
    folder.WriteFile(UserFile(RankingName), "AAA 100 0\n");
    bool written = true;
    {
        // The limit lasts only for this block, so it is lifted before the results are checked.
        const FileSizeLimit fullDisk(1);
        written = WriteRankingFile(EmptyRanking());
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(folder.ReadFile(UserFile(RankingName)), "AAA 100 0\n");
}

// Another game on the same folder is in the middle of entering its name (it holds the lock, has read the file
// and is about to write its row) when this game enters its own: this one waits, reads the other's row and
// keeps it.
TEST(RankingFile, TwoGamesEnteringNamesOneAfterTheOtherKeepBothRows) {
    TempFolder folder;
    folder.WriteFile(UserFile(RankingName), "AAA 100 0\n");
    // The pipe makes the order certain: the other process sends a byte once it holds the lock and
    // has read the file, and this one doesn't save before that byte arrives.
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t otherGame = fork();
    ASSERT_GE(otherGame, 0);
    if (otherGame == 0) {
        // The lock is taken before reading, because a row saved between the read and the write
        // would be overwritten. It is held past the write, as _exit runs no destructors.
        const UserFolderLock lock;
        RankingRows rows = ReadRankingFile();
        const char theirs[RankingNameLength] = {'T', 'H', 'Y'};
        InsertRankingRow(rows, 300, theirs, 2);
        const bool told = write(locked[1], "L", 1) == 1;
        usleep(100000);  // time for this game's save to go ahead, had it no lock to wait for
        // With _exit the child ends here; it neither goes on with the test run copied by the fork
        // nor cleans up the parent's folder object.
        _exit(told && WriteRankingFile(rows) ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1);
    const char ours[RankingNameLength] = {'O', 'U', 'R'};
    // This has to read the file after getting the lock. With rows read earlier it would write a
    // ranking without THY.
    SaveRankingRow(200, ours, 1);
    int status = 0;
    // Waiting for the child makes sure that both writes are over before the file is read.
    ASSERT_EQ(waitpid(otherGame, &status, 0), otherGame);
    close(locked[0]);
    close(locked[1]);
    EXPECT_EQ(Rows(ReadRankingFile()),
              (std::vector<Row>{{"AAA", 100, 0}, {"OUR", 200, 1}, {"THY", 300, 2}, Empty, Empty}));
}

// Times are counted in frames, 60 to the second: 3723 / 60 = 62.05, and 599 / 60 = 9.983 is shown
// as " 9.98" with a blank to reach five characters. One frame is 0.0167 s and rounds up to 0.02.
// An empty row shows dashes in place of its huge time.
TEST(RankingTimeText, IsSecondsWithTwoRoundedDecimalsAtLeastFiveWide) {
    struct Case {
        const char* name;
        int frames;
        const char* text;
    };
    const Case cases[] = {
        {"62.05", 3723, "62.05"},
        {"one leading blank", 599, " 9.98"},
        {"wider than five", 60000, "1000.00"},
        {"rounded, not truncated", 1, " 0.02"},
        {"no time", 0, " 0.00"},
        {"an empty row", EmptyRankingTime, "--.--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RankingTimeText(c.frames), c.text);
    }
}

}  // namespace
