#pragma once
// A replay made into a video from the game's own menus. The game runs its video writer as
// `floeward-video --replay FILE --video OUT --progress` (replay_command.h): the export needs a kit of its own
// (headless, its own mixer) and the encoders, which the game never maps; in a process of its own the menus go on
// drawing while it works and a cancel stops it at once. That export writes beside OUT and renames at the end, and
// takes a stop (SIGTERM) as a cancel, so a cancelled or failed export leaves no file.

#include <cstdint>
#include <string>

#include "os/child_process.h"

enum class VideoExportState { Running, Written, Cancelled, Failed };

class VideoExportJob {
public:
    // Starts making `replayPath` into `videoPath` with the video writer at `program`, the game files and the
    // language in use. A program that cannot start fails the job at once.
    void Start(const std::string& program, const std::string& replayPath, const std::string& videoPath);
    // Takes what the export has said and whether it has ended. Call once a frame; it never waits.
    void Follow();
    // Stops the export; the job is Cancelled once it has tidied up (Follow tells).
    void Cancel();

    VideoExportState State() const { return state_; }
    // How much of the video is written, 0 to 1.
    double Done() const { return total_ == 0 ? 0.0 : static_cast<double>(done_) / total_; }
    const std::string& VideoPath() const { return videoPath_; }
    // Why it failed, as the export said it in its last line.
    const std::string& Problem() const { return problem_; }

private:
    void Hear(const std::string& line);

    ChildProcess process_;
    VideoExportState state_ = VideoExportState::Failed;
    std::string videoPath_;
    std::string problem_;
    uint32_t done_ = 0;
    uint32_t total_ = 0;
    bool cancelling_ = false;
};

// The program the menus run to make a video: the game's video writer (GameProgramPath), unless another is given
// (a test names the built one).
std::string VideoProgram();
void UseVideoProgram(const std::string& program);
// Where the menus put a replay's video: Floeward/ in the player's videos folder, named as the replay with the
// ending .mp4 ("20261215-213005-1.mp4": H.264, the smaller file), with "-2", "-3", ... before the ending when the
// name is taken.
std::string VideoPathFor(const std::string& replayPath);
