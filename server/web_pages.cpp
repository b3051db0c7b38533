#include "server/web_pages.h"

#include <algorithm>
#include <ctime>
#include <kainjow/mustache.hpp>
#include <stdexcept>

#include "menus/ranking_file.h"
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

std::string PageLink(int64_t pageNumber) { return pageNumber <= 1 ? "/" : "/?page=" + std::to_string(pageNumber); }

data Link(const std::string& href) {
    data link;
    link.set("href", href);
    return link;
}

}  // namespace

std::string RankingPageHtml(const RankingPage& rows, int pageNumber, PageLanguage language) {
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
    const int64_t pageCount =
        std::clamp<int64_t>((rows.total + RankingPageRows - 1) / RankingPageRows, 1, MostRankingPageNumber);
    values.set("page", std::to_string(pageNumber));
    values.set("pageCount", std::to_string(pageCount));
    // From past the last page, "previous" leads back to the last one.
    if (pageNumber > 1) values.set("previous", Link(PageLink(std::min<int64_t>(pageNumber - 1, pageCount))));
    if (pageNumber < pageCount) values.set("next", Link(PageLink(pageNumber + 1)));
    return Render("ranking.html", WebTextFor("worldRanking", language), values, language);
}

std::string RunPageHtml(const RunRecord& run, PageLanguage language) {
    data values;
    values.set("id", std::to_string(run.id));
    values.set("statusClass", RunStatusName(run.status));
    values.set("status", WebTextFor(RunStatusName(run.status), language));
    values.set("hasReason", !run.reason.empty());
    values.set("reason", run.reason);
    values.set("name", run.name);
    static constexpr const char* StageKeys[RankedStageCount] = {"stage1", "stage2", "stage3"};
    data stages = List();
    for (int stage = 0; stage < RankedStageCount; ++stage) {
        data item;
        item.set("label", WebTextFor(StageKeys[stage], language));
        item.set("time", PageTimeText(run.stageFrames[stage]));
        stages.push_back(item);
    }
    values.set("stages", stages);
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
