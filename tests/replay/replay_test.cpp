#include "replay/replay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// A small replay with something in every field: keys and the pad, two cleared stages, a few checkpoints.
Replay SampleReplay() {
    Replay replay;
    replay.gameVersion = "1.2.3";
    replay.stage = 1;
    for (int word = 0; word < RndStateWordCount - 1; ++word) replay.random.words[word] = 0x9E3779B9u * (word + 1);
    replay.random.words[RndStateWordCount - 1] = 17;
    for (int slot = 0; slot < PadBindingCount; ++slot) replay.padBindings[slot] = 1 << slot;
    replay.keyBindings = {'W', 'D', 'S', 'A', 'J', 'K', 'U', 'I', 'O'};
    replay.dataFiles = {{"data/stage1.txt", 0x0123456789ABCDEFull}, {"data/enemy.txt", 42}};
    replay.keysDownAtStart = {'Z', 'D'};
    replay.padAtStart = 0x10;
    replay.input = {{1, 'Z', 0}, {1, VK_RIGHT, 0}, {2, ReplayPadEvent, 0x12345}, {300, VK_RIGHT, 0},
                    {5000, 255, 0},   {5000, ReplayPadEvent, 0xFFFFFFFFu}};
    replay.outcome.frameCount = 5003;
    for (uint32_t frame = ReplayCheckpointFrames; frame <= replay.outcome.frameCount; frame += ReplayCheckpointFrames) {
        replay.checkpoints.push_back(frame * 2654435761u);
    }
    replay.outcome.cleared = {{1, 3723}, {2, 4100}};
    replay.outcome.lives = -2;
    replay.outcome.form = 21;
    replay.outcome.ending = ReplayEnding::GameOver;
    replay.outcome.endDigest = 0xFEEDFACECAFEBEEFull;
    return replay;
}

// The file's last 16 bytes are the end section: tag, length 8, digest of everything before the tag.
constexpr size_t EndSectionSize = 16;

// Puts a fresh checksum on bytes changed by hand, so that the reader gets past it to the change.
std::string Resealed(std::string bytes) {
    const size_t endAt = bytes.size() - EndSectionSize;
    const uint64_t digest = Fnv1a64(bytes.data(), endAt);
    for (int byte = 0; byte < 8; ++byte) bytes[endAt + 8 + byte] = static_cast<char>(digest >> (8 * byte));
    return bytes;
}

std::string Section(const std::string& tag, const std::string& contents) {
    std::string bytes = tag;
    const auto length = static_cast<uint32_t>(contents.size());
    for (int byte = 0; byte < 4; ++byte) bytes += static_cast<char>(length >> (8 * byte));
    return bytes + contents;
}

// Where a section's tag stands in the file.
size_t SectionAt(const std::string& bytes, const std::string& tag) { return bytes.find(tag, 10); }

std::string Decoded(const std::string& bytes) {
    Replay replay;
    return DecodeReplay(bytes, replay);
}

TEST(Replay, EveryFieldSurvivesTheFile) {
    const Replay written = SampleReplay();
    Replay read;
    ASSERT_EQ(DecodeReplay(EncodeReplay(written), read), "");
    EXPECT_EQ(read.gameVersion, "1.2.3");
    EXPECT_EQ(read.stage, 1);
    for (int word = 0; word < RndStateWordCount; ++word) EXPECT_EQ(read.random.words[word], written.random.words[word]);
    for (int slot = 0; slot < PadBindingCount; ++slot) EXPECT_EQ(read.padBindings[slot], 1 << slot);
    EXPECT_EQ(read.keyBindings, (KeyBindingTable{'W', 'D', 'S', 'A', 'J', 'K', 'U', 'I', 'O'}));
    ASSERT_EQ(read.dataFiles.size(), 2u);
    EXPECT_EQ(read.dataFiles[0].name, "data/stage1.txt");
    EXPECT_EQ(read.dataFiles[0].digest, 0x0123456789ABCDEFull);
    EXPECT_EQ(read.keysDownAtStart, (std::vector<int>{'Z', 'D'}));
    EXPECT_EQ(read.padAtStart, 0x10u);
    ASSERT_EQ(read.input.size(), written.input.size());
    for (size_t at = 0; at < read.input.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(read.input[at].frame, written.input[at].frame);
        EXPECT_EQ(read.input[at].key, written.input[at].key);
        if (read.input[at].key == ReplayPadEvent) {
            EXPECT_EQ(read.input[at].pad, written.input[at].pad);
        }
    }
    EXPECT_EQ(read.checkpoints, written.checkpoints);
    EXPECT_EQ(read.outcome.frameCount, 5003u);
    ASSERT_EQ(read.outcome.cleared.size(), 2u);
    EXPECT_EQ(read.outcome.cleared[1].stage, 2);
    EXPECT_EQ(read.outcome.cleared[1].frames, 4100);
    EXPECT_EQ(read.outcome.lives, -2);
    EXPECT_EQ(read.outcome.form, 21);
    EXPECT_EQ(read.outcome.ending, ReplayEnding::GameOver);
    EXPECT_EQ(read.outcome.endDigest, 0xFEEDFACECAFEBEEFull);
}

