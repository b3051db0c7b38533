/*
 * Cuts an address into scheme, host and path, normalizes each by its own rule and joins them
 * again.
 */
#include "scene_services/server_address.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string CanonicalServerAddress(const std::string& url) {
    std::string rest = url.substr(0, url.find_first_of("?#"));
    std::string scheme;
    // Without "://" the scheme stays empty and neither port rule applies: "Host:443/" becomes
    // "host:443".
    if (const size_t separator = rest.find("://"); separator != std::string::npos) {
        scheme = Lowercase(rest.substr(0, separator));
        rest = rest.substr(separator + 3);
    }
    const size_t slash = rest.find('/');
    std::string host = Lowercase(rest.substr(0, slash));
    // The path keeps its case, unlike scheme and host, because "/A" and "/a" may be different
    // places on a server.
    std::string path = slash == std::string::npos ? "" : rest.substr(slash);
    if ((scheme == "https" && host.ends_with(":443")) || (scheme == "http" && host.ends_with(":80"))) {
        host.erase(host.rfind(':'));
    }
    while (path.ends_with('/')) path.pop_back();
    return (scheme.empty() ? "" : scheme + "://") + host + path;
}
