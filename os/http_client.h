#pragma once
// One HTTP request and its answer, through libcurl, for the world ranking: the runs sent and the ranking read.
// A request waits for its answer, so the game makes it only on a thread of its own; it is bounded by its
// timeouts and by a flag the caller may raise from another thread, which abandons it within a fraction of a
// second (the program's end never waits for a slow server).

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

struct HttpRequest {
    std::string url;
    bool post = false;                 // POST `body`, else GET
    std::string body;
    std::vector<std::string> headers;  // "Name: value"
    long connectSeconds = 10;
    long totalSeconds = 30;
    size_t mostAnswerBytes = 1 << 20;  // a longer answer's body is cut off there (its status stands)
    const std::atomic<bool>* abandon = nullptr;
};

struct HttpAnswer {
    // The server's status; 0 when there was none (no connection, a timeout, abandoned).
    int status = 0;
    std::string body;
    // The body went on past mostAnswerBytes: `body` holds only its first mostAnswerBytes.
    bool bodyCut = false;
    // Why there was no answer, as a clause for one line.
    std::string failure;
};

HttpAnswer HttpTransfer(const HttpRequest& request);
