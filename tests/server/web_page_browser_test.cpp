// The world ranking's pages served by a server started in this process on a free loopback port, over a database
// of a few checked runs: their answers' headers, then the pages in a real browser. Debian's chromium, headless,
// loads them; the test reads the rows from the DOM the browser built, in English and in Japanese, and looks at a
// screenshot. The browser's test is skipped without chromium.

#include <gtest/gtest.h>
#include <httplib.h>
#include <png.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "scene_services/game_constants.h"
#include "server/ranking_server.h"
#include "server/store_sqlite.h"
#include "server/web_files.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

// Runs a RankingServer on a thread of the test's own process and checks its pages twice: through
// an HTTP client for status, headers and text, then through chromium started as a child process.
// Runs go straight into the SQLite file through a store before the server opens that same file, so
// the ranking is filled without any replay being checked. The browser's output comes back through
// files in the temporary folder and is matched with regular expressions or decoded as a PNG. The
// child is given this process's environment through environ, which POSIX leaves to the program to
// declare.
extern char** environ;

namespace {

// A browser starting on a busy machine may take long; one that hangs is stopped.
constexpr auto BrowserDeadline = std::chrono::seconds(150);

// Tries the folders of PATH in order and gives the first executable match as a full path, which
// posix_spawn needs since it does no search itself. An unset PATH is read as an empty one and
// gives nullopt.
std::optional<std::string> ProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        // An empty entry would turn the candidate into "/" + name, at the root of the file system,
        // so it is passed over.
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// A file that cannot be opened gives an empty string, not an error; callers notice by the missing
// content.
std::string FileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The stages are in frames; the total is not given but summed in StoreVerified.
struct RankedRun {
    std::string name;
    std::array<int, RankedStageCount> stages;
};

// Each test gets a new fixture, and so an empty database of its own. A test that needs runs calls
// StoreVerified first, then StartServer; Url and Browse are of use only after that.
class WebPageServer : public ::testing::Test {
protected:
    // Stop has to come before join, which waits for Serve to return. Without the join, destroying
    // a running std::thread would end the whole program. A test skipped before StartServer has
    // nothing to stop.
    void TearDown() override {
        if (!server_) return;
        server_->Stop();
        serving_.join();
    }

    // Stores each run as a worker would after checking it, the first sent at 14:00 and each next a minute later;
    // gives their ids.
    std::vector<int64_t> StoreVerified(const std::vector<RankedRun>& runs) {
        SqliteRunStore store(Database());
        std::vector<int64_t> ids;
        for (const RankedRun& run : runs) {
            // The number is also the last digit of the minute, so the times are well formed for at
            // most ten runs.
            const std::string number = std::to_string(ids.size());
            store.Submit({"digest " + number, "replay " + number, run.name, "2026-12-17T14:0" + number + ":00Z",
                          "", "", PlayVersion});
            // Each run is finished before the next is submitted, so the one just stored is the
            // only one waiting to be claimed.
            const auto claimed = store.Claim("worker", UnixNow(), 60);
            EXPECT_TRUE(claimed);
            // EXPECT_TRUE does not leave the method, and ASSERT_TRUE cannot be used in one that
            // returns a value. The break keeps the empty claim from being read, and the caller
            // sees too few ids.
            if (!claimed) break;
            RunVerdict verdict{RunStatus::Verified, "", {}, run.stages[0] + run.stages[1] + run.stages[2],
                               "2026-12-17T15:00:00Z"};
            for (int stage = 0; stage < RankedStageCount; ++stage) verdict.stageFrames[stage] = run.stages[stage];
            EXPECT_TRUE(store.Finish(claimed->id, "worker", verdict));
            ids.push_back(claimed->id);
        }
        return ids;
    }

