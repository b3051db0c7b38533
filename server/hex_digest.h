#pragma once
// The server's one digest: BLAKE2b-256 through libsodium (started), written as 64 lowercase hex digits. It names
// a run's bytes (the same bytes sent again find the first run), a game's play (copies of one game share it) and
// a player key's hash.

#include <string>
#include <string_view>

std::string HexDigest(std::string_view bytes);
