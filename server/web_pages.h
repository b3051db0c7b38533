#pragma once
// The world ranking's web page, rendered on the server from the templates of server/web/: plain HTML and one
// style sheet, no script. Every value from the store (a name comes from a stranger) is escaped as HTML.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store.h"
#include "server/web_language.h"

// Rows on a page of the ranking.
constexpr int RankingPageRows = 100;
// The last page number a link may name: the page whose first row is at most MostRankingOffset.
constexpr int MostRankingPageNumber = MostRankingOffset / RankingPageRows + 1;

// Which board of the ranking a page shows, of those there are.
struct RankingBoards {
    int shown = 1;               // its play version
    int current = 1;             // the server's game's
    std::vector<int> earlier;    // the older play versions with ranked runs, newest first
    int board = WholeGameBoard;  // of the play version shown: the whole game's or a stage's
};

// Page `pageNumber` (1 for the top RankingPageRows) of the ranking, `rows` being that page's rows and the count
// of all rows of the board shown. Above the table a tab for each board of the play version (the whole game, each
// stage); a page past the last shows an empty table that says so. Under the table, a link to each earlier play
// version's board (and from one of those, back to the current one), of the same tab.
std::string RankingPageHtml(const RankingPage& rows, int pageNumber, const RankingBoards& boards,
                            PageLanguage language);

// One run: its status (with the reason), name, stage times, total, when it was sent and checked, its replay.
std::string RunPageHtml(const RunRecord& run, PageLanguage language);

// A page that only says `textKey`'s text (such as "noSuchRun") and leads back to the ranking.
std::string MessagePageHtml(const char* textKey, PageLanguage language);

// A time as the game's ranking shows it: seconds with two decimals ("62.05"); "--.--" for none.
std::string PageTimeText(std::optional<int> frames);
// A store's UTC ISO 8601 time as the page shows it: "2026-12-17 14:00 UTC"; one it cannot read as it is.
std::string PageDateText(const std::string& isoTime);
