#pragma once
// A bare TCP connection to a server under test, from a chosen loopback address (127.0.0.2 is another sender
// than 127.0.0.1 on Linux's loopback), for what an HTTP client library would not send: a head alone, a trickle,
// a stream of chunks, headers by the thousand.

#include <chrono>
#include <string>
#include <string_view>

class RawConnection {
public:
    // Connects from `from` (any port) to `to`:`port`; Open() is false when it cannot.
    RawConnection(const std::string& from, const std::string& to, int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Open() const { return socket_ >= 0; }
    // Sends all of `bytes`; false when the server has closed or reset the connection.
    bool Send(std::string_view bytes);
    // What the server sent until it closed the connection, one answer arrived whole or `within` passed.
    std::string ReadAnswer(std::chrono::milliseconds within);
    // True when the server closes (or resets) the connection within `within`; whatever it sent is dropped.
    bool ClosedWithin(std::chrono::milliseconds within);

private:
    int socket_ = -1;
};

// An answer's status (200 from "HTTP/1.1 200 OK..."), 0 for none.
int AnswerStatus(const std::string& answer);
