#pragma once
// The web page's templates and style sheet, built into the server from server/web/ (see embed_web_files.cmake).

#include <string_view>

// The text of server/web/<name>, such as "ranking.html". A name not there is a fault in the server: it throws
// std::logic_error.
std::string_view WebFile(std::string_view name);