    void StartServer() {
        ServerSettings settings;
        // Port 0 lets the system pick a free port, so tests running side by side do not collide;
        // Port() tells which it was.
        settings.port = 0;
        settings.database = "sqlite:" + Database();
        settings.verify.workers = 1;
        settings.verify.check.game = FLOEWARD_PROGRAM;
        settings.verify.scratchFolder = temp_.Path().string();
        server_ = std::make_unique<RankingServer>(settings);
        // The tests ask for the port as soon as this returns, without waiting for the thread. The
        // thread uses server_ through this, so the fixture must not go before TearDown has joined
        // it.
        serving_ = std::thread([this] { server_->Serve(); });
    }

    std::string Database() const { return (temp_.Path() / "runs.sqlite").string(); }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_->Port()) + path;
    }

    // Finds the browser on PATH; false when there is none.
    bool FindBrowser() {
        const auto found = ProgramOnPath("chromium");
        if (found) chromium_ = *found;
        return found.has_value();
    }

    // Runs the browser headless on `url` with `extra` arguments, each run in a profile of its own; gives what it
    // printed on stdout, empty when it failed or outlived the deadline.
    std::string Browse(const std::string& url, const std::vector<std::string>& extra) {
        // Counting up here gives the profile and the two output files below the same number, so a
        // second run in one test overwrites nothing of the first.
        const fs::path profile = temp_.Path() / ("profile" + std::to_string(++runs_));
        std::vector<std::string> arguments = {chromium_,
                                              "--headless",
                                              "--disable-gpu",
                                              "--disable-quic",
                                              "--no-first-run",
                                              "--disable-background-networking",
                                              "--disable-component-update",
                                              "--disable-sync",
                                              "--user-data-dir=" + profile.string()};
        // Chromium's sandbox refuses to run as root.
        if (geteuid() == 0) arguments.push_back("--no-sandbox");
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back(url);
        std::vector<char*> argv;
        // These pointers lead into the strings of arguments, which must not be changed or grown
        // until the browser is started.
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);

        const fs::path output = temp_.Path() / ("stdout" + std::to_string(runs_));
        const fs::path errors = temp_.Path() / ("stderr" + std::to_string(runs_));
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Files, not pipes: the loop below only polls and reads nothing, so a browser printing
        // much into a pipe could fill it and wait forever.
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A group of its own, so that a browser past the deadline is stopped with all its helper processes.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Without this flag the group set on the next line is ignored.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // 0 makes the child's own process id the id of its group, which is what lets
        // kill(-browser) reach the helpers.
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t browser = 0;
        // The error comes back as the return value, not in errno.
        const int failed = posix_spawn(&browser, chromium_.c_str(), &files, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        if (failed != 0) {
            ADD_FAILURE() << "cannot start " << chromium_;
            return "";
        }
        const auto deadline = std::chrono::steady_clock::now() + BrowserDeadline;
        int status = 0;
        // With WNOHANG, waitpid gives 0 as long as the browser runs and its process id once it has
        // ended.
        while (waitpid(browser, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(-browser, SIGKILL);
                // Collects the killed browser, which would otherwise stay as a zombie until the
                // test program ends.
                waitpid(browser, &status, 0);
                ADD_FAILURE() << "chromium still running after " << BrowserDeadline.count() << " s on " << url;
                return "";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // A browser ended by a signal has no exit code, so WIFEXITED is asked first.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "chromium failed on " << url << ":\n" << FileText(errors);
            return "";
        }
        return FileText(output);
    }

    // The language goes out as the Accept-Language header, to which chromium may add weights of
    // its own: "ja,en;q=0.5" arrives as "ja,en;q=0.5;q=0.9".
    std::string DumpedDom(const std::string& url, const std::string& language) {
        return Browse(url, {"--accept-lang=" + language, "--dump-dom"});
    }

    // Declared first and so destroyed last, after the server that keeps its database in this
    // folder.
    TempFolder temp_;
    std::string chromium_;
    std::unique_ptr<RankingServer> server_;
    std::thread serving_;
    int runs_ = 0;
};

// The matches point into text and copy nothing, so text must outlive them; never pass a temporary
// string.
std::vector<std::smatch> AllMatches(const std::string& text, const std::regex& expression) {
    return {std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()};
}

