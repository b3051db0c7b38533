/*
 * Runs the first handler whose pattern matches the path, from one list for GET and HEAD or another
 * for POST; routes are tried in the order added, so an earlier broad pattern hides a later one.
 */
#include "server/http_router.h"

HttpRouter& HttpRouter::Get(const std::string& pattern, Handler handler) {
    get_.emplace_back(std::regex(pattern), std::move(handler));
    return *this;
}

HttpRouter& HttpRouter::Post(const std::string& pattern, Handler handler) {
    post_.emplace_back(std::regex(pattern), std::move(handler));
    return *this;
}

bool HttpRouter::CheckHead(const httplib::Request& head, httplib::Response& response) const {
    return !headCheck_ || headCheck_(head, response);
}

void HttpRouter::Answer(httplib::Request& request, httplib::Response& response) const {
    const Routes* routes = nullptr;
    if (request.method == "GET" || request.method == "HEAD") {
        routes = &get_;
    } else if (request.method == "POST") {
        routes = &post_;
    } else {
        response.status = 405;
        response.set_header("Allow", "GET, HEAD, POST");
        return;
    }
    for (const auto& [pattern, handler] : *routes) {
        if (!std::regex_match(request.path, request.matches, pattern)) continue;
        try {
            handler(request, response);
        } catch (...) {
            // Drops whatever the handler set before it threw, so no half-made headers or body go
            // out with the error.
            response = httplib::Response();
            if (exceptionHandler_) {
                exceptionHandler_(request, response, std::current_exception());
            } else {
                response.status = 500;
            }
        }
        return;
    }
    // A path only the other list knows ends here too: a GET to a POST-only path gets 404, not 405.
    response.status = 404;
}
