#pragma once
// A replay made into a video: the replay plays headless, as --check plays it, and every frame the game presents
// (the back buffer once the frame's draws are done) goes into the video with the mixer's sound for that frame.
// The kit is started for the export and ended with it, so it runs where no game is running.
// floeward --replay FILE --video OUT [--scale S] is the command line's way to it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "app/options.h"
#include "replay/replay.h"
#include "replay/replay_command.h"
#include "replay/replay_session.h"
#include "video/video_encoder.h"

// Told after each frame is in the video: frames done, frames the replay holds.
using VideoProgress = std::function<void(uint32_t framesDone, uint32_t framesTotal)>;

struct VideoJob {
    std::string path;  // .webm or .mp4
    VideoSize size;
    VideoProgress progress;                    // may be empty
    const std::atomic<bool>* cancel = nullptr;  // set (from any thread) to stop; the video is then not written
};

enum class VideoOutcome { Written, Cancelled, Failed };

struct VideoReport {
    VideoOutcome outcome = VideoOutcome::Failed;
    std::string problem;      // why it failed, as a clause for one line
    uint32_t frames = 0;      // frames in the video
    PlaybackReport playback;  // how the replay played
};

// Plays `replay` (read and checked by ReadReplay) and writes its video to job.path; a video that is not
// written completely leaves no file. `options` gives the language and the seed, as for a check.
VideoReport ExportVideo(const Options& options, Replay&& replay, const VideoJob& job);

// --replay FILE --video OUT: the replay at options.replayFile read and its video written to options.videoFile.
// Exit code (replay_command.h): written and the replay reproduces its game, written but the replay parted from
// its game (the video shows the game as it plays now), or not written (one line on stderr says why).
int WriteReplayVideo(const Options& options);
