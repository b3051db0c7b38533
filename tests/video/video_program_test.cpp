#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "os/child_process.h"
#include "replay/replay_command.h"
#include "tests/support/temp_folder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

const std::string LostGame = std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/gameover.flr";

struct Ran {
    int code = -1;
    std::vector<std::string> lines;
};

Ran RunToItsEnd(std::vector<std::string> arguments) {
    ChildProcess process;
    Ran ran;
    EXPECT_EQ(process.Start(arguments), "");
    ran.code = process.Wait();
    ran.lines = process.TakeLines();
    return ran;
}

// The game's --video is the video writer's: what only the writer says (it alone knows the encoders) comes out of
// the game's command, with the writer's exit code.
TEST(VideoProgram, TheGamesVideoCommandRunsTheVideoWriter) {
    TempFolder folder;
    const Ran ran = RunToItsEnd({FLOEWARD_PROGRAM, "--replay", LostGame, "--video", "game.avi", "--data-dir",
                         FLOEWARD_SOURCE_DIR});
    EXPECT_EQ(ran.code, ReplayUnusable);
    EXPECT_THAT(ran.lines, ElementsAre("floeward: cannot write game.avi: a video can be .webm (VP9 + Opus) or .mp4 "
                                       "(H.264 + AAC)"));
}

// A game without its video writer beside it says so in one line and writes nothing; the writer asked for no
// video says how it is used.
TEST(VideoProgram, AMissingWriterOrAMissingVideoIsSaidInOneLine) {
    TempFolder folder;
    fs::create_directories(folder.Path() / "bin");
    const fs::path lonelyGame = folder.Path() / "bin/floeward";
    fs::copy_file(FLOEWARD_PROGRAM, lonelyGame);
    const Ran lonely = RunToItsEnd({lonelyGame.string(), "--replay", LostGame, "--video", "game.webm", "--data-dir",
                            FLOEWARD_SOURCE_DIR});
    EXPECT_EQ(lonely.code, ReplayUnusable);
    const std::string expectedWriter = (folder.Path() / "bin/floeward-video").string();
    EXPECT_THAT(lonely.lines, ElementsAre("floeward: cannot write game.webm: " + expectedWriter +
                                          " cannot run (No such file or directory)"));
    EXPECT_FALSE(fs::exists(folder.Path() / "game.webm"));

    const Ran noVideo = RunToItsEnd({FLOEWARD_VIDEO_PROGRAM, "--replay", LostGame});
    EXPECT_EQ(noVideo.code, 2);
    ASSERT_EQ(noVideo.lines.size(), 1u);
    EXPECT_THAT(noVideo.lines[0], HasSubstr("floeward-video --replay FILE --video OUT"));
}

}  // namespace
