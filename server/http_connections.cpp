#include "server/http_connections.h"

#include <sys/resource.h>

#include <utility>  // before Asio: its awaitable uses std::exchange without including it
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/client_address.h"
#include "server/sender_counts.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

using Parser = http::request_parser<http::string_body>;

// Files kept free beside the connections: the database, the checks' pipes and files, the log.
constexpr rlim_t FilesBesideConnections = 128;

// As many connections as the process may open files: the soft limit is raised to the hard one first.
int MostConnections(int wanted) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return wanted;
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur > static_cast<rlim_t>(wanted) + FilesBesideConnections) {
        return wanted;
    }
    return std::max(1, static_cast<int>(files.rlim_cur) - static_cast<int>(FilesBesideConnections));
}

// A refused request's body that was sent anyway is read and dropped for so long after the answer, so that closing
// with it unread does not reset the connection before the client has read the answer.
constexpr auto DrainTime = std::chrono::seconds(2);
constexpr size_t MostDrainedBytes = 1024 * 1024;

void SetError(httplib::Response& response, int status, const std::string& why) {
    response.status = status;
    response.set_content(nlohmann::json{{"error", why}}.dump(), "application/json");
}

// The request's head as the router's handlers see it: path and query decoded, the connection's addresses.
httplib::Request HeadOf(const Parser& parser, const tcp::socket& socket) {
    const auto& message = parser.get();
    httplib::Request request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    request.version = message.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
    const size_t query = request.target.find('?');
    request.path = httplib::detail::decode_url(request.target.substr(0, query), false);
    if (query != std::string::npos) httplib::detail::parse_query_text(request.target.substr(query + 1), request.params);
    for (const auto& field : message) {
        request.headers.emplace(std::string(field.name_string()), std::string(field.value()));
    }
    beast::error_code ignored;
    const tcp::endpoint remote = socket.remote_endpoint(ignored);
    const tcp::endpoint local = socket.local_endpoint(ignored);
    request.remote_addr = PlainAddress(remote.address().to_string());
    request.remote_port = remote.port();
    request.local_addr = PlainAddress(local.address().to_string());
    request.local_port = local.port();
    return request;
}

http::response<http::string_body> AnswerOf(httplib::Response& response, const httplib::Request& request,
                                           bool keepAlive) {
    http::response<http::string_body> answer;
    answer.result(static_cast<unsigned>(response.status < 0 ? 200 : response.status));
    answer.version(11);
    for (const auto& [name, value] : response.headers) answer.insert(name, value);
    answer.keep_alive(keepAlive);
    const size_t length = response.body.size();
    // A HEAD is answered with its GET's length and no body.
    if (request.method != "HEAD") answer.body() = std::move(response.body);
    answer.content_length(length);
    return answer;
}

// What refuses a request from its head alone, before the router's own check: nullopt when it may go on.
std::optional<int> RefusedHead(const Parser& parser, size_t mostBodyBytes, size_t mostHeaderFields,
                               std::string& why) {
    const auto& message = parser.get();
    const size_t fields = static_cast<size_t>(std::distance(message.begin(), message.end()));
    if (fields > mostHeaderFields) {
        why = "a request has at most " + std::to_string(mostHeaderFields) + " header fields";
        return 431;
    }
    const bool hasBody = parser.content_length() || parser.chunked();
    if (message.method() == http::verb::post && !hasBody) {
        why = "a request's body needs a Content-Length";
        return 411;
    }
    const auto encoding = message.find(http::field::content_encoding);
    if (encoding != message.end() && !beast::iequals(encoding->value(), "identity")) {
        why = "a request's body is sent as it is, without Content-Encoding";
        return 415;
    }
    if (parser.content_length() && *parser.content_length() > mostBodyBytes) {
        why = "a request's body is at most " + std::to_string(mostBodyBytes / 1024) + " KiB";
        return 413;
    }
    return std::nullopt;
}

}  // namespace

class HttpConnections::Listener {
public:
    Listener(const HttpRouter& router, const std::string& addressHeader, const ConnectionLimits& limits)
        : router_(router),
          addressHeader_(addressHeader),
          limits_(limits),
          connections_(limits.connectionsPerSender, MostConnections(limits.connections)),
          requests_(limits.requestsPerSender, MostConnections(limits.connections)),
          acceptor_(context_) {}

