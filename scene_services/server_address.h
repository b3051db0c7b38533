#pragma once
// A world ranking server's address as one text, the same however Config spells it: what the player's key for
// that server is derived from (player_key.h), and what the server, told its own address, checks against.

#include <string>

// "HTTPS://Ranking.Example.org:443/floeward/" -> "https://ranking.example.org/floeward": the scheme and the host
// in lowercase, the scheme's own port (80, 443) left out, no trailing slash, no query or fragment. A text without
// a scheme is taken as it is, but for those rules that still apply.
std::string CanonicalServerAddress(const std::string& url);