// Each row of the ranking's table as the browser holds it: name, total, date sent, run page link, replay link.
std::vector<std::vector<std::string>> RankingRows(const std::string& dom) {
    // [\s\S] also crosses line breaks, and *? stops at the nearest cell that fits. The name may
    // hold no <, so a name that had become an element would not match and its row would come out
    // wrong or missing.
    const std::regex row(
        R"re(<tr class="run">[\s\S]*?<td class="name"><a href="([^"]*)">([^<]*)</a></td>[\s\S]*?)re"
        R"re(<td class="total time">([^<]*)</td><td class="sent">([^<]*)</td>)re"
        R"re(<td class="replay"><a href="([^"]*)")re");
    std::vector<std::vector<std::string>> rows;
    for (const std::smatch& match : AllMatches(dom, row)) {
        // The run page's link stands before the name in the markup, so group 1 moves to fourth
        // place.
        rows.push_back({match[2], match[3], match[4], match[1], match[5]});
    }
    return rows;
}

// The count of the picture's pixels of each of `colours` (0xRRGGBB); nullopt for bytes that are no PNG of
// `width` x `height`.
std::optional<std::vector<int>> CountColours(const std::string& png, int width, int height,
                                             const std::vector<uint32_t>& colours) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    // The size follows from the format, so the format is set first: three bytes a pixel, rows
    // without padding.
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return std::nullopt;
    // png_image_finish_read has already released the decoder's memory, so returning here leaks
    // nothing.
    if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height) return std::nullopt;
    std::vector<int> counts(colours.size());
    for (size_t pixel = 0; pixel + 2 < pixels.size(); pixel += 3) {
        // Bytes 0x0b, 0x25, 0x40 become 0x0b2540. Only exact matches count, so the blended edges
        // of letters are left out.
        const uint32_t colour = pixels[pixel] << 16 | pixels[pixel + 1] << 8 | pixels[pixel + 2];
        for (size_t i = 0; i < colours.size(); ++i) counts[i] += colour == colours[i];
    }
    return counts;
}

// Needs no browser and stores no runs, so page 2 is a valid but empty page with status 200, while
// a page that is zero, negative, no number or too large gets 400. A run number too long for 64
// bits gets the same 404 as an unknown one.
TEST_F(WebPageServer, AnswersInTheBrowsersLanguageAndRefusesWhatIsNoPage) {
    StartServer();
    httplib::Client client("127.0.0.1", server_->Port());
    client.set_read_timeout(30);
    struct Case {
        const char* path;
        const char* acceptLanguage;
        int status;
        const char* language;
        const char* shown;
    };
    const Case cases[] = {
        {"/", "ja-JP,ja;q=0.9,en;q=0.8", 200, "ja", "<h1>ワールドランキング</h1>"},
        {"/", "", 200, "en", "<h1>World ranking</h1>"},
        {"/?page=2", "en", 200, "en", "No runs on this page"},
        {"/?page=0", "en", 400, "en", "<h1>No such page</h1>"},
        {"/?page=-1", "ja", 400, "ja", "<h1>そのページはありません</h1>"},
        {"/?page=x", "en", 400, "en", "<h1>No such page</h1>"},
        {"/?page=99999999999", "en", 400, "en", "<h1>No such page</h1>"},
        {"/runs/999", "en", 404, "en", "<h1>No such run</h1>"},
        {"/runs/99999999999999999999999", "ja", 404, "ja", "<h1>その記録はありません</h1>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " for \"" + c.acceptLanguage + "\"");
        httplib::Headers headers;
        // An empty string in the table means that no Accept-Language header is sent at all.
        if (*c.acceptLanguage) headers.emplace("Accept-Language", c.acceptLanguage);
        const auto result = client.Get(c.path, headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(result->get_header_value("Content-Language"), c.language);
        // One address answers in two languages, so a cache must keep them apart by this header.
        EXPECT_EQ(result->get_header_value("Vary"), "Accept-Language");
        EXPECT_NE(result->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
        EXPECT_NE(result->body.find("<html lang=\"" + std::string(c.language) + "\">"), std::string::npos);
        EXPECT_NE(result->body.find(c.shown), std::string::npos) << result->body;
    }
    const auto style = client.Get("/style.css");
    ASSERT_TRUE(style);
    EXPECT_EQ(style->status, 200);
    EXPECT_EQ(style->get_header_value("Content-Type"), "text/css; charset=utf-8");
    EXPECT_EQ(style->get_header_value("Cache-Control"), "public, max-age=86400");
    EXPECT_EQ(style->body, WebFile("style.css"));
}

TEST_F(WebPageServer, ShowsTheRankingsRowsInABrowserInEitherLanguageAndItsRunPages) {
    if (!FindBrowser()) GTEST_SKIP() << "no chromium on PATH (tools/install_packages.sh test installs it)";
    // A name from a stranger, stored as it came, must show as text.
    const std::vector<int64_t> ids = StoreVerified({{"ABC", {1200, 1300, 1223}},
                                                    {"<i>", {2000, 1000, 1000}},
                                                    {"XYZ", {1000, 1000, 1000}}});
    ASSERT_EQ(ids.size(), 3u);
    StartServer();
    const auto run = [&](int index) { return "/runs/" + std::to_string(ids[index]); };
    // Ordered by total, the fastest first, not as stored. 60 frames make a second: 1200 + 1300 +
    // 1223 = 3723 frames show as 62.05. The minute sent and the id still follow the order of
    // storing.
    const std::vector<std::vector<std::string>> expected = {
        {"XYZ", "50.00", "2026-12-17 14:02 UTC", run(2), run(2) + ".flr"},
        {"ABC", "62.05", "2026-12-17 14:00 UTC", run(0), run(0) + ".flr"},
        {"&lt;i&gt;", "66.67", "2026-12-17 14:01 UTC", run(1), run(1) + ".flr"},
    };

    const std::string english = DumpedDom(Url("/"), "en-US,en");
    EXPECT_EQ(RankingRows(english), expected) << english;
    EXPECT_NE(english.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(english.find("<h1>World ranking</h1>"), std::string::npos);
    EXPECT_EQ(english.find("<i>"), std::string::npos) << "the name became an element";

    // The same rows are expected again: times and dates do not change with the language.
    const std::string japanese = DumpedDom(Url("/"), "ja,en;q=0.5");
    EXPECT_EQ(RankingRows(japanese), expected) << japanese;
    EXPECT_NE(japanese.find("<html lang=\"ja\">"), std::string::npos);
    EXPECT_NE(japanese.find("<h1>ワールドランキング</h1>"), std::string::npos);

    const std::string runPage = DumpedDom(Url(run(0)), "en");
    EXPECT_NE(runPage.find("<dd class=\"status verified\">Verified</dd>"), std::string::npos) << runPage;
    EXPECT_NE(runPage.find("<dd class=\"total time\">62.05</dd>"), std::string::npos);
    const std::string missing = DumpedDom(Url("/runs/999"), "ja");
    EXPECT_NE(missing.find("<h1>その記録はありません</h1>"), std::string::npos) << missing;

    const fs::path screenshot = temp_.Path() / "ranking.png";
    // The result can be dropped: a failed run is already recorded, and a missing screenshot reads
    // as empty text, which CountColours turns into nullopt.
    Browse(Url("/"), {"--accept-lang=en", "--screenshot=" + screenshot.string(), "--window-size=1000,800"});
    // The style sheet's sea behind the table and its yellow totals: the page was drawn with its style.
    constexpr uint32_t Sea = 0x0b2540;
    constexpr uint32_t Yellow = 0xffe14d;
    const auto counts = CountColours(FileText(screenshot), 1000, 800, {Sea, Yellow});
    ASSERT_TRUE(counts) << "no 1000 x 800 PNG at " << screenshot;
    // More than 200000 of the 800000 pixels must be the background; for the yellow a single pixel
    // is enough.
    EXPECT_GT((*counts)[0], 1000 * 800 / 4);
    EXPECT_GT((*counts)[1], 0);
}

}  // namespace
