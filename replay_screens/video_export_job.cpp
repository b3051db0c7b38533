/*
 * Runs one replay export as a child process and turns its output and exit code into a state the
 * menus can show. Start builds the command line and launches it; Follow, called each frame, passes
 * the lines it has printed to Hear and settles the state once it has ended. Cancel only asks the
 * process to stop, so the job stays Running until a later Follow sees the end. VideoPathFor picks
 * the output path before a job starts.
 */
#include "replay_screens/video_export_job.h"

#include <filesystem>
#include <sstream>
#include <vector>

#include "os/language.h"
#include "os/paths.h"
#include "os/user_folders.h"
#include "replay/replay_command.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* VideoSubfolder = "Floeward";
constexpr const char* MenuVideoEnding = ".mp4";
std::string GivenVideoProgram;

// The export's exit codes that leave a video: reproduced, or parted from its recorded game.
bool LeftAVideo(int exitCode) { return exitCode == ReplayReproduces || exitCode == ReplayDiverges; }

}  // namespace

void VideoExportJob::Start(const std::string& program, const std::string& replayPath, const std::string& videoPath) {
    videoPath_ = videoPath;
    std::error_code error;
    fs::create_directories(fs::path(videoPath).parent_path(), error);
    std::vector<std::string> arguments = {program, "--replay", replayPath, "--video", videoPath, "--progress"};
    if (!GameFilesFolder().empty()) arguments.insert(arguments.end(), {"--data-dir", GameFilesFolder()});
    arguments.insert(arguments.end(), {"--lang", CurrentLanguage()});
    // An empty answer means the process started; otherwise the text is already the reason that
    // Problem() gives.
    problem_ = process_.Start(arguments);
    state_ = problem_.empty() ? VideoExportState::Running : VideoExportState::Failed;
}

void VideoExportJob::Follow() {
    if (state_ != VideoExportState::Running) return;
    int exitCode = 0;
    const bool ended = process_.Ended(exitCode);
    // Taken after the end was seen, so that the last lines are among them.
    for (const std::string& line : process_.TakeLines()) Hear(line);
    if (!ended) return;
    // Asked before the exit code, so that a stopped export does not count as failed.
    if (cancelling_) {
        state_ = VideoExportState::Cancelled;
    } else if (LeftAVideo(exitCode)) {
        state_ = VideoExportState::Written;
        // Fills the bar even when the last progress line fell short of the total.
        done_ = total_;
    } else {
        state_ = VideoExportState::Failed;
    }
}

// A progress line moves the bar; any other is kept, since a failing export ends with the line that says why.
void VideoExportJob::Hear(const std::string& line) {
    std::istringstream words(line);
    std::string first;
    uint32_t done = 0;
    uint32_t total = 0;
    // After the progress word, "30 120" makes Done() 0.25. Both numbers must parse before either
    // is stored; otherwise the whole line is kept as the problem.
    if (words >> first && first == VideoProgressWord && words >> done >> total) {
        done_ = done;
        total_ = total;
    } else if (!line.empty()) {
        problem_ = line;
    }
}

void VideoExportJob::Cancel() {
    if (state_ != VideoExportState::Running) return;
    cancelling_ = true;
    process_.Stop();
}

std::string VideoProgram() {
    return GivenVideoProgram.empty() ? GameProgramPath(VideoProgramName) : GivenVideoProgram;
}

void UseVideoProgram(const std::string& program) { GivenVideoProgram = program; }

std::string VideoPathFor(const std::string& replayPath) {
    const fs::path folder = fs::path(VideosFolder()) / VideoSubfolder;
    const std::string stem = fs::path(replayPath).stem().string();
    fs::path path = folder / (stem + MenuVideoEnding);
    std::error_code error;
    // With "run.mp4" and "run-2.mp4" taken, the result is "run-3.mp4". A failed check counts as
    // not existing, which ends the loop.
    for (int count = 2; fs::exists(path, error); ++count) {
        path = folder / (stem + "-" + std::to_string(count) + MenuVideoEnding);
    }
    return path.string();
}
