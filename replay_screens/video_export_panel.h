#pragma once
// The replay list's export of one replay to a video: a box over the list with a bar that fills as the video is
// written and a way to cancel, then what came of it (where the video is, or why there is none) until the player
// closes it. The export runs in a process of its own (video_export_job.h), so the list goes on drawing at its pace.

#include <optional>
#include <string>

#include "replay_screens/video_export_job.h"

class VideoExportPanel {
public:
    VideoExportPanel() = default;
    VideoExportPanel(const VideoExportPanel&) = delete;
    VideoExportPanel& operator=(const VideoExportPanel&) = delete;
    // Deletes its font; an export still running is cancelled, so none outlives the list.
    ~VideoExportPanel();

    // Starts exporting the replay at `replayPath` to its place in the videos folder (VideoPathFor).
    void Begin(const std::string& replayPath);
    // Whether the panel is up: it then takes the frame's input and draws over the list.
    bool Shown() const { return shown_; }
    // One frame: follows the export; Escape or the pad's Back cancels it. Once it has ended, a confirm, Escape or
    // Back closes the panel.
    void Update();
    void Draw();

    // The export begun last; only while the panel is shown.
    const VideoExportJob& Job() const { return *job_; }

private:
    std::optional<VideoExportJob> job_;
    bool shown_ = false;
    int font_ = -1;
};
