/*
 * Runs a throwaway PostgreSQL server for the tests. The first call of TestPostgres makes the
 * cluster: it clears folders left by ended test processes, makes a new folder, runs initdb and
 * starts the server on a free loopback port. Tests then ask for a fresh database each and get its
 * address. The PostgreSQL programs go through Run, which logs to the cluster's folder, where
 * LastLogLine finds the reason for a failure. A googletest environment destroys the cluster after
 * the tests, which stops the server and deletes the folder.
 */
#include "tests/support/postgres_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// initdb makes this role, and createdb and the address given to tests log in as it, so the three
// have to agree.
constexpr const char* ClusterUser = "floeward";
// RemoveAbandoned recognises clusters by this prefix, so new folders have to start with it.
constexpr std::string_view FolderPrefix = "floeward-pg-";
// The file in a cluster's folder naming the process of the test program it belongs to.
constexpr const char* OwnerFile = "owner";
// How long pg_ctl waits for the server to start or stop: generous, for a busy machine.
constexpr const char* StartSeconds = "120";
// Between choosing a port and the server's binding it, another process may take it; each try
// chooses anew.
constexpr int PortTries = 3;

// The newest version's programs, or an empty path.
fs::path ServerPrograms() {
    // Versions are compared as numbers, since as text "9" would come after "16". A folder whose
    // name is no number is skipped, and a missing parent folder sets `error` and leaves the result
    // empty.
    fs::path newest;
    int newestVersion = -1;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const fs::path programs = entry.path() / "bin";
        int version = -1;
        try {
            version = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        if (version > newestVersion && fs::exists(programs / "initdb") && fs::exists(programs / "pg_ctl")) {
            newest = programs;
            newestVersion = version;
        }
    }
    return newest;
}

// A port nothing listens on just now (the kernel's choice, let go again at once).
int FreeLoopbackPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0) return 0;
    // The port stays 0, which asks the kernel to choose; getsockname then tells which one it took.
    // A failure on the way gives 0.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    close(probe);
    return port;
}

class PostgresEnvironment : public ::testing::Environment {
public:
    void TearDown() override { cluster.reset(); }
    std::unique_ptr<PostgresCluster> cluster;
};

// Registered before main runs, as part of static initialisation. googletest owns the object and
// deletes it, so this pointer must not be deleted here.
PostgresEnvironment* const Environment =
    static_cast<PostgresEnvironment*>(::testing::AddGlobalTestEnvironment(new PostgresEnvironment));

}  // namespace

