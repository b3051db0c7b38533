// The keys the game derives for each world ranking server from the player's secret, and the server addresses
// they are bound to.

#include <gtest/gtest.h>

#include <set>

#include "scene_services/player_key.h"
#include "scene_services/server_address.h"

namespace {

// Player keys are derived per address, so two spellings of one server must come out as the same
// text. Scheme and host are lowercased; the scheme's default port (443 or 80), closing slashes,
// query and fragment are dropped. Another port and the case of the path stay.
TEST(ServerAddress, EachSpellingOfOneAddressIsOneText) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://ranking.example.org", "https://ranking.example.org"},
        {"HTTPS://Ranking.Example.ORG/", "https://ranking.example.org"},
        {"https://ranking.example.org:443//", "https://ranking.example.org"},
        {"https://ranking.example.org:8443", "https://ranking.example.org:8443"},
        {"http://127.0.0.1:80/floeward/", "http://127.0.0.1/floeward"},
        {"http://127.0.0.1:8470?x=1#top", "http://127.0.0.1:8470"},
        {"https://example.org/Floeward", "https://example.org/Floeward"},
        {"ranking.example.org/", "ranking.example.org"},
    };
    for (const auto& [url, canonical] : cases) EXPECT_EQ(CanonicalServerAddress(url), canonical) << url;
}

TEST(PlayerKey, EachServerIsSentAKeyOfItsOwnAndNeverTheSecret) {
    const std::string secret(64, 'a');
    const ServerKey one = ServerKeyOf(secret, "https://one.example.org");
    EXPECT_TRUE(IsPlayerKey(one.key));
    EXPECT_TRUE(IsPlayerKey(one.oldKeyProof));
    // Another spelling of the same address must give the same key.
    EXPECT_EQ(ServerKeyOf(secret, "HTTPS://One.example.org:443/").key, one.key);
    // Insertion fails on a repeat. Starting with the secret, the set shows that the four keys and
    // four proofs differ from it and from each other, though the inputs differ only in host,
    // scheme or the secret's last character.
    std::set<std::string> sent = {secret};
    for (const ServerKey& key : {one, ServerKeyOf(secret, "https://two.example.org"),
                                 ServerKeyOf(secret, "http://one.example.org"),
                                 ServerKeyOf(std::string(63, 'a') + "b", "https://one.example.org")}) {
        EXPECT_TRUE(sent.insert(key.key).second) << key.key;
        EXPECT_TRUE(sent.insert(key.oldKeyProof).second) << key.oldKeyProof;
    }
    // A malformed secret gives an empty key.
    EXPECT_EQ(ServerKeyOf("not a secret", "https://one.example.org").key, "");
}

}  // namespace
