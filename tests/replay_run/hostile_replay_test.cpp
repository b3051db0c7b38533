// Replays made to harm whoever checks them: files past what a game can make, text with escape sequences, files
// that are not files. Each is refused or shown harmlessly, in one line, without hanging or running out of memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/options.h"
#include "replay/replay.h"
#include "replay_run/replay_playback.h"
#include "tests/support/stderr_line.h"
#include "tests/support/temp_folder.h"
#include "units/state_digest.h"

namespace {

using ::testing::HasSubstr;

// A replay that decodes, with no data files to compare and room for `frames` frames.
Replay PlainReplay(uint32_t frames) {
    Replay replay;
    replay.gameVersion = "test";
    replay.outcome.frameCount = frames;
    replay.checkpoints.resize(frames / ReplayCheckpointFrames);
    return replay;
}

// `count` key events, as many in each frame from frame 1 on as `perFrame` allows.
void AddKeyEvents(Replay& replay, uint32_t count, uint32_t perFrame) {
    replay.input.reserve(count);
    for (uint32_t event = 0; event < count; ++event) {
        replay.input.push_back({1 + event / perFrame, static_cast<int>(event % perFrame % KeyboardStateSize), 0});
    }
}

// `bytes` changed by hand, with the checksum at its end made right again.
std::string Resealed(std::string bytes) {
    uint64_t digest = Fnv1a64(bytes.data(), bytes.size() - 16);
    for (size_t at = bytes.size() - 8; at < bytes.size(); ++at, digest >>= 8) bytes[at] = static_cast<char>(digest);
    return bytes;
}

// Where the input section's event count and its first event start.
size_t InputCountAt(const std::string& bytes) { return bytes.find("INPT") + 8 + 1 + 4; }

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

int Check(const std::string& path) {
    Options options;
    options.replayFile = path;
    options.check = true;
    return PlayReplay(options);
}

// Refused in one line with the reason, exit 2; up to each bound a replay still decodes.
TEST(HostileReplay, AFilePastWhatAGameCanMakeIsRefusedInOneLine) {
    const struct {
        const char* name;
        std::function<std::string()> bytes;
        std::string why;  // "" when it decodes
    } cases[] = {
        {"every key and the pad changed in one frame",
         [] {
             Replay replay = PlainReplay(10);
             AddKeyEvents(replay, KeyboardStateSize, KeyboardStateSize);
             replay.input.push_back({1, ReplayPadEvent, 0xFFFFFFFFu});
             return EncodeReplay(replay);
         },
         ""},
        {"one change more in a frame",
         [] {
             Replay replay = PlainReplay(10);
             AddKeyEvents(replay, ReplayMostEventsPerFrame + 1, ReplayMostEventsPerFrame + 1);
             return EncodeReplay(replay);
         },
         "more input changes in a frame than a frame can make"},
        {"the longest game", [] { return EncodeReplay(PlainReplay(ReplayMostFrames)); }, ""},
        {"one frame longer", [] { return EncodeReplay(PlainReplay(ReplayMostFrames + 1)); },
         "longer than a game can last"},
        {"one input event more than a game can make",
         [] {
             Replay replay = PlainReplay(ReplayMostInputEvents / 200 + 10);
             AddKeyEvents(replay, ReplayMostInputEvents + 1, 200);
             return EncodeReplay(replay);
         },
         "more input events than a game can make"},
        {"more input events than its bytes hold",
         [] {
             Replay replay = PlainReplay(10);
             AddKeyEvents(replay, 4, 4);
             std::string bytes = EncodeReplay(replay);
             bytes[InputCountAt(bytes) + 1] = 0x10;
             return Resealed(bytes);
         },
         "more input events than it holds"},
        {"larger than any replay", [] { return std::string(ReplayMostBytes + 1, 'F'); }, "far too large for a replay"},
    };
    TempFolder folder;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string bytes = row.bytes();
        if (row.why.empty()) {
            Replay replay;
            EXPECT_EQ(DecodeReplay(bytes, replay), "");
            continue;
        }
        const std::string path = (folder.Path() / "hostile.flr").string();
        WriteBytes(path, bytes);
        int code = 0;
        EXPECT_TRUE(PrintsOneLineWith([&] { code = Check(path); }, {"hostile.flr", row.why}));
        EXPECT_EQ(code, ReplayUnusable);
    }
}

// A varint in more bytes than its value needs would let a file of a bounded size pass for far more.
TEST(HostileReplay, AStepWrittenLongerThanItNeedsIsRefused) {
    Replay replay = PlainReplay(10);
    replay.input.push_back({1, 'Z', 0});
    std::string bytes = EncodeReplay(replay);
    const size_t stepAt = InputCountAt(bytes) + 4;
    ASSERT_EQ(bytes[stepAt], 2) << "one frame on, a key";
    bytes[stepAt] = static_cast<char>(0x82);
    bytes.insert(stepAt + 1, 1, '\0');
    bytes[bytes.find("INPT") + 4] += 1;
    Replay read;
    EXPECT_THAT(DecodeReplay(Resealed(bytes), read), HasSubstr("INPT"));
}

// What a replay names (the version that recorded it, its data files) reaches the terminal without its control
// bytes: no escape sequence, no line of its own.
TEST(HostileReplay, TextFromTheFileIsPrintedWithoutControlBytes) {
    const std::string crafted = "\x1b[2J\x1b]0;title\x07\n\x1b[31mFAKE: reproduced";
    const std::string shown = "?[2J?]0;title???[31mFAKE: reproduced";
    TempFolder folder;
    folder.CopyFromSource("data");
    const std::string path = (folder.Path() / "crafted.flr").string();
    const std::string committed = ReadBytes(std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/gameover.flr");

    // The version is noted when the replay diverges: a checkpoint changed makes it part at once.
    Replay replay;
    ASSERT_EQ(DecodeReplay(committed, replay), "");
    replay.gameVersion = crafted;
    replay.checkpoints.front() ^= 1;
    WriteBytes(path, EncodeReplay(replay));
    testing::internal::CaptureStdout();
    EXPECT_EQ(Check(path), ReplayDiverges);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("(recorded by Floeward " + shown + ")\n"));
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;

    ASSERT_EQ(DecodeReplay(committed, replay), "");
    replay.dataFiles.front().name = crafted;
    WriteBytes(path, EncodeReplay(replay));
    EXPECT_TRUE(PrintsOneLineWith([&] { EXPECT_EQ(Check(path), ReplayUnusable); },
                                  {"recorded on other data files (" + shown + " differs)"}));
}

// A FIFO with no writer would block the open for ever; it and a folder are refused at once.
TEST(HostileReplay, WhatIsNotARegularFileIsRefusedAtOnce) {
    TempFolder folder;
    const std::string fifo = (folder.Path() / "fifo.flr").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, folder.Path().string()}) {
        SCOPED_TRACE(path);
        int code = 0;
        EXPECT_TRUE(PrintsOneLineWith([&] { code = Check(path); }, {"not a regular file"}));
        EXPECT_EQ(code, ReplayUnusable);
    }
}

}  // namespace
