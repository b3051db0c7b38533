#include "server/web_pages.h"

#include <algorithm>
#include <ctime>
#include <kainjow/mustache.hpp>
#include <stdexcept>

#include "scene_services/server_protocol.h"
#include "scene_services/time_texts.h"
#include "server/run_verdict.h"
#include "server/web_files.h"
#include "server/web_texts.h"

using kainjow::mustache::data;
using kainjow::mustache::mustache;
using kainjow::mustache::partial;

namespace {

data List() { return data(data::type::list); }

data Texts(PageLanguage language) {
    data texts;
    for (const WebText& text : WebTexts()) texts.set(text.key, InLanguage(text, language));
    return texts;
}

// `page`'s template inside the layout, under the heading `heading`. Mustache's {{name}} escapes every value; the
// templates use no unescaped {{{name}}} or {{&name}}.
std::string Render(const char* page, const std::string& heading, data values, PageLanguage language) {
    values.set("lang", LanguageTag(language));
    values.set("heading", heading);
    values.set("text", Texts(language));
    values.set("content", partial([page] { return std::string(WebFile(page)); }));
    mustache layout{std::string(WebFile("layout.html"))};
    const std::string html = layout.is_valid() ? layout.render(values) : "";
    if (!layout.is_valid()) throw std::logic_error(std::string(page) + ": " + layout.error_message());
    return html;
}

// A page of a board: the current play version's whole game's first page is "/".
std::string PageLink(int64_t pageNumber, const RankingBoards& boards) {
    std::string query;
    const auto add = [&query](const std::string& parameter) { query += (query.empty() ? "" : "&") + parameter; };
    if (boards.shown != boards.current) add("play_version=" + std::to_string(boards.shown));
    if (boards.board != WholeGameBoard) add("board=" + RankingBoardName(boards.board));
    if (pageNumber > 1) add("page=" + std::to_string(pageNumber));
    return query.empty() ? "/" : "/?" + query;
}

data Link(const std::string& href) {
    data link;
    link.set("href", href);
    return link;
}

// A tab for each board of the play version shown, the one shown marked.
data BoardTabs(const RankingBoards& boards, PageLanguage language) {
    static constexpr const char* TabKeys[RankingBoardCount] = {"wholeGame", "stage1", "stage2", "stage3"};
    data tabs = List();
    for (int board = 0; board < RankingBoardCount; ++board) {
        RankingBoards tab = boards;
        tab.board = board;
        data item = Link(PageLink(1, tab));
        item.set("label", WebTextFor(TabKeys[board], language));
        item.set("shown", board == boards.board);
        tabs.push_back(item);
    }
    return tabs;
}

}  // namespace

std::string RankingPageHtml(const RankingPage& rows, int pageNumber, const RankingBoards& boards,
                            PageLanguage language) {
    data values;
    data tableRows = List();
    for (const RankingRow& row : rows.rows) {
        data item;
        item.set("rank", std::to_string(row.rank));
        item.set("id", std::to_string(row.id));
        item.set("name", row.name);
        data stages = List();
        for (const int frames : row.stageFrames) stages.push_back(PageTimeText(frames));
        item.set("stages", stages);
        item.set("total", PageTimeText(row.totalFrames));
        item.set("sent", PageDateText(row.submitted));
        tableRows.push_back(item);
    }
    values.set("rows", tableRows);
    values.set("empty", rows.rows.empty());
    values.set("total", std::to_string(rows.total));
    values.set("tabs", BoardTabs(boards, language));
    // A stage's board counts its players (one row each), the whole game's its runs.
    values.set("summary", WebTextFor(boards.board == WholeGameBoard ? "rankedRuns" : "playersOnBoard", language));
    const int64_t pageCount =
        std::clamp<int64_t>((rows.total + RankingPageRows - 1) / RankingPageRows, 1, MostRankingPageNumber);
    values.set("page", std::to_string(pageNumber));
    values.set("pageCount", std::to_string(pageCount));
    // From past the last page, "previous" leads back to the last one.
    if (pageNumber > 1) values.set("previous", Link(PageLink(std::min<int64_t>(pageNumber - 1, pageCount), boards)));
    if (pageNumber < pageCount) values.set("next", Link(PageLink(pageNumber + 1, boards)));
    data earlier = List();
    for (const int version : boards.earlier) {
        data board = Link(PageLink(1, {version, boards.current, {}, boards.board}));
        board.set("version", std::to_string(version));
        earlier.push_back(board);
    }
    values.set("earlier", earlier);
    values.set("hasEarlier", !boards.earlier.empty());
    if (boards.shown != boards.current) values.set("current", Link(PageLink(1, {boards.current, boards.current, {}, boards.board})));
    std::string heading = WebTextFor("worldRanking", language);
    if (boards.shown != boards.current) {
        heading += std::string(" (") + WebTextFor("playVersion", language) + " " + std::to_string(boards.shown) + ")";
    }
    return Render("ranking.html", heading, values, language);
}

std::string RunPageHtml(const RunRecord& run, PageLanguage language) {
    data values;
    values.set("id", std::to_string(run.id));
    // A verified run with a reason is not in the ranking (not a whole game, a copy of a ranked one): it says so,
    // without the verified runs' green.
    const bool unranked = run.status == RunStatus::Verified && !run.reason.empty();
    values.set("statusClass", unranked ? "unranked" : RunStatusName(run.status));
    values.set("status", WebTextFor(unranked ? "notRanked" : RunStatusName(run.status), language));
    values.set("hasReason", !run.reason.empty());
    values.set("reason", run.reason == NotWholeGameReason ? WebTextFor("notWholeGame", language) : run.reason);
    values.set("name", run.name);
    // Only the times the run has: a game over's stages not reached show nothing rather than "--.--".
    static constexpr const char* StageKeys[RankedStageCount] = {"stage1", "stage2", "stage3"};
    data stages = List();
    for (int stage = 0; stage < RankedStageCount; ++stage) {
        if (!run.stageFrames[stage]) continue;
        data item;
        item.set("label", WebTextFor(StageKeys[stage], language));
        item.set("time", PageTimeText(run.stageFrames[stage]));
        stages.push_back(item);
    }
    values.set("stages", stages);
    values.set("hasTotal", run.totalFrames.has_value());
    values.set("total", PageTimeText(run.totalFrames));
    values.set("sent", PageDateText(run.submitted));
    values.set("hasChecked", run.verified.has_value());
    values.set("checked", run.verified ? PageDateText(*run.verified) : "");
    const std::string heading = std::string(WebTextFor("run", language)) + " #" + std::to_string(run.id);
    return Render("run.html", heading, values, language);
}

std::string MessagePageHtml(const char* textKey, PageLanguage language) {
    return Render("message.html", WebTextFor(textKey, language), data(), language);
}

// The game's ranking text (frames at 60 a second, seconds rounded to two decimals), without the blanks that pad
// it to five characters on the game's screen.
std::string PageTimeText(std::optional<int> frames) {
    const std::string text = RankingTimeText(frames.value_or(EmptyRankingTime));
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string PageDateText(const std::string& isoTime) {
    std::tm utc{};
    const char* end = strptime(isoTime.c_str(), "%Y-%m-%dT%H:%M:%S", &utc);
    if (end == nullptr || std::string_view(end) != "Z") return isoTime;
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}
