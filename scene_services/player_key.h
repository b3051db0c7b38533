#pragma once
// The player's secret for the world ranking: 32 random bytes as 64 lowercase hex digits in the per-user
// "player_key.txt", private to the player (0600). It never leaves the machine: each server is sent a key of its
// own, derived from the secret and the server's address (server_address.h), so that what one server is sent
// proves nothing at another. A server gives a name to the key whose whole game under it is ranked first; the key
// for that server is then the player's proof of the name there. Neither the secret nor a key is shown or logged.
//
// Before keys were derived per server, games sent the secret itself, and servers know those players by the
// secret's hash. With each run the game also sends a proof that it holds the secret behind that hash, bound to
// the server's address and to the new key: a server that knows its own address moves the player's names from the
// old hash to the new key (server/player_key.h). The proof is worthless at any other server, and tells nothing
// of the secret to a server that did not know its hash already.

#include <string>

#include "scene_services/server_protocol.h"  // the headers a run is sent with

constexpr const char* PlayerKeyName = "player_key.txt";
constexpr size_t PlayerKeyDigits = 64;

// Whether `text` is a key: 64 lowercase hex digits.
bool IsPlayerKey(const std::string& text);
// Makes the key when the folder holds none that reads as one (its first send); on the game's thread. false
// when it could not be kept on disk.
bool MakePlayerKeyIfNone();
// The secret in the file at `path` (its whole path), for the thread that sends; "" when there is none.
std::string ReadPlayerKeyAt(const std::string& path);

// What a run to the server at `serverUrl` is sent with, as 64 hex digits each: the key for that server alone
// (keyed BLAKE2b of the server's canonical address with the secret), and the proof that the sender holds the
// secret the server may know by its hash from before. Both "" for a secret that is not one.
struct ServerKey {
    std::string key;
    std::string oldKeyProof;
};
ServerKey ServerKeyOf(const std::string& secret, const std::string& serverUrl);

// What the proof is a keyed hash of, with the old key's hash (32 bytes) as the key: the server's canonical address
// and the key it is sent.
std::string OldKeyProofMessage(const std::string& serverAddress, const std::string& serverKey);
