#include "replay_screens/video_export_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "os/paths.h"
#include "os/user_folders.h"
#include "tests/support/temp_folder.h"

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

const std::string LostGame = std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/gameover.flr";

// Follows the job as the menus do, a frame at a time, until `enough` says so or the job has ended; gives the
// fractions seen on the way.
template <typename Until>
std::vector<double> FollowJob(VideoExportJob& job, Until enough) {
    std::vector<double> seen;
    while (job.State() == VideoExportState::Running && !enough(job)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        job.Follow();
        if (seen.empty() || seen.back() != job.Done()) seen.push_back(job.Done());
    }
    return seen;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    return names;
}

class VideoFromTheMenus : public testing::Test {
protected:
    void SetUp() override { UseGameFilesFolder(FLOEWARD_SOURCE_DIR); }
    void TearDown() override { UseGameFilesFolder(""); }

    TempFolder folder;
    const std::string videoPath = VideoPathFor(LostGame);
};

TEST_F(VideoFromTheMenus, TheVideoIsNamedAfterTheReplayInTheVideosFolder) {
    const fs::path expected = folder.Path() / "home/Videos/Floeward";
    EXPECT_EQ(videoPath, (expected / "gameover.mp4").string());
    folder.WriteFile("home/Videos/Floeward/gameover.mp4", "taken");
    folder.WriteFile("home/Videos/Floeward/gameover-2.mp4", "taken too");
    EXPECT_EQ(VideoPathFor(LostGame), (expected / "gameover-3.mp4").string());
}

// A cancel stops the export on its way and leaves nothing behind, not even the video's folder's temporary file.
TEST_F(VideoFromTheMenus, ACancelLeavesNoFile) {
    VideoExportJob job;
    job.Start(FLOEWARD_VIDEO_PROGRAM, LostGame, videoPath);
    ASSERT_EQ(job.State(), VideoExportState::Running) << job.Problem();
    FollowJob(job, [](const VideoExportJob& running) { return running.Done() > 0; });
    ASSERT_GT(job.Done(), 0) << "no progress before the end: " << job.Problem();
    job.Cancel();
    FollowJob(job, [](const VideoExportJob&) { return false; });
    EXPECT_EQ(job.State(), VideoExportState::Cancelled);
    EXPECT_THAT(FilesIn(fs::path(videoPath).parent_path()), testing::IsEmpty());
}

TEST_F(VideoFromTheMenus, AReplayThatCannotPlayFailsWithTheReason) {
    folder.WriteFile("broken.flr", "FLREPLAY and then nothing a replay holds");
    const std::string broken = (folder.Path() / "broken.flr").string();
    VideoExportJob job;
    job.Start(FLOEWARD_VIDEO_PROGRAM, broken, VideoPathFor(broken));
    FollowJob(job, [](const VideoExportJob&) { return false; });
    EXPECT_EQ(job.State(), VideoExportState::Failed);
    EXPECT_THAT(job.Problem(), HasSubstr("cannot play"));
    EXPECT_FALSE(fs::exists(VideoPathFor(broken)));

    VideoExportJob noProgram;
    noProgram.Start("/no/such/floeward", LostGame, videoPath);
    EXPECT_EQ(noProgram.State(), VideoExportState::Failed);
    EXPECT_NE(noProgram.Problem(), "");
}

// The whole lost game, as the list exports it: the bar only goes forward and ends full, and the video is there.
// (Named with the other whole videos, which are given a busy machine's time.)
TEST_F(VideoFromTheMenus, LostGameVideoIsWrittenWithItsProgress) {
    VideoExportJob job;
    job.Start(FLOEWARD_VIDEO_PROGRAM, LostGame, videoPath);
    const std::vector<double> seen = FollowJob(job, [](const VideoExportJob&) { return false; });
    ASSERT_EQ(job.State(), VideoExportState::Written) << job.Problem();
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.size(), 3u);
    EXPECT_EQ(job.Done(), 1.0);
    EXPECT_THAT(FilesIn(fs::path(videoPath).parent_path()), testing::ElementsAre("gameover.mp4"));
    EXPECT_GT(fs::file_size(videoPath), 10000u);
}

}  // namespace