    void Bind(const std::string& host, int port);
    void Serve(int threads);
    void Stop();
    tcp::endpoint Bound() const { return acceptor_.local_endpoint(); }

private:
    asio::awaitable<void> Accept();
    // What becomes of a connection after a request.
    enum class After { KeepOpen, Close, DrainAndClose };
    asio::awaitable<void> Serve(beast::tcp_stream stream, SenderCounts::Held connection);
    asio::awaitable<After> ServeRequest(beast::tcp_stream& stream, beast::flat_buffer& buffer, bool last);
    // Answers `response`: then After::KeepOpen if `keepAlive` and it was written, else `after`.
    asio::awaitable<After> Send(beast::tcp_stream& stream, httplib::Response& response,
                                const httplib::Request& request, bool keepAlive, After after = After::Close);
    asio::awaitable<void> Drain(beast::tcp_stream& stream);

    const HttpRouter& router_;
    const std::string addressHeader_;
    const ConnectionLimits limits_;
    // Declared before the context: coroutines that the context's end destroys give their places back here.
    SenderCounts connections_;
    SenderCounts requests_;
    asio::io_context context_;
    tcp::acceptor acceptor_;
};

void HttpConnections::Listener::Bind(const std::string& host, int port) {
    tcp::resolver resolver(context_);
    beast::error_code error;
    const auto endpoints = resolver.resolve(host, std::to_string(port),
                                            tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error) throw std::runtime_error("cannot listen on " + host + ": " + error.message());
    for (const auto& entry : endpoints) {
        const tcp::endpoint endpoint = entry.endpoint();
        acceptor_.open(endpoint.protocol(), error);
        if (error) continue;
        acceptor_.set_option(asio::socket_base::reuse_address(true), error);
        // "::" takes IPv4 connections too; their addresses are written as IPv4 ones (PlainAddress).
        if (endpoint.address().is_v6()) acceptor_.set_option(asio::ip::v6_only(false), error);
        acceptor_.bind(endpoint, error);
        if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
        if (!error) return;
        beast::error_code ignored;
        acceptor_.close(ignored);
    }
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + error.message());
}

void HttpConnections::Listener::Serve(int threads) {
    asio::co_spawn(context_, Accept(), asio::detached);
    std::vector<std::thread> others;
    for (int i = 1; i < threads; ++i) others.emplace_back([this] { context_.run(); });
    context_.run();
    for (auto& thread : others) thread.join();
}

void HttpConnections::Listener::Stop() {
    asio::post(context_, [this] {
        beast::error_code ignored;
        acceptor_.close(ignored);
        context_.stop();
    });
}

asio::awaitable<void> HttpConnections::Listener::Accept() {
    asio::steady_timer pause(context_);
    for (;;) {
        beast::error_code error;
        tcp::socket socket = co_await acceptor_.async_accept(asio::make_strand(context_),
                                                             asio::redirect_error(asio::use_awaitable, error));
        if (error == asio::error::operation_aborted || !acceptor_.is_open()) co_return;
        if (error) {
            // Out of files, most likely: the connections already open end first.
            pause.expires_after(std::chrono::milliseconds(50));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
            continue;
        }
        const tcp::endpoint peer = socket.remote_endpoint(error);
        if (error) continue;
        const std::string address = PlainAddress(peer.address().to_string());
        SenderCounts::Held connection =
            connections_.Take(IsTrustedProxy(address, addressHeader_) ? "" : SenderKey(address));
        // Past its cap the connection is closed as it came: the sender's others are still open.
        if (!connection) continue;
        auto executor = socket.get_executor();
        asio::co_spawn(executor, Serve(beast::tcp_stream(std::move(socket)), std::move(connection)), asio::detached);
    }
}

