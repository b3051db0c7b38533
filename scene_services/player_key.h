#pragma once
// The player's key for the world ranking: 32 random bytes as 64 lowercase hex digits in the per-user
// "player_key.txt", private to the player (0600). The first run sent under a name claims the name for this key
// on the server, so the key is the player's proof of their names: it is sent with each run and nowhere else,
// never shown, never written to a log.

#include <string>

constexpr const char* PlayerKeyName = "player_key.txt";
constexpr size_t PlayerKeyDigits = 64;

// Whether `text` is a key: 64 lowercase hex digits.
bool IsPlayerKey(const std::string& text);
// Makes the key when the folder holds none that reads as one (its first send); on the game's thread. false
// when it could not be kept on disk.
bool MakePlayerKeyIfNone();
// The key in the file at `path` (its whole path), for the thread that sends; "" when there is none.
std::string ReadPlayerKeyAt(const std::string& path);
