/*
 * Keeps the words of the web page in one constant table, a row for each key with its Japanese and
 * English text, and looks them up. WebTextFor finds the row and lets InLanguage pick the column,
 * while WebTexts hands out the whole table. No function here keeps state, so pages in both
 * languages can be built at the same time.
 */
#include "server/web_texts.h"

#include <stdexcept>
#include <string>

namespace {

// The Japanese is the game's own voice; the English says the same as the game's English catalogue would.
constexpr WebText Texts[] = {
    {"worldRanking", "ワールドランキング", "World ranking"},
    {"rankedRuns", "ランキング入りした記録", "Runs in the ranking"},
    {"playersOnBoard", "このランキングのプレイヤー", "Players on this board"},
    {"boards", "ランキング", "Boards"},
    {"wholeGame", "ゲーム全体", "Whole game"},
    {"rank", "順位", "Rank"},
    {"name", "名前", "Name"},
    {"stage1", "ステージ1", "Stage 1"},
    {"stage2", "ステージ2", "Stage 2"},
    {"stage3", "ステージ3", "Stage 3"},
    {"total", "合計", "Total"},
    {"sent", "送信日時", "Sent"},
    {"replay", "リプレイ", "Replay"},
    {"download", "ダウンロード", "Download"},
    {"noRunsHere", "このページに記録はありません", "No runs on this page"},
    {"page", "ページ", "Page"},
    {"previous", "← 前の100件", "← Previous 100"},
    {"next", "次の100件 →", "Next 100 →"},
    {"playVersion", "プレイ版", "Play version"},
    {"earlierBoards", "以前のプレイ版のランキング (今のゲームでは再現できない記録)",
     "Rankings of earlier play versions (runs today's game cannot repeat)"},
    {"currentBoard", "今のランキングへ", "To the current ranking"},
    {"run", "記録", "Run"},
    {"status", "状態", "Status"},
    {"pending", "確認待ち", "Waiting to be checked"},
    {"verified", "確認済み", "Verified"},
    {"rejected", "認められません", "Rejected"},
    {"notRanked", "ランキング外", "Not ranked"},
    {"notWholeGame", "最初から最後まで通したゲームではありません", "not a whole game"},
    {"reason", "理由", "Reason"},
    {"checked", "確認日時", "Checked"},
    {"downloadReplay", "リプレイをダウンロード", "Download the replay"},
    {"toRanking", "ワールドランキングへ", "To the world ranking"},
    {"noSuchRun", "その記録はありません", "No such run"},
    {"noSuchPage", "そのページはありません", "No such page"},
    {"footer", "ランキングの記録はすべて、サーバーがリプレイを再生して確かめたものです。",
     "Every time in the ranking was checked by the server playing the run itself."},
};

}  // namespace

// The span points into the static table, so it stays valid for the whole run and its length
// follows the rows.
std::span<const WebText> WebTexts() { return Texts; }

const char* InLanguage(const WebText& text, PageLanguage language) {
    // Whatever is not Japanese gets English, so a third language would need its own column and a
    // case here.
    return language == PageLanguage::Japanese ? text.japanese : text.english;
}

const char* WebTextFor(std::string_view key, PageLanguage language) {
    // Rows are tried from the top and compared by content: of two rows with the same key, the
    // second would never be found.
    for (const WebText& text : Texts) {
        if (key == text.key) return InLanguage(text, language);
    }
    // Throwing means a caller never gets null back, and the message names the key that missed.
    throw std::logic_error("no web text " + std::string(key));
}
