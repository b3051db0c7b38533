// The reference for tools/measure_ranking_reads.sh: a bare cpp-httplib server that answers GET /api/ranking with
// fixed bytes (the ranking server's own answer, read from a file) and does nothing else, set up as a server
// under load would be (a thread for each of many kept-alive connections, TCP_NODELAY).
//
// Usage: floeward_bare_http_server ANSWER_FILE; prints "listening on 127.0.0.1:PORT" and serves until killed.

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: floeward_bare_http_server ANSWER_FILE\n", stderr);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "floeward_bare_http_server: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string answer{std::istreambuf_iterator<char>(file), {}};
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.new_task_queue = [] { return new httplib::ThreadPool(128); };
    server.set_keep_alive_max_count(1000);
    server.Get("/api/ranking", [&answer](const httplib::Request&, httplib::Response& response) {
        response.set_content(answer, "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 1;
    std::fprintf(stderr, "listening on 127.0.0.1:%d\n", port);
    server.listen_after_bind();
    return 0;
}
