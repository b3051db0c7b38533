#include "tests/server/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/postgres_cluster.h"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* LogName = "server.log";

std::string ReadFrom(const fs::path& path, size_t offset) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    return {std::istreambuf_iterator<char>(file), {}};
}

// The log's "listening on 127.0.0.1:8470," or "listening on [::1]:8470,": the address (without brackets) and port.
bool ParseListening(const std::string& lines, std::string& host, int& port) {
    constexpr std::string_view Listening = "listening on ";
    const size_t at = lines.find(Listening);
    const size_t end = at == std::string::npos ? at : lines.find(',', at);
    if (end == std::string::npos) return false;
    const std::string endpoint = lines.substr(at + Listening.size(), end - at - Listening.size());
    const size_t colon = endpoint.rfind(':');
    if (colon == std::string::npos) return false;
    std::from_chars(endpoint.data() + colon + 1, endpoint.data() + endpoint.size(), port);
    host = endpoint.substr(0, colon);
    if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    // A server on every address (0.0.0.0, ::) is reached on the loopback.
    if (host == "0.0.0.0" || host == "::") host = "127.0.0.1";
    return port > 0;
}

}  // namespace

const std::string TestPlayerKey = "5ca1ab1e00112233445566778899aabbccddeeff0123456789abcdef01234567";

std::string DatabaseUrl(TestDatabase database, const fs::path& folder) {
    switch (database) {
    case TestDatabase::Sqlite: return "sqlite:" + (folder / "runs.sqlite").string();
    case TestDatabase::Postgres: return TestPostgres().NewDatabase();
    }
    return "";
}

std::string DatabaseName(TestDatabase database) {
    switch (database) {
    case TestDatabase::Sqlite: return "Sqlite";
    case TestDatabase::Postgres: return "Postgres";
    }
    return "";
}

void PrintTo(TestDatabase database, std::ostream* out) { *out << DatabaseName(database); }

void ServerDatabaseTest::SetUp() {
    if (GetParam() == TestDatabase::Postgres && !TestPostgres().Running()) {
        GTEST_SKIP() << "PostgreSQL tests skipped: " << TestPostgres().Error();
    }
}

std::string SqlitePath(const std::string& databaseUrl) {
    return databaseUrl.starts_with("sqlite:") ? databaseUrl.substr(7) : "";
}

ServerProcess::ServerProcess(const fs::path& folder, const ServerProcessSettings& settings) {
    const fs::path log = folder / LogName;
    const size_t logStart = fs::exists(log) ? fs::file_size(log) : 0;
    log_ = log;
    logStart_ = logStart;
    std::vector<std::string> arguments = {
        FLOEWARD_SERVER_PROGRAM, "--listen", settings.listen, "--db", settings.database,
        "--workers", std::to_string(settings.workers), "--game", settings.game, "--game-data", settings.gameData,
        "--posts-per-minute", std::to_string(settings.postsPerMinute),
        "--check-seconds", std::to_string(settings.checkSeconds),
        "--claim-margin", std::to_string(settings.claimMarginSeconds),
        // A sanitizers' build of the game reserves more address space than any limit worth setting.
        "--check-memory", "0", "--pending-runs", std::to_string(settings.pendingRuns),
        "--check-budget", std::to_string(settings.checkBudget)};
    if (!settings.addressHeader.empty()) {
        arguments.insert(arguments.end(), {"--address-header", settings.addressHeader});
    }
    if (!settings.publicUrl.empty()) arguments.insert(arguments.end(), {"--public-url", settings.publicUrl});
    std::vector<std::string> environment = {"TMPDIR=" + folder.string()};
    for (char** variable = environ; *variable; ++variable) {
        if (!std::string_view(*variable).starts_with("TMPDIR=")) environment.emplace_back(*variable);
    }
    std::vector<char*> argv, envp;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    const int failed = posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) throw std::runtime_error("cannot start " + arguments[0]);

    // Opening the database and binding the socket take a moment; a busy machine is given far longer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string lines = ReadFrom(log, logStart);
        if (ParseListening(lines, host_, port_)) return;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("floeward-server ended: " + lines);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Kill();
    throw std::runtime_error("floeward-server did not listen: " + ReadFrom(log, logStart));
}

ServerProcess::~ServerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    Wait();
}

std::string ServerProcess::Output() const { return ReadFrom(log_, logStart_); }

httplib::Client ServerProcess::Client() const {
    httplib::Client client(host_, port_);
    client.set_connection_timeout(30);
    client.set_read_timeout(60);
    client.set_write_timeout(60);
    return client;
}

void ServerProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    Wait();
}

void ServerProcess::Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

SentRun SendRun(httplib::Client& client, const std::string& bytes, const std::string& name, const std::string& key) {
    const auto result = client.Post(("/api/runs?name=" + name).c_str(), {{"X-Floeward-Key", key}}, bytes,
                                    "application/octet-stream");
    if (!result) return {};
    SentRun sent{result->status, -1, result->body};
    if (result->status == 202) {
        const json answer = json::parse(result->body, nullptr, false);
        if (answer.is_object() && answer["id"].is_number_integer()) sent.id = answer["id"].get<int64_t>();
    }
    return sent;
}

json GetJson(httplib::Client& client, const std::string& path) {
    const auto result = client.Get(path.c_str());
    if (!result) return nullptr;
    return json::parse(result->body, nullptr, false);
}

json WaitForVerdict(httplib::Client& client, int64_t id, std::chrono::steady_clock::time_point deadline) {
    json run;
    do {
        run = GetJson(client, "/api/runs/" + std::to_string(id));
        if (run.is_object() && run.contains("status") && run["status"] != "pending") return run;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return run;
}
