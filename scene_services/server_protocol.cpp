/*
 * Builds the lines, names and paths shared with the server and takes the lines and names apart
 * again. Both directions use the same prefixes and markers, or the same naming function, so a
 * change to one reaches the other. Text that does not fit gives an empty result, or in
 * CannotPlayReason the line unchanged.
 */
#include "scene_services/server_protocol.h"

#include <algorithm>
#include <charconv>

#include "scene_services/time_texts.h"

namespace {

constexpr std::string_view StagePrefix = "stage ";
constexpr std::string_view ClearedAtMarker = ", cleared at frame ";
constexpr std::string_view CannotPlayPrefix = "floeward: cannot play ";

// The whole of `text` as a number.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so the end is compared too: "12x",
    // an empty text and a number too large for the type all give nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string StageClearLineText(const StageClearLine& cleared) {
    return std::string(StagePrefix) + std::to_string(cleared.stage) + ": " + StageTimeText(cleared.stageFrames) +
           std::string(ClearedAtMarker) + std::to_string(cleared.clearedAtFrame);
}

std::optional<StageClearLine> ParseStageClearLine(std::string_view line) {
    const size_t colon = line.find(':');
    const size_t marker = line.rfind(ClearedAtMarker);
    // The prefix holds no colon, so once these tests pass the cuts below cannot run backwards. In
    // "stage 2: T, cleared at frame 900" the colon is at 7, the stage is the one character from 6,
    // and the frame is all that follows the marker.
    if (!line.starts_with(StagePrefix) || colon == std::string_view::npos || marker == std::string_view::npos ||
        marker < colon) {
        return std::nullopt;
    }
    const auto stage = WholeNumber<int>(line.substr(StagePrefix.size(), colon - StagePrefix.size()));
    const auto frame = WholeNumber<uint32_t>(line.substr(marker + ClearedAtMarker.size()));
    if (!stage || !frame) return std::nullopt;
    StageClearLine cleared;
    cleared.stage = *stage;
    cleared.clearedAtFrame = *frame;
    return cleared;
}

std::string CannotPlayLine(std::string_view file, std::string_view why) {
    return std::string(CannotPlayPrefix) + std::string(file) + ": " + std::string(why);
}

// The result is a view into `line`, so it must not outlive that text. `file` has to be spelled as
// it was given to CannotPlayLine.
std::string_view CannotPlayReason(std::string_view line, std::string_view file) {
    const std::string named = std::string(CannotPlayPrefix) + std::string(file) + ": ";
    return line.starts_with(named) ? line.substr(named.size()) : line;
}

bool IsRankingName(std::string_view name) {
    return name.size() == RankingNameLetters &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string RankingBoardName(int board) { return board == 0 ? "game" : "stage" + std::to_string(board); }

std::optional<int> RankingBoardFromName(std::string_view name) {
    // Comparing with the names the writer makes refuses near misses such as "stage0" and "stage4".
    for (int board = 0; board < RankingBoardCount; ++board) {
        if (name == RankingBoardName(board)) return board;
    }
    return std::nullopt;
}

std::string RunFilePath(int64_t id) { return "/runs/" + std::to_string(id) + ".flr"; }
