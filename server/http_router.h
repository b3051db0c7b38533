#pragma once
// Which handler answers a request: routes by method and path pattern (a regular expression the whole path must
// match, its groups in Request::matches), a check of each request's head before its body is read, and what an
// exception thrown by a handler answers. Requests and answers are cpp-httplib's Request and Response; the
// connections they come on are server/http_connections.h's.

#include <httplib.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

class HttpRouter {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    using ExceptionHandler = std::function<void(const httplib::Request&, httplib::Response&, std::exception_ptr)>;
    // Sees a request whose head alone has been read: false when it has answered `response` itself (the body is
    // then never read).
    using HeadCheck = std::function<bool(const httplib::Request&, httplib::Response&)>;

    HttpRouter& Get(const std::string& pattern, Handler handler);
    HttpRouter& Post(const std::string& pattern, Handler handler);
    void SetHeadCheck(HeadCheck check) { headCheck_ = std::move(check); }
    void SetExceptionHandler(ExceptionHandler handler) { exceptionHandler_ = std::move(handler); }
    // A request body past this is refused (413) while it is read.
    void SetMostBodyBytes(size_t bytes) { mostBodyBytes_ = bytes; }

    size_t MostBodyBytes() const { return mostBodyBytes_; }
    // True when the request may go on to its body.
    bool CheckHead(const httplib::Request& head, httplib::Response& response) const;
    // Answers a whole request: its route's handler (a HEAD as its GET), 404 for no route, 405 for another method.
    void Answer(httplib::Request& request, httplib::Response& response) const;

private:
    using Routes = std::vector<std::pair<std::regex, Handler>>;

    Routes get_;
    Routes post_;
    HeadCheck headCheck_;
    ExceptionHandler exceptionHandler_;
    size_t mostBodyBytes_ = 0;
};