// A failure does not throw: it leaves `error_` set and `running_` false, and the destructor still
// removes whatever folder was made.
PostgresCluster::PostgresCluster() : programs_(ServerPrograms()) {
    if (programs_.empty()) {
        error_ = "no PostgreSQL server on this machine (Debian's postgresql package puts it in /usr/lib/postgresql)";
        return;
    }
    if (geteuid() == 0 && getpwnam("postgres") == nullptr) {
        error_ = "PostgreSQL does not run as root, and there is no postgres user to run it as";
        return;
    }
    // The postgres user must reach the folder: root's own temporary folder (TMPDIR) may be closed to it.
    const fs::path parent = geteuid() == 0 ? fs::path("/tmp") : fs::temp_directory_path();
    RemoveAbandoned(parent);
    // mkdtemp writes the chosen name over the X's, so the string must be modifiable, and it
    // becomes `folder_` only on success.
    std::string pattern = (parent / (std::string(FolderPrefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error_ = "cannot make a folder for the PostgreSQL cluster";
        return;
    }
    folder_ = pattern;
    // Written before the slow steps, so that another test process can tell whose folder this is.
    // The temporary stream closes at the end of the statement, which puts the number on disk at
    // once.
    std::ofstream(folder_ / OwnerFile) << getpid() << '\n';
    if (const passwd* user = geteuid() == 0 ? getpwnam("postgres") : nullptr;
        user && chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
        error_ = "cannot give the cluster's folder to the postgres user";
        return;
    }
    // The cluster goes into a subfolder because initdb refuses a folder that is not empty, and the
    // owner file is already there. "trust" lets the addresses from NewDatabase work without a
    // password.
    if (!Run("initdb", {"-D", (folder_ / "data").string(), "-U", ClusterUser, "-A", "trust", "-E", "UTF8",
                        "--no-locale", "--no-sync"})) {
        error_ = "initdb failed: " + LastLogLine();
        return;
    }
    for (int attempt = 0; attempt < PortTries && !running_; ++attempt) running_ = Start();
    if (!running_) error_ = "the PostgreSQL server did not start: " + LastLogLine();
}

PostgresCluster::~PostgresCluster() {
    // The server has to stop before its folder goes, as pg_ctl finds it through the data folder.
    // "immediate" skips the orderly shutdown, which data about to be deleted does not need.
    if (running_) Run("pg_ctl", {"-D", (folder_ / "data").string(), "-m", "immediate", "-w", "-t", StartSeconds, "stop"});
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

void PostgresCluster::RemoveAbandoned(const fs::path& parent) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
        if (!entry.path().filename().string().starts_with(FolderPrefix)) continue;
        // Signal 0 sends nothing and just asks whether the process exists. ESRCH alone means it is
        // gone; a refusal for lack of rights means it still runs under another user, and its
        // folder stays.
        pid_t owner = 0;
        std::ifstream(entry.path() / OwnerFile) >> owner;
        // A folder without its owner's number yet is still being made.
        if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
        // The folder is passed because `folder_` is still empty at this point. The result is
        // ignored: the server may have stopped already.
        Run("pg_ctl", {"-D", (entry.path() / "data").string(), "-m", "immediate", "-w", "stop"}, entry.path());
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

bool PostgresCluster::Start() {
    port_ = FreeLoopbackPort();
    // Durability is of no use to a cluster thrown away after the tests: without it every commit is quicker.
    const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " +
                                folder_.string() +
                                " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    // With `-w` pg_ctl returns once the server accepts connections, so true means it is ready for
    // use. `-k` in the options keeps the server's socket in the cluster's own folder.
    return Run("pg_ctl", {"-D", (folder_ / "data").string(), "-l", (folder_ / "server.log").string(), "-w", "-t",
                          StartSeconds, "-o", options, "start"});
}

// pg_ctl reuses the options of the last start, so the port and the addresses already handed out
// stay valid. "fast" ends open sessions instead of waiting for them.
bool PostgresCluster::Restart() {
    return Run("pg_ctl", {"-D", (folder_ / "data").string(), "-l", (folder_ / "server.log").string(), "-m", "fast",
                          "-w", "-t", StartSeconds, "restart"});
}

std::string PostgresCluster::NewDatabase() {
    const std::string name = "test" + std::to_string(++databases_);
    if (!Run("createdb", {"-h", "127.0.0.1", "-p", std::to_string(port_), "-U", ClusterUser, name})) {
        // Marks the running test as failed but does not stop it; the address is returned all the
        // same.
        ADD_FAILURE() << "createdb failed: " << LastLogLine();
    }
    return "postgresql://" + std::string(ClusterUser) + "@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

bool PostgresCluster::Run(const std::string& program, const std::vector<std::string>& arguments) {
    return Run(program, arguments, folder_);
}

bool PostgresCluster::Run(const std::string& program, const std::vector<std::string>& arguments,
                          const fs::path& folder) {
    // Everything the child needs is made before fork: after it, in a program with threads, only plain system
    // calls are safe.
    const std::string path = (programs_ / program).string();
    std::vector<std::string> texts = {path};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Pointers are taken once `texts` is complete, since adding to it could move the strings.
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::string plainLocale = "LC_ALL=C";
    std::string searchPath = "PATH=/usr/bin:/bin";
    // Replaces the caller's environment, so no PostgreSQL variable set there changes what the
    // programs do, and their messages stay untranslated.
    char* environment[] = {plainLocale.data(), searchPath.data(), nullptr};
    const std::string log = (folder / "programs.log").string();
    const passwd* user = geteuid() == 0 ? getpwnam("postgres") : nullptr;
    const uid_t uid = user ? user->pw_uid : 0;
    const gid_t gid = user ? user->pw_gid : 0;

    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // Groups first, user last: after setuid the process no longer has the right to change its
        // groups.
        if (user && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (output >= 0) {
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            close(output);
        }
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0) dup2(nothing, STDIN_FILENO);
        execve(path.c_str(), argv.data(), environment);
        // `_exit` leaves out the test program's exit handlers and buffered output, which the child
        // has copies of. The code is not 0, so Run gives false.
        _exit(127);
    }
    int status = 0;
    // A signal may interrupt the wait; giving up then would leave the child unreaped.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string PostgresCluster::LastLogLine() const {
    std::string last = "(no output)";
    // The server's log is read second, so its last line wins when it has one. When initdb fails
    // there is no such log yet, and the programs' last line remains.
    for (const char* name : {"programs.log", "server.log"}) {
        std::ifstream log(folder_ / name);
        for (std::string line; std::getline(log, line);) {
            if (!line.empty()) last = line;
        }
    }
    return last;
}

// Tests that need no database do not pay for a server. A cluster that failed to start is kept too,
// so later calls get the same error without another try.
PostgresCluster& TestPostgres() {
    if (!Environment->cluster) Environment->cluster = std::make_unique<PostgresCluster>();
    return *Environment->cluster;
}
