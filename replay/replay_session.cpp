#include "replay/replay_session.h"

#include <algorithm>
#include <cstdio>

#include "kit/kit.h"
#include "os/paths.h"
#include "scene_services/game_constants.h"
#include "scene_services/time_texts.h"
#include "units/state_digest.h"

std::string ReplayOutcomeText(const ReplayOutcome& outcome, bool practice) {
    static const char* const EndingTexts[] = {"window closed", "left with Escape", "game over", "all stages cleared"};
    // A practice plays one stage: its clear and its last life end it.
    static const char* const PracticeEndingTexts[] = {"practice: window closed", "practice: left with Escape",
                                                      "practice: lost", "practice: stage cleared"};
    char text[160];
    std::snprintf(text, sizeof text, "%s after %u frames (%s), lives %d, form %d",
                  (practice ? PracticeEndingTexts : EndingTexts)[static_cast<int>(outcome.ending)], outcome.frameCount,
                  StageTimeText(static_cast<int>(outcome.frameCount)).c_str(), outcome.lives, outcome.form);
    return text;
}

std::vector<ReplayDataFile> PlayDataDigests() {
    std::vector<ReplayDataFile> files;
    for (const std::string& name : PlayDataFiles()) {
        ReplayDataFile file{name, 0};
        if (FILE* stream = OpenGameFile(name, "rb")) {
            file.digest = FnvOffset;
            char buffer[4096];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
                file.digest = Fnv1a64(buffer, got, file.digest);
            }
            std::fclose(stream);
        }
        files.push_back(file);
    }
    return files;
}

std::string DataFilesDiffer(const Replay& replay) {
    const std::vector<ReplayDataFile> now = PlayDataDigests();
    for (const ReplayDataFile& recorded : replay.dataFiles) {
        const bool same = std::any_of(now.begin(), now.end(), [&recorded](const ReplayDataFile& file) {
            return file.name == recorded.name && file.digest == recorded.digest;
        });
        if (!same) return "recorded on other data files (" + PrintableText(recorded.name) + " differs)";
    }
    return "";
}
