// The world ranking's web pages as rendered from rows and runs: what each shows, in both languages, every value
// escaped, the paging links.

#include <gtest/gtest.h>

#include <tuple>

#include <regex>
#include <set>
#include <vector>

#include "server/web_files.h"
#include "server/web_pages.h"
#include "server/web_texts.h"

namespace {

constexpr PageLanguage ja = PageLanguage::Japanese;
constexpr PageLanguage en = PageLanguage::English;

// The total is summed here, so it agrees with the three stages by construction; a test picks stage
// frames and reads the total off the page. Each row shares one submission time, whose seconds the
// page is expected to drop.
RankingRow Row(int rank, int64_t id, const std::string& name, std::array<int, RankedStageCount> stages) {
    return {rank, id, name, stages, stages[0] + stages[1] + stages[2], "2026-12-17T14:05:31Z"};
}

// Gives capture group 1 of each match, in page order, so a pattern has to put what it wants in its
// first group. No match gives an empty list, which lets a caller check that a link is absent.
std::vector<std::string> Matches(const std::string& html, const std::string& pattern) {
    const std::regex expression(pattern);
    std::vector<std::string> found;
    // The iterator refers back to both the page and the expression, so the expression is a named
    // local that outlives the loop; a default-made iterator marks the end.
    for (auto match = std::sregex_iterator(html.begin(), html.end(), expression); match != std::sregex_iterator();
         ++match) {
        found.push_back((*match)[1]);
    }
    return found;
}

// Each ranking row's cells' texts, the links' targets among them.
std::vector<std::vector<std::string>> TableRows(const std::string& html) {
    // The "re" delimiter is needed because the pattern itself holds a parenthesis followed by a
    // quote, which would end a plain raw string early.
    const std::regex link(R"re(<a href="([^"]*)"[^>]*>([^<]*)</a>)re");
    std::vector<std::vector<std::string>> rows;
    // `[\s\S]` stands in for the dot, which does not match a line break in this regex grammar, and
    // the lazy `*?` stops at the first closing tag, so two rows do not merge into one.
    for (const std::string& row : Matches(html, R"(<tr class="run">([\s\S]*?)</tr>)")) {
        std::vector<std::string> cells;
        for (const std::string& cell : Matches(row, R"(<td[^>]*>([\s\S]*?)</td>)")) {
            // Turns a link into its text and its target: `<a href="/runs/7">ABC</a>` becomes "ABC
            // -> /runs/7". A cell without a link passes through unchanged.
            cells.push_back(std::regex_replace(cell, link, "$2 -> $1"));
        }
        rows.push_back(cells);
    }
    return rows;
}

// A ranking of one play version's runs only.
const RankingBoards OneBoard{2, 2, {}};

TEST(RankingPageHtml, ShowsEachRowWithItsTimesDateAndLinks) {
    // Times are frames at 60 a second, rounded to hundredths: 1300 / 60 = 21.666 shows as 21.67
    // and 1223 / 60 = 20.383 as 20.38. The second row adds up to 60000 frames, 1000.00 seconds,
    // which covers a stage under ten seconds and a total of four digits.
    const RankingPage page{{Row(1, 7, "ABC", {1200, 1300, 1223}), Row(2, 3, "XYZ", {599, 30000, 29401})}, 2};
    const std::string html = RankingPageHtml(page, 1, OneBoard, en);
    using Cells = std::vector<std::string>;
    EXPECT_EQ(TableRows(html),
              (std::vector<Cells>{
                  {"1", "ABC -> /runs/7", "20.00", "21.67", "20.38", "62.05", "2026-12-17 14:05 UTC",
                   "Download -> /runs/7.flr"},
                  {"2", "XYZ -> /runs/3", "9.98", "500.00", "490.02", "1000.00", "2026-12-17 14:05 UTC",
                   "Download -> /runs/3.flr"},
              }));
    EXPECT_NE(html.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(html.find("<h1>World ranking</h1>"), std::string::npos);
    EXPECT_NE(html.find("<link rel=\"stylesheet\" href=\"/style.css\">"), std::string::npos);
    EXPECT_EQ(html.find("No runs on this page"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);

    const std::string japanese = RankingPageHtml(page, 1, OneBoard, ja);
    // The row count shows that the Japanese page still has the markup TableRows looks for; the
    // last cell then shows that the link's text is translated while its target stays the same.
    EXPECT_EQ(TableRows(japanese).size(), 2u);
    EXPECT_EQ(TableRows(japanese)[0].back(), "ダウンロード -> /runs/7.flr");
    EXPECT_NE(japanese.find("<html lang=\"ja\">"), std::string::npos);
    EXPECT_NE(japanese.find("<h1>ワールドランキング</h1>"), std::string::npos);
    EXPECT_NE(japanese.find("<th class=\"stage\">ステージ1</th>"), std::string::npos);
}

TEST(WebPages, ShowStrangersTextsAsText) {
    // Holds the five characters that HTML gives a meaning (<, >, ", & and '), so one search for
    // the escaped form checks them all.
    const std::string hostile = R"(<b>"&'</b>)";
    const std::string escaped = "&lt;b&gt;&quot;&amp;&apos;&lt;/b&gt;";
    const std::string ranking = RankingPageHtml({{Row(1, 1, hostile, {60, 60, 60})}, 1}, 1, OneBoard, en);
    EXPECT_NE(ranking.find(escaped), std::string::npos) << ranking;
    RunRecord run;
    run.id = 4;
    run.status = RunStatus::Rejected;
    run.name = hostile;
    run.reason = "<script>alert(1)</script>";
    // Not a time in the expected form, and PageDateText gives such a text back as it is, so the
    // page has to escape the date as well as the name.
    run.submitted = hostile;
    const std::string runPage = RunPageHtml(run, en);
    EXPECT_NE(runPage.find(escaped), std::string::npos) << runPage;
    EXPECT_NE(runPage.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << runPage;
    // Finding the escaped form proves one place right; a second place that prints the same text
    // raw would still pass. Searching for the raw tags covers the whole page.
    for (const std::string* html : {&ranking, &runPage}) {
        EXPECT_EQ(html->find("<b>"), std::string::npos);
        EXPECT_EQ(html->find("<script"), std::string::npos);
    }
}

TEST(RankingPageHtml, LinksThePreviousAndNextPagesAndSaysWhenAPageIsEmpty) {
    struct Case {
        int64_t total;
        int page;
        const char* previous;  // "" for no link
        const char* next;
        const char* position;
    };
    // The totals pin a page at 100 rows: 100 runs fill one page and 101 need a second. The first
    // page's address is "/" without a number. A page past the end leads back to the last real one,
    // so page 9 of 250 runs links to page 3 rather than 8, and an empty ranking still counts one
    // page.
    const Case cases[] = {
        {0, 1, "", "", "Page 1 / 1"},
        {100, 1, "", "", "Page 1 / 1"},
        {101, 1, "", "/?page=2", "Page 1 / 2"},
        {250, 2, "/", "/?page=3", "Page 2 / 3"},
        {250, 3, "/?page=2", "", "Page 3 / 3"},
        {250, 9, "/?page=3", "", "Page 9 / 3"},
        {0, 2, "/", "", "Page 2 / 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " runs, page " + std::to_string(c.page));
        // Only a page within the ranking has rows.
        const bool hasRows = (c.page - 1) * int64_t{RankingPageRows} < c.total;
        // The total is given apart from the rows, so a single row can stand for a full page. For
        // 250 runs page 3 starts after 200 and gets a row of rank 201, while page 9 would start
        // after 800 and stays empty.
        RankingPage page{{}, c.total};
        if (hasRows) page.rows.push_back(Row((c.page - 1) * RankingPageRows + 1, 1, "ABC", {60, 60, 60}));
        const std::string html = RankingPageHtml(page, c.page, OneBoard, en);
        const auto previous = Matches(html, R"re(<a rel="prev" href="([^"]*)")re");
        const auto next = Matches(html, R"re(<a rel="next" href="([^"]*)")re");
        // An empty string in the table becomes an empty list, so the link must be missing
        // altogether rather than have an empty target. Comparing whole lists also fails when a
        // link appears twice.
        EXPECT_EQ(previous, *c.previous ? std::vector<std::string>{c.previous} : std::vector<std::string>{});
        EXPECT_EQ(next, *c.next ? std::vector<std::string>{c.next} : std::vector<std::string>{});
        EXPECT_NE(html.find(c.position), std::string::npos);
        // Compares both ways: the message has to appear on an empty page and has to be absent from
        // one with rows.
        EXPECT_EQ(html.find("No runs on this page") != std::string::npos, !hasRows);
        EXPECT_NE(html.find("Runs in the ranking: <span class=\"count\">" + std::to_string(c.total) + "</span>"),
                  std::string::npos);
    }
}

// Under the current board, a link to each earlier play version's; an earlier board says whose it is, its pages
// stay on it, and it leads back to the current one.
TEST(RankingPageHtml, LinksEachEarlierBoardAndAnEarlierBoardsPagesStayOnIt) {
    // One row, but a total of 250, so there are three pages and both page 1 and page 2 have a next
    // link to look at.
    const RankingPage page{{Row(1, 7, "ABC", {1200, 1300, 1223})}, 250};
    const std::string current = RankingPageHtml(page, 1, {3, 3, {2, 1}}, en);
    // The links keep the order of the list given, here version 2 before version 1.
    EXPECT_EQ(Matches(current, R"re(<li><a href="([^"]*)">Play version \d</a>)re"),
              (std::vector<std::string>{"/?play_version=2", "/?play_version=1"}));
    EXPECT_NE(current.find("<h1>World ranking</h1>"), std::string::npos);
    EXPECT_EQ(current.find("To the current ranking"), std::string::npos);
    EXPECT_EQ(Matches(current, R"re(<a rel="next" href="([^"]*)")re"), std::vector<std::string>{"/?page=2"});

    // Shows version 1 while 3 is current, on the middle page. The next link carries version and
    // page, the previous one leaves the page out because it leads to page 1. The `&amp;` is the
    // escaped `&` of an address inside an attribute.
    const std::string earlier = RankingPageHtml(page, 2, {1, 3, {2, 1}}, en);
    EXPECT_NE(earlier.find("<h1>World ranking (Play version 1)</h1>"), std::string::npos);
    EXPECT_EQ(Matches(earlier, R"re(<a rel="next" href="([^"]*)")re"),
              std::vector<std::string>{"/?play_version=1&amp;page=3"});
    EXPECT_EQ(Matches(earlier, R"re(<a rel="prev" href="([^"]*)")re"),
              std::vector<std::string>{"/?play_version=1"});
    EXPECT_NE(earlier.find("<a href=\"/\">To the current ranking</a>"), std::string::npos);
    // With no earlier versions to link to, the words must not appear at all, not even as a heading
    // over an empty list.
    EXPECT_EQ(RankingPageHtml(page, 1, OneBoard, en).find("Play version"), std::string::npos);
}

// The tabs above the table: each board's link, the one shown marked ("*").
std::vector<std::string> Tabs(const std::string& html) {
    const auto nav = Matches(html, R"re(<nav class="tabs"[^>]*>([\s\S]*?)</nav>)re");
    // No tab bar, or more than one, gives an empty list, so the comparison in the test fails
    // instead of mixing two bars.
    if (nav.size() != 1) return {};
    // Needs three groups, which is why Matches does not serve here: the target, the optional mark
    // of the current tab, and the text. A group that took no part in the match has `matched`
    // false, and that decides the "*".
    const std::regex tab(R"re(<a href="([^"]*)"( aria-current="page")?>([^<]*)</a>)re");
    std::vector<std::string> tabs;
    for (auto match = std::sregex_iterator(nav[0].begin(), nav[0].end(), tab); match != std::sregex_iterator();
         ++match) {
        tabs.push_back(std::string((*match)[2].matched ? "*" : "") + (*match)[3].str() + " -> " + (*match)[1].str());
    }
    return tabs;
}

// A tab for each board of the play version shown; a stage's board counts its players, and its pages and the
// links to the other play versions stay on that stage.
TEST(RankingPageHtml, HasATabForEachBoardAndAStageBoardsLinksStayOnIt) {
    const RankingPage page{{Row(1, 7, "ABC", {1200, 1300, 1223})}, 250};
    // The whole game is the default board, so its address has no `board` part; the stages name
    // theirs.
    EXPECT_EQ(Tabs(RankingPageHtml(page, 1, OneBoard, en)),
              (std::vector<std::string>{"*Whole game -> /", "Stage 1 -> /?board=stage1", "Stage 2 -> /?board=stage2",
                                        "Stage 3 -> /?board=stage3"}));

    // The fourth number picks the stage, here 2. Although page 2 is shown, the tabs' addresses
    // have no page, so changing boards starts at page 1, while the next link keeps the board.
    const std::string stage = RankingPageHtml(page, 2, {3, 3, {1}, 2}, en);
    EXPECT_EQ(Tabs(stage), (std::vector<std::string>{"Whole game -> /", "Stage 1 -> /?board=stage1",
                                                     "*Stage 2 -> /?board=stage2", "Stage 3 -> /?board=stage3"}));
    EXPECT_NE(stage.find("Players on this board: <span class=\"count\">250</span>"), std::string::npos);
    EXPECT_EQ(Matches(stage, R"re(<a rel="next" href="([^"]*)")re"),
              std::vector<std::string>{"/?board=stage2&amp;page=3"});
    EXPECT_EQ(Matches(stage, R"re(<li><a href="([^"]*)">Play version 1</a>)re"),
              std::vector<std::string>{"/?play_version=1&amp;board=stage2"});

    // Version 1 and stage 3 together: the tabs must keep the version, and the link back to the
    // current ranking must drop the version but keep the stage.
    const std::string earlier = RankingPageHtml(page, 1, {1, 3, {1}, 3}, ja);
    EXPECT_EQ(Tabs(earlier),
              (std::vector<std::string>{"ゲーム全体 -> /?play_version=1", "ステージ1 -> /?play_version=1&amp;board=stage1",
                                        "ステージ2 -> /?play_version=1&amp;board=stage2",
                                        "*ステージ3 -> /?play_version=1&amp;board=stage3"}));
    EXPECT_NE(earlier.find("このランキングのプレイヤー"), std::string::npos);
    EXPECT_NE(earlier.find("<a href=\"/?board=stage3\">"), std::string::npos) << "back to the current one's stage 3";
}

TEST(RunPageHtml, ShowsTheRunsStatusTimesAndReplay) {
    // The total is set by hand, as the record holds it apart from the stages: 1200 + 1300 + 1223 =
    // 3723 frames, or 62.05 seconds.
    RunRecord verified;
    verified.id = 12;
    verified.status = RunStatus::Verified;
    verified.name = "ABC";
    verified.stageFrames = {1200, 1300, 1223};
    verified.totalFrames = 3723;
    verified.submitted = "2026-12-17T14:00:31Z";
    verified.verified = "2026-12-17T14:01:02Z";
    const std::string html = RunPageHtml(verified, en);
    for (const char* shown :
         {"<h1>Run #12</h1>", "<dd class=\"status verified\">Verified</dd>", "<dd class=\"name\">ABC</dd>",
          "<dt>Stage 2</dt><dd class=\"stage time\">21.67</dd>", "<dd class=\"total time\">62.05</dd>",
          "<dd class=\"sent\">2026-12-17 14:00 UTC</dd>", "<dd class=\"checked\">2026-12-17 14:01 UTC</dd>",
          "<a class=\"download\" href=\"/runs/12.flr\" download>Download the replay</a>"}) {
        EXPECT_NE(html.find(shown), std::string::npos) << shown << "\n" << html;
    }
    EXPECT_EQ(html.find("Reason"), std::string::npos);

    // Status and times are left at their defaults: the page is expected to show this run as
    // pending, with no times and no date of checking.
    RunRecord pending;
    pending.id = 13;
    pending.name = "XYZ";
    pending.submitted = "2026-12-17T14:00:31Z";
    const std::string waiting = RunPageHtml(pending, ja);
    EXPECT_NE(waiting.find("<h1>記録 #13</h1>"), std::string::npos) << waiting;
    EXPECT_NE(waiting.find("<dd class=\"status pending\">確認待ち</dd>"), std::string::npos) << waiting;
    // No times yet: none shown, rather than "--.--".
    EXPECT_EQ(waiting.find("time\""), std::string::npos) << waiting;
    EXPECT_EQ(waiting.find("確認日時"), std::string::npos);

    // A run verified but not ranked says so, without the verified runs' mark, and shows the times it has.
    RunRecord unranked = verified;
    // The status stays Verified; the reason is what turns it into "Not ranked". Stage 3 and the
    // total are taken away, so the page has to leave out those two and still show stages 1 and 2.
    unranked.reason = "not a whole game";
    unranked.stageFrames[2].reset();
    unranked.totalFrames.reset();
    // The recorded reason is an English text: the English page repeats it and the Japanese page
    // shows its translation.
    for (const auto& [language, status, reason] :
         {std::tuple{en, "Not ranked", "not a whole game"},
          std::tuple{ja, "ランキング外", "最初から最後まで通したゲームではありません"}}) {
        const std::string notRanked = RunPageHtml(unranked, language);
        EXPECT_NE(notRanked.find("<dd class=\"status unranked\">" + std::string(status) + "</dd>"), std::string::npos)
            << notRanked;
        EXPECT_NE(notRanked.find("<dd class=\"reason\">" + std::string(reason) + "</dd>"), std::string::npos)
            << notRanked;
        // The search is for the lower-case word, so it also catches the style class that a ranked
        // run's status has.
        EXPECT_EQ(notRanked.find("verified"), std::string::npos) << notRanked;
        EXPECT_NE(notRanked.find("21.67"), std::string::npos) << notRanked;
        EXPECT_EQ(notRanked.find("--.--"), std::string::npos) << notRanked;
    }
}

TEST(MessagePageHtml, SaysItsTextAndLeadsBackToTheRanking) {
    const std::string html = MessagePageHtml("noSuchRun", ja);
    EXPECT_NE(html.find("<h1>その記録はありません</h1>"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"/\">ワールドランキングへ</a>"), std::string::npos);
}

TEST(PageDateText, ShowsTheMinuteInUtcOrAnUnreadableTimeAsItIs) {
    // Seconds are cut off, not rounded: 14:00:59 stays 14:00.
    EXPECT_EQ(PageDateText("2026-12-17T14:00:59Z"), "2026-12-17 14:00 UTC");
    EXPECT_EQ(PageDateText("2027-01-02T03:04:05Z"), "2027-01-02 03:04 UTC");
    // Besides plain nonsense, a time without the T and Z, or with an offset such as +09:00, counts
    // as unreadable: it is not converted to UTC but shown as given.
    for (const char* unreadable : {"", "yesterday", "2026-12-17 14:00:59", "2026-12-17T14:00:59+09:00"}) {
        EXPECT_EQ(PageDateText(unreadable), unreadable);
    }
}

// A text a template names but the catalogue lacks would show as nothing.
TEST(WebTexts, CoverEveryTextTheTemplatesNameInBothLanguages) {
    std::set<std::string> keys;
    for (const WebText& text : WebTexts()) {
        // `insert` reports false for a key already in the set, so a key listed twice is caught
        // while the set is being filled.
        EXPECT_TRUE(keys.insert(text.key).second) << "twice: " << text.key;
        EXPECT_STRNE(text.japanese, "") << text.key;
        EXPECT_STRNE(text.english, "") << text.key;
    }
    for (const char* name : {"layout.html", "ranking.html", "run.html", "message.html"}) {
        const std::string page(WebFile(name));
        const auto named = Matches(page, R"(\{\{text\.(\w+)\}\})");
        // If the templates' notation changed, the pattern would find nothing and the loop below
        // would pass without checking a key.
        EXPECT_FALSE(named.empty()) << name;
        for (const std::string& key : named) EXPECT_TRUE(keys.contains(key)) << name << ": " << key;
        // Triple braces and `{{&` are the Mustache forms that print a value without escaping it;
        // no template may use either. The outer parentheses give Matches the group it returns.
        EXPECT_EQ(Matches(page, R"((\{\{\{|\{\{&))").size(), 0u) << name << " leaves a value unescaped";
    }
    EXPECT_THROW(WebFile("missing.html"), std::logic_error);
}

}  // namespace