// The keyboard bindings came after the first replays: a file without them was recorded with today's keys.
TEST(Replay, AReplayWithoutKeyboardBindingsHasTodaysKeys) {
    std::string bytes = EncodeReplay(SampleReplay());
    bytes.erase(SectionAt(bytes, "KEYS"), 8 + 1 + KeyBindingCount);
    Replay read;
    ASSERT_EQ(DecodeReplay(Resealed(bytes), read), "");
    EXPECT_EQ(read.keyBindings, DefaultKeyBindings);
}

// A replay from before pause had a key of its own binds eight keys: pause was P then.
TEST(Replay, AReplayOfEightKeysPausedWithP) {
    std::string bytes = EncodeReplay(SampleReplay());
    const size_t keysAt = SectionAt(bytes, "KEYS");
    bytes.erase(keysAt + 8 + 1 + 8, 1);
    bytes[keysAt + 4] = 1 + 8;
    bytes[keysAt + 8] = 8;
    Replay read;
    ASSERT_EQ(DecodeReplay(Resealed(bytes), read), "");
    EXPECT_EQ(read.keyBindings, (KeyBindingTable{'W', 'D', 'S', 'A', 'J', 'K', 'U', 'I', 'P'}));
}

// A practice says so in a section of its own, one byte, which only a practice has: every other replay is the
// file it was before practices came, and reads as no practice.
TEST(Replay, APracticeSaysSoInASectionOnlyAPracticeHas) {
    Replay practice = SampleReplay();
    practice.practice = true;
    std::string practiceBytes = EncodeReplay(practice);
    const std::string gameBytes = EncodeReplay(SampleReplay());
    Replay read;
    ASSERT_EQ(DecodeReplay(practiceBytes, read), "");
    EXPECT_TRUE(read.practice);
    ASSERT_EQ(DecodeReplay(gameBytes, read), "");
    EXPECT_FALSE(read.practice);
    EXPECT_EQ(SectionAt(gameBytes, "PRAC"), std::string::npos);
    practiceBytes.erase(SectionAt(practiceBytes, "PRAC"), 8 + 1);
    EXPECT_EQ(Resealed(practiceBytes), gameBytes);
}

// The play version came after the first replays: a file without it was played by the rules before it, version 1.
TEST(Replay, TheFileCarriesItsPlayVersionAndAnOlderFileReadsAsTheFirst) {
    Replay written = SampleReplay();
    written.playVersion = 7;
    std::string bytes = EncodeReplay(written);
    Replay read;
    ASSERT_EQ(DecodeReplay(bytes, read), "");
    EXPECT_EQ(read.playVersion, 7);
    EXPECT_EQ(SampleReplay().playVersion, PlayVersion);
    bytes.erase(SectionAt(bytes, "PLAY"), 8 + 4);
    ASSERT_EQ(DecodeReplay(Resealed(bytes), read), "");
    EXPECT_EQ(read.playVersion, ReplayUnversionedPlay);
}

// Input is kept as changes: a held key costs nothing per frame, so a long game stays small.
TEST(Replay, InputIsStoredAsChangesOnly) {
    Replay still = SampleReplay();
    Replay busy = SampleReplay();
    for (uint32_t frame = 301; frame < 2000; frame += 2) busy.input.insert(busy.input.end() - 2, {frame, 'C', 0});
    const size_t extraEvents = busy.input.size() - still.input.size();
    const size_t extraBytes = EncodeReplay(busy).size() - EncodeReplay(still).size();
    EXPECT_LE(extraBytes, 2 * extraEvents);
}

// A file cut anywhere is refused, as not a replay while the magic is incomplete, else as cut short.
TEST(Replay, AFileCutAnywhereIsCutShort) {
    const std::string bytes = EncodeReplay(SampleReplay());
    for (size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(Decoded(bytes.substr(0, size)), size < 8 ? "not a Floeward replay" : "cut short");
    }
}

// Every single changed byte is caught: by the magic, the version, a length or the checksum.
TEST(Replay, AnyFlippedByteIsRefused) {
    const std::string bytes = EncodeReplay(SampleReplay());
    for (size_t at = 0; at < bytes.size(); ++at) {
        for (int bit : {0, 7}) {
            SCOPED_TRACE(testing::Message() << "byte " << at << " bit " << bit);
            std::string flipped = bytes;
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            EXPECT_NE(Decoded(flipped), "");
        }
    }
}

