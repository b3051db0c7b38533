#include "server/http_routes.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "replay/replay.h"
#include "scene_services/server_protocol.h"
#include "server/client_address.h"
#include "server/hex_digest.h"
#include "server/http_router.h"
#include "server/player_key.h"
#include "server/web_files.h"
#include "server/web_language.h"
#include "server/web_pages.h"

using nlohmann::json;

namespace {

constexpr const char* JsonType = "application/json";

void SendJson(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(), JsonType);
}

void SendError(httplib::Response& response, int status, const std::string& why) {
    SendJson(response, status, {{"error", why}});
}

std::optional<int64_t> ParseNumber(const std::string& text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

json Nullable(const std::optional<int>& value) { return value ? json(*value) : json(nullptr); }

json RunJson(const RunRecord& run) {
    json stages = json::array();
    for (const auto& frames : run.stageFrames) stages.push_back(Nullable(frames));
    return {{"id", run.id},
            {"status", RunStatusName(run.status)},
            {"reason", run.reason.empty() ? json(nullptr) : json(run.reason)},
            {"name", run.name},
            {"stage_frames", stages},
            {"total_frames", Nullable(run.totalFrames)},
            {"submitted", run.submitted},
            {"verified", run.verified ? json(*run.verified) : json(nullptr)},
            {"play_version", run.playVersion}};
}

// Before a run's body is read: the sender's rate.
bool CheckRunHead(const httplib::Request& head, httplib::Response& response, RateLimit& postLimit,
                  const std::string& addressHeader) {
    if (head.method != "POST" || head.path != RunsApiPath) return true;
    if (postLimit.Allow(SenderKey(ClientAddress(head, addressHeader)))) return true;
    SendError(response, 429, "too many runs sent; wait a minute");
    return false;
}

// A name another key holds is the sender's after all when the sender proves it holds the secret behind that key
// (a player whose game sent the secret itself before it sent keys per server): all of that key's names move.
bool HoldsName(RunStore& store, const RouteSettings& settings, const httplib::Request& request,
               const std::string& name, const std::string& keyHash) {
    const auto holder = store.NameHolder(name);
    if (!holder || *holder == keyHash) return true;
    if (!request.has_header(OldKeyProofHeader) ||
        !ProvesOldKey(*holder, settings.serverAddress, request.get_header_value(PlayerKeyHeader),
                      request.get_header_value(OldKeyProofHeader))) {
        return false;
    }
    store.MoveKey(*holder, keyHash);
    return true;
}

// The rate and the size were answered from the head (CheckRunHead, the router).
void PostRun(const httplib::Request& request, httplib::Response& response, RunStore& store,
             const RouteSettings& settings, int playVersion, const std::function<void()>& runSent) {
    // A sender is its address as the rate limit counts it: an IPv6 sender by its /64.
    const std::string address = SenderKey(ClientAddress(request, settings.addressHeader));
    // The replay carries no name: the ranking's three letters come with the request.
    const std::string name = request.get_param_value("name");
    if (!IsRankingName(name)) return SendError(response, 400, "the name must be three letters A-Z");
    const auto keyHash = PlayerKeyHash(request.get_header_value(PlayerKeyHeader));
    if (!keyHash) return SendError(response, 400, "a player key is 64 hex digits");
    Replay replay;
    if (const std::string why = DecodeReplay(request.body, replay); !why.empty()) {
        return SendError(response, 400, why);
    }
    // Another game's rules cannot repeat it: refused before it is stored, naming both versions.
    if (replay.playVersion != playVersion) {
        return SendError(response, 400,
                         "recorded with play version " + std::to_string(replay.playVersion) +
                             ", this server's game plays version " + std::to_string(playVersion));
    }
    // Only a name another player holds is refused; a name nobody holds yet goes to whoever's whole game under it
    // is ranked first.
    if (!HoldsName(store, settings, request, name, *keyHash)) return SendError(response, 409, NameHeldReason(name));
    if (const auto why = SenderRefusal(store, settings.senderLimits, *keyHash, address, UnixNow())) {
        return SendError(response, 429, *why);
    }
    const SubmittedRun run = store.Submit(
        {HexDigest(request.body), request.body, name, IsoTime(UnixNow()), *keyHash, address, replay.playVersion});
    SendJson(response, 202, {{"id", run.id}, {"status", RunStatusName(run.status)}});
    if (run.status == RunStatus::Pending) runSent();
}

// The board a request asks for with play_version=V, the server's game's without; nothing for a V that is not a
// play version.
std::optional<int> AskedBoard(const httplib::Request& request, int playVersion) {
    if (!request.has_param("play_version")) return playVersion;
    const auto value = ParseNumber(request.get_param_value("play_version"));
    if (!value || *value < 1 || *value > INT32_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

static_assert(RankingBoardCount == RankedStageCount + 1, "a board for the whole game and one per stage");

// The board of a play version a request asks for with board=NAME, the whole game's without; nothing for a name
// that is not a board's.
std::optional<int> AskedStageBoard(const httplib::Request& request) {
    if (!request.has_param("board")) return WholeGameBoard;
    return RankingBoardFromName(request.get_param_value("board"));
}

std::string RankingJson(const RankingPage& page, int board, int stageBoard, const std::vector<int>& earlierBoards) {
    json rows = json::array();
    for (const RankingRow& row : page.rows) {
        rows.push_back({{"rank", row.rank},
                        {"id", row.id},
                        {"name", row.name},
                        {"stage_frames", row.stageFrames},
                        {"total_frames", row.totalFrames}});
    }
    return json{{"rows", rows},
                {"total", page.total},
                {"play_version", board},
                {"board", RankingBoardName(stageBoard)},
                {"earlier_play_versions", earlierBoards}}
        .dump();
}

void GetRanking(const httplib::Request& request, httplib::Response& response, RankingCacheStore& store,
                int playVersion) {
    const std::optional<int> board = AskedBoard(request, playVersion);
    if (!board) return SendError(response, 400, "play_version is a number from 1");
    const std::optional<int> stageBoard = AskedStageBoard(request);
    if (!stageBoard) return SendError(response, 400, "board is game, stage1, stage2 or stage3");
    int64_t limit = DefaultRankingLimit;
    int64_t offset = 0;
    if (request.has_param("limit")) {
        const auto value = ParseNumber(request.get_param_value("limit"));
        if (!value || *value < 1 || *value > MostRankingLimit) {
            return SendError(response, 400, "limit is a number from 1 to 100");
        }
        limit = *value;
    }
    if (request.has_param("offset")) {
        const auto value = ParseNumber(request.get_param_value("offset"));
        if (!value || *value > MostRankingOffset) {
            return SendError(response, 400, "offset is a number from 0 to " + std::to_string(MostRankingOffset));
        }
        offset = *value;
    }
    // The earlier boards are read as the answer is made: kept and forgotten with the page they are sent with.
    const auto encode = [&store, board = *board, stageBoard = *stageBoard, playVersion](const RankingPage& page) {
        return RankingJson(page, board, stageBoard, store.EarlierBoards(playVersion));
    };
    response.status = 200;
    response.set_content(
        *store.RankingAnswer(static_cast<int>(limit), static_cast<int>(offset), *board, *stageBoard, encode),
        JsonType);
}

void SendPage(httplib::Response& response, int status, const std::string& html, PageLanguage language) {
    response.status = status;
    response.set_header("Content-Language", LanguageTag(language));
    response.set_header("Vary", "Accept-Language");
    // The page runs no script and loads nothing but its style sheet: even a name that slipped past the escaping
    // could do nothing.
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; style-src 'self'; base-uri 'none'; form-action 'none'; "
                        "frame-ancestors 'none'");
    response.set_content(html, "text/html; charset=utf-8");
}

PageLanguage RequestLanguage(const httplib::Request& request) {
    return ChoosePageLanguage(request.get_header_value("Accept-Language"));
}

// A page number that is not one (a mistyped link) is refused rather than guessed at.
void GetRankingPage(const httplib::Request& request, httplib::Response& response, RunStore& store, int playVersion) {
    const PageLanguage language = RequestLanguage(request);
    const std::optional<int> board = AskedBoard(request, playVersion);
    const std::optional<int> stageBoard = AskedStageBoard(request);
    if (!board || !stageBoard) return SendPage(response, 400, MessagePageHtml("noSuchPage", language), language);
    int64_t pageNumber = 1;
    if (request.has_param("page")) {
        const auto value = ParseNumber(request.get_param_value("page"));
        if (!value || *value < 1 || *value > MostRankingPageNumber) {
            return SendPage(response, 400, MessagePageHtml("noSuchPage", language), language);
        }
        pageNumber = *value;
    }
    const int offset = static_cast<int>((pageNumber - 1) * RankingPageRows);
    const RankingPage rows = *stageBoard == WholeGameBoard
                                 ? store.Ranking(RankingPageRows, offset, *board)
                                 : store.StageRanking(*stageBoard, RankingPageRows, offset, *board);
    const RankingBoards boards{*board, playVersion, store.EarlierBoards(playVersion), *stageBoard};
    SendPage(response, 200, RankingPageHtml(rows, static_cast<int>(pageNumber), boards, language), language);
}

void GetRunPage(const httplib::Request& request, httplib::Response& response, RunStore& store) {
    const PageLanguage language = RequestLanguage(request);
    const auto id = ParseNumber(request.matches[1]);
    const auto run = id ? store.Find(*id) : std::nullopt;
    if (!run) return SendPage(response, 404, MessagePageHtml("noSuchRun", language), language);
    SendPage(response, 200, RunPageHtml(*run, language), language);
}

}  // namespace

void AddRoutes(HttpRouter& server, RankingCacheStore& store, RateLimit& postLimit, const RouteSettings& settings,
               int playVersion, std::function<void()> runSent) {
    // Past this size a body is refused (413) as it is read.
    server.SetMostBodyBytes(MostRunBytes);
    const std::string addressHeader = settings.addressHeader;
    server.SetHeadCheck([&postLimit, addressHeader](const httplib::Request& head, httplib::Response& response) {
        return CheckRunHead(head, response, postLimit, addressHeader);
    });
    server.Post(RunsApiPath, [&store, settings, playVersion, runSent](const httplib::Request& request,
                                                                      httplib::Response& response) {
        PostRun(request, response, store, settings, playVersion, runSent);
    });
    const std::string runPath = std::string(RunsApiPath) + R"(/(\d+))";
    server.Get(runPath, [&store](const httplib::Request& request, httplib::Response& response) {
        const auto id = ParseNumber(request.matches[1]);
        const auto run = id ? store.Find(*id) : std::nullopt;
        if (!run) return SendError(response, 404, "no such run");
        SendJson(response, 200, RunJson(*run));
    });
    server.Get(RankingApiPath, [&store, playVersion](const httplib::Request& request, httplib::Response& response) {
        GetRanking(request, response, store, playVersion);
    });
    // A run's bytes, where RunFilePath says.
    server.Get(R"(/runs/(\d+)\.flr)", [&store](const httplib::Request& request, httplib::Response& response) {
        const auto id = ParseNumber(request.matches[1]);
        const auto bytes = id ? store.Bytes(*id) : std::nullopt;
        if (!bytes) return SendError(response, 404, "no such run");
        response.set_content(*bytes, "application/octet-stream");
    });
    server.Get("/healthz", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    server.Get("/", [&store, playVersion](const httplib::Request& request, httplib::Response& response) {
        GetRankingPage(request, response, store, playVersion);
    });
    server.Get(R"(/runs/(\d+))", [&store](const httplib::Request& request, httplib::Response& response) {
        GetRunPage(request, response, store);
    });
    server.Get("/style.css", [](const httplib::Request&, httplib::Response& response) {
        const std::string_view css = WebFile("style.css");
        // It changes only with the server; a day's cache spares a reload of every page.
        response.set_header("Cache-Control", "public, max-age=86400");
        response.set_content(css.data(), css.size(), "text/css; charset=utf-8");
    });
    server.SetExceptionHandler([](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const StoreUnavailable& what) {
            // The request may be sent again: the game keeps the run for later.
            std::fprintf(stderr, "floeward-server: %s\n", what.what());
            return SendError(response, 503, "the ranking's database is out of reach; try again later");
        } catch (const std::exception& what) {
            std::fprintf(stderr, "floeward-server: %s\n", what.what());
        } catch (...) {
        }
        SendError(response, 500, "the server failed");
    });
}
