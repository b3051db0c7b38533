#pragma once
// A throwaway PostgreSQL cluster for the tests that need a real database server: made in a temporary folder by
// the server's own programs (Debian's, in /usr/lib/postgresql/<version>/bin), listening only on 127.0.0.1 and a
// free port, its unix socket in the folder; stopped and removed with the object. PostgreSQL refuses to run as
// root, so as root the cluster runs as the `postgres` user (made by Debian's package), who owns the folder. It
// trusts every connection from the loopback: it lives for one test program, and holds nothing but tests' rows. A
// cluster whose program died without stopping it (killed at a timeout) is stopped and removed by the next one.

#include <filesystem>
#include <string>
#include <vector>

class PostgresCluster {
public:
    // Starts one; when it cannot, Running() is false and Error() says why in one line.
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool Running() const { return running_; }
    const std::string& Error() const { return error_; }

    // A fresh, empty database of its own; its libpq connection URI.
    std::string NewDatabase();
    // Stops the cluster, dropping every connection, and starts it again on the same port (pg_ctl restart).
    bool Restart();

private:
    bool Start();
    void RemoveAbandoned(const std::filesystem::path& parent);
    // Runs one of PostgreSQL's programs as the cluster's user in a cluster's folder (this one's unless given),
    // its output going to the folder's log.
    bool Run(const std::string& program, const std::vector<std::string>& arguments);
    bool Run(const std::string& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& folder);
    std::string LastLogLine() const;

    std::filesystem::path programs_;  // the folder of initdb, pg_ctl, createdb
    std::filesystem::path folder_;
    int port_ = 0;
    int databases_ = 0;
    bool running_ = false;
    std::string error_;
};

// The test program's one cluster, started at the first call and stopped once its tests have all run.
PostgresCluster& TestPostgres();
