#pragma once
// The settings files, per-user files: the pad bindings in "keycon.txt", the keyboard keys in "keyboard.txt",
// the volumes in "soundvol.txt" and the best practice times in "practice.txt", each one line of comma-separated
// decimal integers without a line end, and the language in "language.txt". A player who never saved reads the
// game's shipped defaults.
//
// Writing replaces a file atomically: the new text goes to a temporary file beside it, is flushed to disk and
// renamed over the old one, so the file on disk always holds either the old text or the new, never a part.

#include <array>
#include <cstdio>
#include <string>

#include "scene_services/game_constants.h"

constexpr const char* KeyConfigName = "keycon.txt";
constexpr const char* KeyboardConfigName = "keyboard.txt";
constexpr const char* SoundVolumeName = "soundvol.txt";
// The player's language, one word ("ja" or "en"), chosen on the sound settings: it stands above the desktop's
// language.
constexpr const char* LanguageSettingName = "language.txt";

// Volumes are percents of full volume, 0..100 as the sound settings set them.
constexpr int MinVolumePercent = 0;
constexpr int MaxVolumePercent = 100;
// What a scene uses for a volume it cannot read from "soundvol.txt": full volume.
constexpr int DefaultVolumePercent = MaxVolumePercent;

// Reads up to `count` comma-separated integers from an open file (left open) in the way the files' fixed
// patterns do: white space before a number is skipped, a sign is allowed, and reading stops at the first
// place the text does not fit. Gives how many were read; the values after that are left untouched.
int ReadCommaSeparated(FILE* file, int* values, int count);

// Reads the twelve bindings into PadBindings in slot order: the player's file, else the shipped one; with
// neither, nothing changes. Reading stops at the first place that does not fit the pattern and the slots from
// there on keep their values. A player's file of which not one binding can be read (empty, or not numbers) is
// passed over for the shipped file, and when that gives none either, for the default bindings: a pad that
// answers nothing, and an OK that would save zeros, help no player.
void ReadKeyConfig();
// Writes PadBindings; true when the new file is in place. On failure the old file stays as it was.
bool WriteKeyConfig();

// Reads the keys of the actions, virtual-key codes in slot order from ActionUp, into KeyBindings.
// A missing file changes nothing; the actions after the codes a shorter file gives take their default keys. A
// file that would leave an action without a key of its own (a code twice, a fixed key, a code out of range) is
// passed over whole and the keys stay as they were.
void ReadKeyboardConfig();
// Writes KeyBindings; true when the new file is in place.
bool WriteKeyboardConfig();

struct SoundVolumes {
    int musicPercent = DefaultVolumePercent;
    int effectPercent = DefaultVolumePercent;
};

// The music and effect percents as they stand in the file, unchecked; DefaultVolumePercent for each number
// the file does not give (missing file, short or malformed text).
SoundVolumes ReadSoundVolumes();
// true when the new file is in place. On failure the old file stays as it was.
bool WriteSoundVolumes(const SoundVolumes& volumes);

// The best practice time of each stage, 0 to 3: the boss fight's frames, as the clear screen shows them.
constexpr const char* PracticeTimesName = "practice.txt";
// A stage never cleared in practice; the file writes it as 0.
constexpr int NoPracticeTime = 0;
// Made empty (PracticeBests{}), it holds no bests.
using PracticeBests = std::array<int, StageCount>;

// Reads the four bests from an open file (left open). A file that does not give four numbers in the pattern
// is damaged and reads as no bests at all; a number that is not a time (below 1) reads as none for its stage.
PracticeBests ReadPracticeBests(FILE* file);
// The player's "practice.txt" through ReadPracticeBests; no bests when there is none.
PracticeBests ReadPracticeBestsFile();
// Keeps `frames` as the best of `stage` when it beats the best the file holds at this moment, read again under
// the per-user folder's lock so that two games on one folder lose neither's best. Gives the bests as they now
// stand (with the new best even when the file cannot be written).
PracticeBests SavePracticeTime(int stage, int frames);

// The best time of each of stages 1 to 3 within whole games (from stage 1 to the results), in "stagebests.txt"
// as the practice's bests are kept: the boss fight's frames, 0 for none. There is no shipped default: a missing
// or damaged file is no bests.
constexpr const char* StageBestsName = "stagebests.txt";
constexpr int NoStageBest = NoPracticeTime;
using StageBests = std::array<int, RecordedStageCount>;
StageBests ReadStageBestsFile();
// Keeps each of a whole game's three stage times that beats the best the file holds at this moment, read again
// under the per-user folder's lock; gives the bests as they now stand (the new ones even when the file cannot
// be written).
StageBests SaveWholeGameStageTimes(const StageBests& stageFrames);
// The three bests added up, what a run of them all would take; EmptyRankingTime while a stage has none.
int SumOfBestStages(const StageBests& bests);

// The language of the game's texts: `option` (--lang) when given, else "language.txt", else the desktop's.
const char* ChooseLanguage(const std::string& option);
// Keeps `language` (Japanese or English) in "language.txt"; true when the new file is in place.
bool WriteLanguageSetting(const char* language);

// The kit's volume for a percent: percent * 255 / 100, truncated (50 gives 127), within the kit's 0..255 (an
// edited file's 150 gives 255, -5 gives 0).
int KitVolume(int percent);

// The world ranking, in "ranking.txt": "on" or "off" on the first line, the server's address on the second.
// Off unless the file says on: a missing or damaged file reads as off, and nothing is sent while off. An
// address that is not http:// or https:// reads as the default one.
constexpr const char* RankingSettingsName = "ranking.txt";
constexpr const char* DefaultRankingServer = "http://127.0.0.1:8470";
// A longer address is not taken.
constexpr size_t MostRankingServerLength = 200;
struct RankingSettings {
    bool on = false;
    std::string server = DefaultRankingServer;
    bool operator==(const RankingSettings&) const = default;
};
// Whether `address` can be the server's: http:// or https:// and a host after it, printable ASCII, not too long.
bool IsRankingServerAddress(const std::string& address);
RankingSettings ReadRankingSettings();
// true when the new file is in place.
bool WriteRankingSettings(const RankingSettings& settings);
// --ranking-server URL: the address for this run and the runs after it, kept in "ranking.txt" at once (the
// world ranking stays off or on as the file says). An empty `address` changes nothing.
void KeepRankingServerOption(const std::string& address);

// Every sound a scene loads may sound this many times at once.
constexpr int SoundPlaysAtOnce = 3;
