#pragma once
// The player key a game sends with each run (the header X-Floeward-Key: 32 random bytes as 64 hex digits) and
// the hash the server keeps of it instead: BLAKE2b-256 of the key's bytes, in hex. libsodium must be started.

#include <optional>
#include <string>
#include <string_view>

#include "scene_services/server_protocol.h"  // PlayerKeyHeader

// The hash of a well-formed key (upper or lower case digits alike), nothing for any other text.
std::optional<std::string> PlayerKeyHash(std::string_view key);
