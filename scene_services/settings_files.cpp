/*
 * Keeps settings and best times as small text files in the per-user folder. Lists of numbers share
 * one comma-separated reader and writer; the reader reports how many values it got, and each
 * caller decides what a short list means. Key bindings are read into the shared PadBindings and
 * KeyBindings tables, while the other settings are returned by value. Saving a best time reads,
 * compares and rewrites its file under one lock.
 */
#include "scene_services/settings_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "kit/kit.h"
#include "os/language.h"
#include "os/paths.h"
#include "scene_services/input.h"
#include "scene_services/time_texts.h"

namespace {

constexpr int VolumeCount = 2;  // music, then effects

// A file that cannot be opened gives 0, the same as one that does not start with a number;
// `values` is untouched in both cases.
int ReadCommaSeparatedFile(const char* name, int* values, int count) {
    FILE* file = OpenUserFileForReading(name);
    if (file == nullptr) return 0;
    const int read = ReadCommaSeparated(file, values, count);
    std::fclose(file);
    return read;
}

std::string JoinWithCommas(const int* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += std::to_string(values[i]);
    }
    return text;
}

}  // namespace

// Stops at the first thing that does not fit and returns the count so far; entries from there on
// keep what the caller put in them. "80,x" with a count of 2 gives 1 and sets values[0] alone. A
// comma must follow its number directly, but blanks before a number are skipped. The file stays
// open.
int ReadCommaSeparated(FILE* file, int* values, int count) {
    int read = 0;
    while (read < count) {
        if (read > 0 && std::fgetc(file) != ',') break;
        int value = 0;
        if (std::fscanf(file, "%d", &value) != 1) break;
        values[read] = value;
        ++read;
    }
    return read;
}

// With no file to open, the bindings stay as they are. The fallbacks, first the shipped file and
// then the built-in defaults, serve a file that opens but does not begin with a number.
void ReadKeyConfig() {
    FILE* file = OpenUserFileForReading(KeyConfigName);
    if (file == nullptr) return;
    const int read = ReadCommaSeparated(file, PadBindings, PadBindingCount);
    std::fclose(file);
    // One number is enough for the file to count; bindings it does not reach keep their present
    // values.
    if (read > 0) return;
    if (FILE* shipped = OpenGameFile(std::string("data/") + KeyConfigName, "r")) {
        const int shippedRead = ReadCommaSeparated(shipped, PadBindings, PadBindingCount);
        std::fclose(shipped);
        if (shippedRead > 0) return;
    }
    std::copy(std::begin(DefaultPadBindings), std::end(DefaultPadBindings), PadBindings);
}

bool WriteKeyConfig() { return WriteUserFile(KeyConfigName, JoinWithCommas(PadBindings, PadBindingCount)); }

// A shorter file (eight keys, none for pause) leaves the actions it does not give their default keys.
void ReadKeyboardConfig() {
    // Read into a copy and taken over whole, so a table that KeyBindingsUsable refuses leaves the
    // current bindings unchanged.
    KeyBindingTable read = DefaultKeyBindings;
    if (ReadCommaSeparatedFile(KeyboardConfigName, read.data(), KeyBindingCount) == 0) return;
    if (KeyBindingsUsable(read)) KeyBindings = read;
}

bool WriteKeyboardConfig() {
    return WriteUserFile(KeyboardConfigName, JoinWithCommas(KeyBindings.data(), KeyBindingCount));
}

SoundVolumes ReadSoundVolumes() {
    // The defaults are set first, so the count read need not be checked: a file holding just "40"
    // gives music 40 and effects the default. Values are not limited to a range here; KitVolume
    // does that.
    int values[VolumeCount] = {DefaultVolumePercent, DefaultVolumePercent};
    ReadCommaSeparatedFile(SoundVolumeName, values, VolumeCount);
    return SoundVolumes{values[0], values[1]};
}

bool WriteSoundVolumes(const SoundVolumes& volumes) {
    const int values[VolumeCount] = {volumes.musicPercent, volumes.effectPercent};
    return WriteUserFile(SoundVolumeName, JoinWithCommas(values, VolumeCount));
}

namespace {

// Best times, one a stage, as the bests files keep them: a file that does not give them all in the pattern is
// damaged and reads as no bests at all; a number that is not a time (below 1) reads as none for its stage.
template <size_t Count>
std::array<int, Count> ReadBests(FILE* file) {
    std::array<int, Count> bests{};
    if (ReadCommaSeparated(file, bests.data(), Count) != Count) return {};
    for (int& best : bests) {
        if (best < 1) best = NoPracticeTime;
    }
    return bests;
}

template <size_t Count>
std::array<int, Count> ReadBestsFile(const char* name) {
    FILE* file = OpenUserFileForReading(name);
    if (file == nullptr) return {};
    const std::array<int, Count> bests = ReadBests<Count>(file);
    std::fclose(file);
    return bests;
}

// Keeps `frames` as the best of `stage` when it is a time and beats the one `bests` holds; true when it did.
template <size_t Count>
bool KeepBetterTime(std::array<int, Count>& bests, int stage, int frames) {
    // The range is checked before indexing, so a stage the table has no entry for is refused
    // instead of written outside it.
    if (stage < 0 || stage >= static_cast<int>(Count) || frames < 1) return false;
    int& best = bests[static_cast<size_t>(stage)];
    // An equal time is no improvement: a stored 3600 stays for 3600 and gives way to 3599. A stage
    // without a time takes any valid one.
    if (best != NoPracticeTime && best <= frames) return false;
    best = frames;
    return true;
}

}  // namespace