// `connection` is the sender's place among the open connections, held until this returns.
asio::awaitable<void> HttpConnections::Listener::Serve(beast::tcp_stream stream,
                                                       [[maybe_unused]] SenderCounts::Held connection) {
    beast::flat_buffer buffer;
    After after = After::KeepOpen;
    for (int served = 1; after == After::KeepOpen; ++served) {
        try {
            after = co_await ServeRequest(stream, buffer, served >= limits_.keptAliveRequests);
        } catch (const std::exception&) {
            after = After::Close;
        }
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (after == After::DrainAndClose) co_await Drain(stream);
    stream.socket().close(ignored);
}

asio::awaitable<void> HttpConnections::Listener::Drain(beast::tcp_stream& stream) {
    std::vector<char> dropped(16 * 1024);
    stream.expires_after(DrainTime);
    beast::error_code error;
    for (size_t read = 0; !error && read < MostDrainedBytes;) {
        read += co_await stream.async_read_some(asio::buffer(dropped), asio::redirect_error(asio::use_awaitable, error));
    }
}

asio::awaitable<HttpConnections::Listener::After> HttpConnections::Listener::ServeRequest(
    beast::tcp_stream& stream, beast::flat_buffer& buffer, bool last) {
    Parser parser;
    parser.header_limit(static_cast<std::uint32_t>(limits_.mostHeadBytes));
    // A Content-Length past the cap is answered once the whole head is read (RefusedHead), not as it is parsed.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    beast::error_code error;
    stream.expires_after(limits_.headTime);
    co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
    httplib::Response response;
    if (error == http::error::header_limit) {
        SetError(response, 431, "a request's head is at most " + std::to_string(limits_.mostHeadBytes / 1024) + " KiB");
        // A named request: a temporary bound to the coroutine's reference parameter was freed twice (GCC 12).
        const httplib::Request unread;
        co_return co_await Send(stream, response, unread, false);
    }
    // Gone, idle too long, too slow or not HTTP: nothing is answered.
    if (error) co_return After::Close;

    httplib::Request request = HeadOf(parser, stream.socket());
    const bool hasBody = parser.content_length().value_or(0) > 0 || parser.chunked();
    const bool keepAlive = parser.get().keep_alive() && !last;
    // Refused before its body: a connection whose body is still coming is not used again.
    const bool refusedKeepAlive = keepAlive && !hasBody;
    const After refusedAfter = hasBody ? After::DrainAndClose : After::Close;
    std::string why;
    if (const auto refused = RefusedHead(parser, router_.MostBodyBytes(), limits_.mostHeaderFields, why)) {
        SetError(response, *refused, why);
        co_return co_await Send(stream, response, request, refusedKeepAlive, refusedAfter);
    }
    // Held while the body is read and the request runs, given back before the answer is written: a client that
    // sends its next request as soon as it has the answer is not counted twice.
    std::optional<SenderCounts::Held> inFlight = requests_.Take(SenderKey(ClientAddress(request, addressHeader_)));
    if (!*inFlight) {
        SetError(response, 429, "too many requests at once from one address");
        co_return co_await Send(stream, response, request, refusedKeepAlive, refusedAfter);
    }
    if (!router_.CheckHead(request, response)) {
        co_return co_await Send(stream, response, request, refusedKeepAlive, refusedAfter);
    }

    if (hasBody) {
        // A client that asked may now send its body.
        if (beast::iequals(request.get_header_value("Expect"), "100-continue")) {
            http::response<http::empty_body> goOn{http::status::continue_, 11};
            stream.expires_after(limits_.answerTime);
            co_await http::async_write(stream, goOn, asio::redirect_error(asio::use_awaitable, error));
            if (error) co_return After::Close;
        }
        parser.body_limit(router_.MostBodyBytes());
        const uint64_t length = parser.content_length().value_or(router_.MostBodyBytes());
        stream.expires_after(limits_.bodyTime + std::chrono::seconds(length / limits_.bodyBytesASecond));
        co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
        // A chunked body is cut off as it passes the cap.
        if (error == http::error::body_limit) {
            SetError(response, 413,
                     "a request's body is at most " + std::to_string(router_.MostBodyBytes() / 1024) + " KiB");
            co_return co_await Send(stream, response, request, false, After::DrainAndClose);
        }
        // Gone, too slow or a chunked body that is not one.
        if (error) co_return After::Close;
        request.body = std::move(parser.get().body());
    }
    // The handler runs here, on this connection's thread: the database's wait holds this thread alone.
    router_.Answer(request, response);
    inFlight.reset();
    co_return co_await Send(stream, response, request, keepAlive);
}

asio::awaitable<HttpConnections::Listener::After> HttpConnections::Listener::Send(
    beast::tcp_stream& stream, httplib::Response& response, const httplib::Request& request, bool keepAlive,
    After after) {
    http::response<http::string_body> answer = AnswerOf(response, request, keepAlive);
    beast::error_code error;
    stream.expires_after(limits_.answerTime);
    co_await http::async_write(stream, answer, asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return After::Close;
    co_return keepAlive ? After::KeepOpen : after;
}

HttpConnections::HttpConnections(const HttpRouter& router, const std::string& host, int port,
                                 const std::string& addressHeader, const ConnectionLimits& limits)
    : listener_(std::make_unique<Listener>(router, addressHeader, limits)) {
    listener_->Bind(host, port);
}

HttpConnections::~HttpConnections() = default;

int HttpConnections::Port() const { return listener_->Bound().port(); }

std::string HttpConnections::Endpoint() const {
    const tcp::endpoint bound = listener_->Bound();
    const std::string address = bound.address().to_string();
    const std::string host = bound.address().is_v6() ? "[" + address + "]" : address;
    return host + ":" + std::to_string(bound.port());
}

void HttpConnections::Serve(int threads) { listener_->Serve(threads); }

void HttpConnections::Stop() { listener_->Stop(); }
