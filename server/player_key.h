#pragma once
// The player key a game sends with each run (the header X-Floeward-Key: 32 bytes as 64 hex digits, the key for
// this server the game derives from the player's secret: scene_services/player_key.h) and the hash the server
// keeps of it instead: BLAKE2b-256 of the key's bytes, in hex. libsodium must be started.
//
// Games sent the secret itself before; their players' names are held by the secret's hash. A server that knows
// its own address, as the game's Config names it (--public-url), takes a run's old-key proof as the holder's:
// the proof is the proof message keyed with the old hash, which only the holder of that secret can make and which
// names this server's address and the key sent, so that a proof sent to another server is worth nothing here.

#include <optional>
#include <string>
#include <string_view>

#include "scene_services/server_protocol.h"  // PlayerKeyHeader
#include "scene_services/player_key.h"

// The hash of a well-formed key (upper or lower case digits alike), nothing for any other text.
std::optional<std::string> PlayerKeyHash(std::string_view key);

// Whether `proof` (hex) shows that whoever sent `key` holds the secret whose hash is `oldKeyHash`, at the server
// of canonical address `serverAddress`. False for anything malformed.
bool ProvesOldKey(const std::string& oldKeyHash, const std::string& serverAddress, std::string_view key,
                  std::string_view proof);
