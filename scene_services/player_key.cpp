/*
 * Makes the player's secret from the kernel's random bytes, keeps it as hex text, and derives from
 * it what a server is sent. Making and reading share one test of form, IsPlayerKey, so a damaged
 * file counts as none and is replaced by a new secret. ServerKeyOf takes the secret as text and
 * binds both its results to the server's canonical address.
 */
#include "scene_services/player_key.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>

#include "os/keyed_hash.h"
#include "os/paths.h"
#include "scene_services/server_address.h"

namespace {

constexpr size_t KeyBytes = PlayerKeyDigits / 2;

// What each derivation hashes before its own text, so that no hash of one kind ever stands for another.
constexpr const char* ServerKeyContext = "floeward player key for ";
constexpr const char* OldKeyProofContext = "floeward old key proof for ";

// The kernel's random source (as /dev/urandom gives it), all of it or nothing.
bool RandomBytes(uint8_t* bytes, size_t count) {
    size_t got = 0;
    // getrandom may give fewer bytes than asked or be interrupted by a signal (EINTR), so the loop
    // goes on from `got` until the buffer is full.
    while (got < count) {
        const ssize_t read = ::getrandom(bytes + got, count - got, 0);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) return false;
        got += static_cast<size_t>(read);
    }
    return true;
}

}  // namespace

bool IsPlayerKey(const std::string& text) {
    return text.size() == PlayerKeyDigits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string ReadPlayerKeyAt(const std::string& path) {
    std::ifstream file(path);
    std::string key;
    file >> key;
    return IsPlayerKey(key) ? key : "";
}

bool MakePlayerKeyIfNone() {
    if (!ReadPlayerKeyAt(UserFilePath(PlayerKeyName)).empty()) return true;
    uint8_t bytes[KeyBytes];
    if (!RandomBytes(bytes, sizeof bytes)) return false;
    static const char Digits[] = "0123456789abcdef";
    std::string key;
    for (const uint8_t byte : bytes) {
        // High half first: byte 0x3f becomes "3f".
        key += Digits[byte >> 4];
        key += Digits[byte & 0x0f];
    }
    // A new per-user file is private to the player (ReplaceFile).
    return WriteUserFile(PlayerKeyName, key + "\n");
}

std::string OldKeyProofMessage(const std::string& serverAddress, const std::string& serverKey) {
    return OldKeyProofContext + serverAddress + "\n" + serverKey;
}

ServerKey ServerKeyOf(const std::string& secret, const std::string& serverUrl) {
    if (!IsPlayerKey(secret)) return {};
    const std::string secretBytes = BytesOfHex(secret);
    const std::string address = CanonicalServerAddress(serverUrl);
    ServerKey sent;
    sent.key = HexOfBytes(Blake2b(ServerKeyContext + address, secretBytes));
    // The proof covers sent.key, so that is derived first. Its hash key comes from the secret's 32
    // raw bytes, not from the hex text.
    sent.oldKeyProof = HexOfBytes(Blake2b(OldKeyProofMessage(address, sent.key), Blake2b(secretBytes)));
    return sent;
}
