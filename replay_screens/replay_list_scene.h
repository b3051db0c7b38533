#pragma once
// The list of the player's replays, reached from the title's "Replays": newest first, a page of rows at a time,
// each row the date and time of the run, how far it went and how it ended, its length and the ranking name it
// holds. The arrows (or the pad) choose, and left and right (Page Up and Page Down, the pad's shoulders) turn the
// pages; a confirm watches the chosen replay (replay_viewer.h), which comes back here on the same row; Escape or
// the pad's Back leads to the title. A replay that cannot be watched (damaged, of another format, recorded on
// other data files) stands in the list saying why, and choosing it says so in one line. The files are read on
// a thread (replay_listing.h): a row shows "..." until its file has been read.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menus/press_hint.h"
#include "replay/replay_listing.h"
#include "replay_screens/video_export_panel.h"
#include "scene_services/scenes.h"

constexpr int ReplayRowsPerPage = 13;

// A row of the list in its columns, each drawn at its own place so that they line up: when (the date and time,
// or the name of a file the game did not name), what (the stage and ending, or why the file cannot be watched),
// the length and the ranking name. The summary is nothing while the file is still being read.
struct ReplayRowColumns {
    std::string when;
    std::string what;
    std::string length;
    std::string name;
    bool operator==(const ReplayRowColumns&) const = default;
};
ReplayRowColumns ReplayRow(const ListedReplay& listed, const std::optional<ReplaySummary>& summary);

class ReplayListScene : public Scenes {
public:
    // Lists the folder; the cursor stands on the replay named `chosenFileName` when it is there.
    explicit ReplayListScene(const std::string& chosenFileName = "");
    ~ReplayListScene() override;

    Scenes* update(Scenes* host) override;
    void draw() override;

    size_t Count() const { return listed_.size(); }
    int Cursor() const { return cursor_; }
    int Page() const { return cursor_ / ReplayRowsPerPage; }
    // The line that says why the chosen replay could not be watched; "" when none.
    const std::string& Refusal() const { return refusal_; }
    ReplayRowColumns Row(size_t index) const { return ReplayRow(listed_[index], summaries_->Get(index)); }
    void WaitUntilAllRead() const { summaries_->WaitUntilAllRead(); }
    const VideoExportPanel& ExportPanel() const { return exportPanel_; }

private:
    void MoveCursor(int rows);
    void TurnPage(int pages);
    Scenes* Watch();
    // Makes the chosen replay into a video in the videos folder, the panel over the list meanwhile.
    void Export();
    void DrawRows() const;

    std::vector<ListedReplay> listed_;
    std::unique_ptr<ReplaySummaries> summaries_;
    int cursor_ = 0;
    std::string refusal_;
    int titleFont_ = -1;
    int rowFont_ = -1;
    PressHint hint_;
    VideoExportPanel exportPanel_;
};
