/*
 * Runs one HTTP request to its end on the calling thread, driving a curl easy handle through a
 * multi handle so that the wait comes in short slices, with the abandon flag looked at between
 * them. The body gathers in a local buffer through a write callback, which stops the transfer once
 * the size limit is passed. The answer then carries either a status and body or a failure text.
 * Calls share nothing but curl's one-time start.
 */
#include "os/http_client.h"

#include <curl/curl.h>

#include <mutex>

namespace {

// How often a transfer in progress looks at its abandon flag.
constexpr int PollMillis = 50;

struct Received {
    std::string body;
    size_t most = 0;
    bool tooLong = false;
};

size_t Receive(char* data, size_t size, size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    const size_t bytes = size * count;
    // A body of exactly `most` bytes is not cut. With most = 10 and 8 bytes held, a chunk of 5
    // adds its first 2 and ends the transfer.
    if (received->body.size() + bytes > received->most) {
        received->body.append(data, received->most - received->body.size());
        received->tooLong = true;
        return 0;  // curl ends the transfer
    }
    received->body.append(data, bytes);
    return bytes;
}

void StartCurlOnce() {
    // Threads making their first requests together wait here until one of them has started curl.
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpAnswer HttpTransfer(const HttpRequest& request) {
    StartCurlOnce();
    HttpAnswer answer;
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    if (easy == nullptr || multi == nullptr) {
        answer.failure = "libcurl could not start";
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
        return answer;
    }
    for (const std::string& header : request.headers) headers = curl_slist_append(headers, header.c_str());
    Received received;
    received.most = request.mostAnswerBytes;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Only the server's own address: no redirection elsewhere, no other scheme than HTTP(S).
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which would reach the whole process from a
    // worker thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, request.connectSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, request.totalSeconds);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    if (request.post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // curl keeps this pointer without copying, so the request must outlive the transfer; the
        // explicit size lets the body hold zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_multi_add_handle(multi, easy);
    int running = 1;
    bool abandoned = false;
    while (running > 0) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        if (running == 0) break;
        if (request.abandon != nullptr && request.abandon->load()) {
            abandoned = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, PollMillis, nullptr);
    }
    // Starts as a failure, so a loop left on a curl error, with no finished message queued, is not
    // taken for success.
    CURLcode result = CURLE_FAILED_INIT;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    // A body cut off at its size ends the transfer with a write error, after the status came.
    if (abandoned) {
        answer.failure = "abandoned";
    } else if (result != CURLE_OK && !received.tooLong) {
        answer.failure = curl_easy_strerror(result);
    } else {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        answer.status = static_cast<int>(status);
        answer.body = std::move(received.body);
        answer.bodyCut = received.tooLong;
    }
    // The easy handle leaves the multi handle before either is cleaned up; the header list goes
    // last because curl only borrows it.
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    return answer;
}