// Values out of range and broken structure, each behind a valid checksum, so that the reader itself must
// catch them.
TEST(Replay, FieldsOutOfRangeAreRefused) {
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        const char* why;
    };
    auto withReplay = [](std::function<void(Replay&)> change) {
        return [change] {
            Replay replay = SampleReplay();
            change(replay);
            return EncodeReplay(replay);
        };
    };
    auto withBytes = [](std::function<void(std::string&)> change) {
        return [change] {
            std::string bytes = EncodeReplay(SampleReplay());
            change(bytes);
            return Resealed(bytes);
        };
    };
    const Case cases[] = {
        {"another magic", withBytes([](std::string& b) { b[0] = 'X'; }), "not a Floeward replay"},
        {"a later format version", withBytes([](std::string& b) { b[8] = 2; }),
         "replay format 2, this game reads format 1"},
        {"format version 0", withBytes([](std::string& b) { b[8] = 0; }), "replay format 0"},
        {"a stage past the last", withReplay([](Replay& r) { r.stage = 4; }), "GAME: a stage that does not exist"},
        {"generator place past its words", withReplay([](Replay& r) { r.random.words[RndStateWordCount - 1] = 625; }),
         "RAND: a random generator state out of range"},
        {"eleven pad bindings",
         withBytes([](std::string& b) { b[SectionAt(b, "PADS") + 8] = 11; }), "another number of pad bindings"},
        {"another number of keyboard bindings",
         withBytes([](std::string& b) { b[SectionAt(b, "KEYS") + 8] = 10; }), "another number of keyboard bindings"},
        {"an input event after the last frame", withReplay([](Replay& r) { r.input.push_back({6000, 'Z', 0}); }),
         "an input event out of order"},
        {"an input event at frame 0", withReplay([](Replay& r) { r.input.front().frame = 0; }),
         "an input event out of order"},
        {"pad bits wider than 32",
         withBytes([](std::string& b) {
             // The third event is the pad's: gap 1, doubled plus one, then its bits as a varint.
             const size_t at = b.find(std::string("\x03\xC5\xC6\x04", 4));
             b.replace(at + 1, 3, std::string("\xFF\xFF\xFF\xFF\x7F", 5));
             const size_t inputAt = SectionAt(b, "INPT");
             b[inputAt + 4] = static_cast<char>(b[inputAt + 4] + 2);
         }),
         "pad bits out of range"},
        {"a checkpoint missing", withReplay([](Replay& r) { r.checkpoints.pop_back(); }),
         "checkpoints that do not match its frames"},
        {"more checkpoints than bytes",
         withBytes([](std::string& b) { b[SectionAt(b, "SYNC") + 11] = 0x7F; }), "more checkpoints than it holds"},
        {"play version 0", withReplay([](Replay& r) { r.playVersion = 0; }), "PLAY: a play version out of range"},
        {"an unknown ending", withReplay([](Replay& r) { r.outcome.ending = static_cast<ReplayEnding>(4); }),
         "an unknown ending"},
        {"a cleared stage past the last", withReplay([](Replay& r) { r.outcome.cleared[0].stage = 9; }),
         "a cleared stage out of range"},
        {"a practice marked 2",
         [] {
             Replay practice = SampleReplay();
             practice.practice = true;
             std::string b = EncodeReplay(practice);
             b[SectionAt(b, "PRAC") + 8] = 2;
             return Resealed(b);
         },
         "damaged (PRAC: neither a practice nor a game)"},
        {"a section this game does not know",
         withBytes([](std::string& b) { b.insert(10, Section("MODS", "ZXCV")); }),
         "a section \"MODS\" this game does not know"},
        {"a tag that cannot be shown",
         withBytes([](std::string& b) { b.insert(10, Section(std::string("K\0\n\xFF", 4), "")); }),
         "a section \"K???\""},
        {"a section twice",
         withBytes([](std::string& b) { b.insert(10, b.substr(SectionAt(b, "GAME"), 8 + 7)); }),
         "more than one section GAME"},
        {"a section missing",
         withBytes([](std::string& b) { b.erase(SectionAt(b, "PADS"), 8 + 1 + 4 * PadBindingCount); }),
         "no section PADS"},
        {"a section longer than its contents",
         withBytes([](std::string& b) {
             const size_t at = SectionAt(b, "GAME");
             b.insert(at + 8 + 7, "!");
             b[at + 4] = 8;
         }),
         "section GAME has another length than its contents"},
        {"bytes after the end", [] { return EncodeReplay(SampleReplay()) + "x"; }, "damaged (bytes after its end)"},
        {"an end that is no checksum",
         withBytes([](std::string& b) {
             b.insert(b.size() - 8, "1234");
             b[b.size() - 16] = 12;
         }),
         "damaged (its end is not a checksum)"},
        {"wrong checksum", [] {
             std::string b = EncodeReplay(SampleReplay());
             b.back() = static_cast<char>(b.back() ^ 1);
             return b;
         },
         "damaged (wrong checksum)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(Decoded(c.bytes()), HasSubstr(c.why));
    }
}

}  // namespace