PracticeBests ReadPracticeBests(FILE* file) { return ReadBests<StageCount>(file); }

PracticeBests ReadPracticeBestsFile() { return ReadBestsFile<StageCount>(PracticeTimesName); }

PracticeBests SavePracticeTime(int stage, int frames) {
    // Held from before the read until after the write, so that a time saved by another running
    // game in between is not overwritten with older values.
    const UserFolderLock lock;
    PracticeBests bests = ReadPracticeBestsFile();
    if (KeepBetterTime(bests, stage, frames)) {
        WriteUserFile(PracticeTimesName, JoinWithCommas(bests.data(), StageCount));
    }
    return bests;
}

StageBests ReadStageBestsFile() { return ReadBestsFile<RecordedStageCount>(StageBestsName); }

StageBests SaveWholeGameStageTimes(const StageBests& stageFrames) {
    const UserFolderLock lock;
    StageBests bests = ReadStageBestsFile();
    bool improved = false;
    for (int stage = 0; stage < RecordedStageCount; ++stage) {
        // KeepBetterTime stands left of the || so that it runs for each stage; on the right, the
        // first improvement would keep the later stages from being compared.
        improved = KeepBetterTime(bests, stage, stageFrames[static_cast<size_t>(stage)]) || improved;
    }
    if (improved) WriteUserFile(StageBestsName, JoinWithCommas(bests.data(), RecordedStageCount));
    return bests;
}

int SumOfBestStages(const StageBests& bests) {
    int sum = 0;
    for (const int best : bests) {
        // One missing stage makes the whole sum EmptyRankingTime, since a partial sum would look
        // like a very fast game. ReadBests marks missing times with NoPracticeTime, so this test
        // relies on NoStageBest having the same value.
        if (best == NoStageBest) return EmptyRankingTime;
        sum += best;
    }
    return sum;
}

// Tries the option, then the settings file, then the desktop's language; a word KnownLanguage does
// not recognize falls through to the next source.
const char* ChooseLanguage(const std::string& option) {
    if (const char* chosen = KnownLanguage(option)) return chosen;
    if (FILE* file = OpenUserFileForReading(LanguageSettingName)) {
        char word[8] = {};
        const bool read = std::fscanf(file, "%7s", word) == 1;
        std::fclose(file);
        if (const char* chosen = read ? KnownLanguage(word) : nullptr) return chosen;
    }
    return DesktopLanguage();
}

bool WriteLanguageSetting(const char* language) {
    return WriteUserFile(LanguageSettingName, std::string(language) + "\n");
}

bool IsRankingServerAddress(const std::string& address) {
    const size_t scheme = address.starts_with("https://") ? 8 : address.starts_with("http://") ? 7 : 0;
    if (scheme == 0 || address.size() <= scheme || address.size() > MostRankingServerLength) return false;
    // Blanks must be refused because the settings file is read word by word: an address with a
    // space would come back cut.
    return std::all_of(address.begin(), address.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

RankingSettings ReadRankingSettings() {
    RankingSettings settings;
    FILE* file = OpenUserFileForReading(RankingSettingsName);
    if (file == nullptr) return settings;
    char state[8] = {};
    // One character more than an address may have, so that a longer one is seen and refused, never cut.
    char address[MostRankingServerLength + 2] = {};
    // The pattern's width is a literal that cannot follow the constant. Changing the maximum
    // length stops the build here until the width is changed with it.
    static_assert(MostRankingServerLength + 1 == 201, "the width in the pattern");
    const int read = std::fscanf(file, "%7s %201s", state, address);
    std::fclose(file);
    // The two words are judged separately, so a missing or refused address still leaves the on/off
    // choice in force, with the default server.
    settings.on = read >= 1 && std::string(state) == "on";
    if (read == 2 && IsRankingServerAddress(address)) settings.server = address;
    return settings;
}

bool WriteRankingSettings(const RankingSettings& settings) {
    return WriteUserFile(RankingSettingsName, std::string(settings.on ? "on" : "off") + "\n" + settings.server + "\n");
}

void KeepRankingServerOption(const std::string& address) {
    if (address.empty()) return;
    // Reads the stored settings first so that the on/off choice survives the rewrite.
    RankingSettings settings = ReadRankingSettings();
    if (settings.server == address) return;
    settings.server = address;
    WriteRankingSettings(settings);
}

int KitVolume(int percent) {
    // In 64 bits: an edited file may hold any int, and percent * 255 need not fit one.
    const int64_t volume = static_cast<int64_t>(percent) * SndFullVolume / MaxVolumePercent;
    return static_cast<int>(std::clamp<int64_t>(volume, 0, SndFullVolume));
}
