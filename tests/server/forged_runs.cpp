/*
 * Makes replays as byte strings for tests to send to a server: altered runs with a name for each,
 * runs that differ in their version text, and games recorded by the scripted player. Altered runs
 * mostly start from a committed replay that is decoded, changed in a field or two and encoded
 * again; what the encoder cannot write is changed in the bytes themselves. ForgedRuns passes one
 * Corpus through the group functions, which append to it. Recorded games come from a child process
 * that writes a file, which is read back after it exits.
 */
#include "tests/server/forged_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <utility>

#include "replay/replay.h"
#include "server/http_routes.h"
#include "units/state_digest.h"

// POSIX leaves the declaration of this variable to the program. Autoplay copies it to hand the
// child this process's environment.
extern char** environ;

namespace {

// The file's last 16 bytes are the end tag, its length and the digest of every byte before the tag.
constexpr size_t EndBytes = 16;

// DecodeReplay returns the reason of a failure, and an empty string on success. Throwing keeps a
// half-read replay from becoming the base of altered runs.
Replay Decoded(const std::string& bytes) {
    Replay replay;
    if (const std::string why = DecodeReplay(bytes, replay); !why.empty()) {
        throw std::runtime_error("a committed replay cannot be read: " + why);
    }
    return replay;
}

// The bytes with their checksum made again after a change the encoder cannot write (another format version).
std::string WithChecksum(std::string bytes) {
    // Needs at least EndBytes bytes, or the subtraction wraps. The tag and its length take the
    // first 8 of the 16, so the digest starts at tag + 8 and fills the rest.
    const size_t tag = bytes.size() - EndBytes;
    const uint64_t digest = Fnv1a64(bytes.data(), tag);
    // Lowest byte first: a digest of 0x1122334455667788 is stored as 88 77 66 55 44 33 22 11.
    for (int at = 0; at < 8; ++at) bytes[tag + 8 + at] = static_cast<char>(digest >> (8 * at));
    return bytes;
}

// The standard fixes the numbers mt19937 gives for a seed, so the same size and seed make the same
// bytes on every run and a failure can be repeated.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// An input event put after its frame's own events.
void Insert(Replay& replay, const ReplayInputEvent& event) {
    // Finds the first event of a later frame, which needs the input sorted by frame. With events
    // at frames 5, 5 and 9, a new one for frame 5 goes in just before the 9, and the order stays
    // sorted.
    const auto place = std::upper_bound(replay.input.begin(), replay.input.end(), event.frame,
                                        [](uint32_t frame, const ReplayInputEvent& other) {
                                            return frame < other.frame;
                                        });
    replay.input.insert(place, event);
}

// A key of the player's own flipped at `frame` and back `frames` later: the key held longer or pressed early.
void FlipKeyFor(Replay& replay, int key, uint32_t frame, uint32_t frames) {
    // An event carries no up or down, it turns the key's state over, so the second flip restores
    // what the first changed. Frame 100 with 6 frames gives events at 100 and 106.
    for (const uint32_t at : {frame, frame + frames}) {
        ReplayInputEvent flip;
        flip.frame = at;
        flip.key = key;
        Insert(replay, flip);
    }
}

// Collects the runs in the order they are made. Changed decodes its source afresh each time, so
// one change never carries over into the next run. Add takes the bytes as they are, which is the
// way in for files that do not decode.
class Corpus {
public:
    template <typename Change>
    void Changed(const std::string& what, const std::string& from, Change change) {
        Replay replay = Decoded(from);
        change(replay);
        Add(what, EncodeReplay(replay));
    }
    template <typename Change>
    void Copied(const std::string& what, const std::string& full, Change change) {
        Changed(what, full, change);
        // The last run is the one Changed has just added, so this relies on Changed appending
        // exactly one.
        runs.back().copiesTheGame = true;
    }
    void Add(const std::string& what, std::string bytes) { runs.push_back({what, std::move(bytes), false}); }

    std::vector<ForgedRun> runs;
};

// Changes the claimed times and leaves the input alone, so the claims no longer agree with what
// the input plays. A time one frame too long is among them, though it gains nothing.
void ClaimedTimes(Corpus& corpus, const std::string& full) {
    for (int stage = 0; stage < RankedStageCount; ++stage) {
        for (const int frames : {-1, -60, 1}) {
            corpus.Changed("stage " + std::to_string(stage + 1) + " claimed " + std::to_string(frames) + " frames",
                           full, [=](Replay& replay) { replay.outcome.cleared.at(stage).frames += frames; });
        }
    }
    corpus.Changed("every stage claimed half a second faster", full, [](Replay& replay) {
        // The game runs at 60 frames a second, so 30 frames are the half second.
        for (ReplayClearedStage& cleared : replay.outcome.cleared) cleared.frames -= 30;
    });
    corpus.Changed("the game claimed a frame shorter", full, [](Replay& replay) { --replay.outcome.frameCount; });
}

void ChangedInput(Corpus& corpus, const std::string& full) {
    const size_t events = Decoded(full).input.size();
    // Places near the start, in the middle and near the end. The last two count back from the end,
    // so the replay must have at least 100 events, or the unsigned subtraction wraps.
    for (const size_t at : {size_t{3}, size_t{20}, events / 2, events - 100, events - 40}) {
        const std::string where = "input event " + std::to_string(at) + " of " + std::to_string(events);
        // Since an event turns its key over, leaving one out reverses that key from there on, not
        // just for one press.
        corpus.Changed(where + " left out", full,
                       [at](Replay& replay) { replay.input.erase(replay.input.begin() + static_cast<long>(at)); });
        corpus.Changed(where + " six frames later", full, [at](Replay& replay) {
            const ReplayInputEvent event = replay.input.at(at);
            // The first added flip falls on the event's own frame and cancels it, and the second
            // does its work six frames later. Together they move the event without touching it.
            FlipKeyFor(replay, event.key, event.frame, 6);
        });
    }
    corpus.Changed("the pad pressed at frame 100", full, [](Replay& replay) {
        ReplayInputEvent pad;
        pad.frame = 100;
        pad.key = ReplayPadEvent;
        pad.pad = 0xF;
        Insert(replay, pad);
    });
    // The key events stay the same, so the same presses now stand for each other's action.
    corpus.Changed("two actions' keys swapped", full,
                   [](Replay& replay) { std::swap(replay.keyBindings[0], replay.keyBindings[1]); });
}

void OtherDataAndVersions(Corpus& corpus, const std::string& full) {
    const size_t files = Decoded(full).dataFiles.size();
    for (size_t file = 0; file < files; ++file) {
        // Flipping the lowest bit always gives a different digest. There is one run for each file
        // the replay lists, so the corpus follows the list.
        corpus.Changed("recorded with another " + Decoded(full).dataFiles[file].name, full,
                       [file](Replay& replay) { replay.dataFiles[file].digest ^= 1; });
    }
    corpus.Changed("recorded with a data file of another name", full,
                   [](Replay& replay) { replay.dataFiles.front().name += "x"; });
    for (const uint16_t version : {uint16_t{0}, uint16_t{ReplayFormatVersion + 1}, uint16_t{0xFFFF}}) {
        std::string bytes = full;
        // Bytes 8 and 9 hold the version, low byte first. The checksum is made again afterwards,
        // so the version is what is wrong with the file and not its digest.
        bytes[8] = static_cast<char>(version & 0xFF);
        bytes[9] = static_cast<char>(version >> 8);
        corpus.Add("format version " + std::to_string(version), WithChecksum(bytes));
    }
}

void BrokenFiles(Corpus& corpus, const std::string& full) {
    constexpr size_t Cuts = 24;
    for (size_t cut = 1; cut <= Cuts; ++cut) {
        // The sizes are 1/25 to 24/25 of the file: 25000 bytes would be cut to 1000, 2000 and so
        // on up to 24000. Multiplying before dividing keeps the steps even, and Cuts + 1 keeps the
        // last cut short of the whole file.
        const size_t size = full.size() * cut / (Cuts + 1);
        corpus.Add("cut to " + std::to_string(size) + " bytes", full.substr(0, size));
    }
    // Cuts at the edges of the format: 9 bytes end between the two bytes of the version, size - 8
    // drops the whole digest, and size - 1 drops its last byte.
    for (const size_t size : {size_t{1}, size_t{9}, full.size() - 8, full.size() - 1}) {
        corpus.Add("cut to " + std::to_string(size) + " bytes", full.substr(0, size));
    }
    // One bit is turned over in the middle, and the digest at the end still belongs to the old
    // bytes.
    corpus.Add("a byte changed without its checksum", [&] {
        std::string bytes = full;
        bytes[bytes.size() / 2] ^= 0x10;
        return bytes;
    }());
    // The smallest size past MostRunBytes. The run after it begins with a real game and is past
    // the size as well, whatever the length of that game.
    corpus.Add("zeros past the size", std::string(MostRunBytes + 1, '\0'));
    corpus.Add("a game with 256 KiB after its end", full + std::string(MostRunBytes, '\0'));
    // Goes through the encoder, so the file is well formed and merely large: a game of 9000 frames
    // gets 180000 events. The pad value runs from 0 to 19 and starts over, so it differs from the
    // one before at each event.
    corpus.Changed("a game with twenty pad changes a frame, past the size", full, [](Replay& replay) {
        std::vector<ReplayInputEvent> input;
        for (uint32_t frame = 1; frame <= replay.outcome.frameCount; ++frame) {
            for (uint32_t pad = 0; pad < 20; ++pad) {
                ReplayInputEvent event;
                event.frame = frame;
                event.key = ReplayPadEvent;
                event.pad = pad;
                input.push_back(event);
            }
        }
        replay.input = std::move(input);
    });
    // Counts up with each run, so the random runs do not share their bytes.
    unsigned seed = 1;
    for (const size_t size : {size_t{16}, size_t{1000}, full.size(), size_t{200000}}) {
        corpus.Add("random bytes, " + std::to_string(size), RandomBytes(size, seed++));
    }
    // The ten bytes reach through the version at 8 and 9, so the head is a real one and the noise
    // begins behind it.
    corpus.Add("random bytes after a replay's first ten", full.substr(0, 10) + RandomBytes(1000, seed++));
}

// Shorter or different plays presented as whole games. Their input stays what it was, except for
// the game cut to its first third, where the input shrinks and the outcome still tells of the full
// game.
void ClaimedWhole(Corpus& corpus, const std::string& full) {
    const std::string practice = CommittedReplay("practice");
    const std::string stage0 = CommittedReplay("stage0");
    const std::string gameOver = CommittedReplay("gameover");
    const std::vector<ReplayClearedStage> wholeGame = Decoded(full).outcome.cleared;
    // Lends the play the full game's stage times, so the claim is a complete list and not an empty
    // one. Holding wholeGame by reference is fine, because Changed calls this at once and keeps
    // nothing of it.
    const auto clearedAll = [&wholeGame](Replay& replay) {
        replay.outcome.ending = ReplayEnding::AllCleared;
        replay.outcome.cleared = wholeGame;
    };
    corpus.Changed("a practice claimed a game", practice, [](Replay& replay) { replay.practice = false; });
    corpus.Changed("a practice claimed a game from stage 1", practice, [](Replay& replay) {
        replay.practice = false;
        replay.stage = 1;
    });
    corpus.Changed("a practice claimed every stage cleared", practice, clearedAll);
    corpus.Changed("a game from stage 0 claimed from stage 1", stage0, [](Replay& replay) { replay.stage = 1; });
    corpus.Changed("a game left with Escape claimed whole", stage0, clearedAll);
    corpus.Changed("a lost game claimed whole", gameOver, clearedAll);
    corpus.Changed("a game started at stage 2 claimed whole", full, [](Replay& replay) { replay.stage = 2; });
    corpus.Changed("the first third of a game claimed whole", full, [](Replay& replay) {
        replay.input.resize(replay.input.size() / 3);
    });
}

// The input is the ranked game's own in all of these. What differs is a result or a checkpoint
// stated beside it, or the random state it starts from.
void OtherOutcomes(Corpus& corpus, const std::string& full) {
    for (const ReplayEnding ending : {ReplayEnding::Closed, ReplayEnding::Escape, ReplayEnding::GameOver}) {
        corpus.Changed("ending " + std::to_string(static_cast<int>(ending)) + " claimed", full,
                       [ending](Replay& replay) { replay.outcome.ending = ending; });
    }
    corpus.Changed("a life more claimed", full, [](Replay& replay) { ++replay.outcome.lives; });
    corpus.Changed("another form claimed", full, [](Replay& replay) { ++replay.outcome.form; });
    corpus.Changed("another end state claimed", full, [](Replay& replay) { replay.outcome.endDigest ^= 1; });
    corpus.Changed("the first checkpoint changed", full, [](Replay& replay) { replay.checkpoints.front() ^= 1; });
    corpus.Changed("the last checkpoint changed", full, [](Replay& replay) { replay.checkpoints.back() ^= 1; });
    // Word 0 is left out because changes to its low bits do not alter the game, as the copies
    // below use. The last word is left out because it holds the generator's place, which has a run
    // of its own.
    for (const int word : {1, 311, RndStateWordCount - 2}) {
        corpus.Changed("random word " + std::to_string(word) + " changed", full,
                       [word](Replay& replay) { replay.random.words[word] += 1; });
    }
    corpus.Changed("the random generator's place changed", full, [](Replay& replay) {
        uint32_t& place = replay.random.words[RndStateWordCount - 1];
        // The remainder keeps the place inside the state words: with a count of 10, place 3
        // becomes 4 and place 8 becomes 0.
        place = (place + 1) % (RndStateWordCount - 1);
    });
}

// A key no screen of the game reads.
constexpr int UnreadKey = VK_F12;

// Changes that leave the play itself as it was. They go in through Copied, which marks them as
// copies and so sets them apart from the false claims above.
void CopiesOfTheGame(Corpus& corpus, const std::string& full) {
    corpus.Copied("the game version changed", full, [](Replay& replay) { replay.gameVersion = "99.0 (mine)"; });
    corpus.Copied("a key pressed after the last stage", full, [](Replay& replay) {
        // In a game of 9000 frames the flips fall on 8997 and 8999, so the key is back as it was
        // before the last frame.
        FlipKeyFor(replay, UnreadKey, replay.outcome.frameCount - 3, 2);
    });
    corpus.Copied("a key down before the start", full,
                  [](Replay& replay) { replay.keysDownAtStart.push_back(UnreadKey); });
    // The data list only states what the file was recorded on: the game checks each file listed against its own
    // and plays on its own.
    corpus.Copied("the data list emptied", full, [](Replay& replay) { replay.dataFiles.clear(); });
    corpus.Copied("the data list reversed", full,
                  [](Replay& replay) { std::reverse(replay.dataFiles.begin(), replay.dataFiles.end()); });
    corpus.Copied("the data list cut to its first file", full, [](Replay& replay) { replay.dataFiles.resize(1); });
    corpus.Copied("a data file listed twice", full,
                  [](Replay& replay) { replay.dataFiles.push_back(replay.dataFiles.front()); });
    // The random generator reads only the first word's top bit.
    corpus.Copied("the random state's first word's low bits changed", full,
                  [](Replay& replay) { replay.random.words[0] ^= 0x7FFFFFFF; });
}

// The scripted player's replay, recorded into a file of `folder` of its own.
std::string Autoplay(const std::string& folder, std::vector<std::string> arguments) {
    static int recorded = 0;
    const std::string path = folder + "/autoplay-" + std::to_string(++recorded) + ".flr";
    // Needs at least one argument, the mode, since the path goes in behind it. {"full", "7"}
    // becomes {"full", path, "7"}, and the next line puts the program in front.
    arguments.insert(arguments.begin() + 1, path);
    arguments.insert(arguments.begin(), FLOEWARD_AUTOPLAY_PROGRAM);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // These two stand before the inherited variables, so a lookup from the front, as glibc's
    // getenv does it, finds them first.
    std::vector<std::string> environment = {"FLOEWARD_DATA_DIR=" + std::string(FLOEWARD_SOURCE_DIR),
                                            "TMPDIR=" + folder};
    for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
    // Filled only once `environment` is complete: a vector that grows moves its strings, and
    // pointers taken earlier would dangle.
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    int status = 0;
    // The wait runs only if the child was started, and only a normal exit with status 0 counts.
    // Waiting also makes sure that the replay file is finished before it is read.
    const bool made = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), envp.data()) == 0 &&
                      waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&files);
    // A failure is an empty string and not an exception, so callers have to check that the game
    // decodes.
    if (!made) return "";
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace

std::string ScriptedGame(const std::string& folder, unsigned seed) {
    return Autoplay(folder, {"full", std::to_string(seed)});
}

std::string ReforgedCopy(const std::string& folder, const std::string& source, unsigned frame) {
    const std::string sourcePath = folder + "/copied.flr";
    // The stream is a temporary that closes at the end of this statement, so the source is on disk
    // before the child opens it. A later call with the same folder overwrites the file.
    std::ofstream(sourcePath, std::ios::binary) << source;
    return Autoplay(folder, {"copy", sourcePath, std::to_string(frame)});
}

namespace {

// A file that cannot be opened reads as an empty string; it comes to light when the bytes are
// decoded.
std::string SourceFile(const std::string& path) {
    std::ifstream file(std::string(FLOEWARD_SOURCE_DIR) + "/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace

std::string CommittedReplay(const std::string& name) { return SourceFile("tests/replays/" + name + ".flr"); }

std::string PlayVersion1Replay(const std::string& name) {
    return SourceFile("tests/fixtures/play_version_1/" + name + ".flr");
}

// Gives `count` runs of the same game with different bytes, told apart by the number after the
// version. The numbers start at 0 on every call, so two calls for the same name share their first
// runs.
std::vector<std::string> RunsLike(const std::string& name, int count) {
    Replay replay;
    if (!DecodeReplay(CommittedReplay(name), replay).empty()) throw std::runtime_error(name + ".flr cannot be read");
    // Kept apart because the loop overwrites the field: appending to the field itself would pile
    // the numbers up as "+0+1+2".
    const std::string version = replay.gameVersion;
    std::vector<std::string> runs;
    for (int i = 0; i < count; ++i) {
        replay.gameVersion = version + "+" + std::to_string(i);
        runs.push_back(EncodeReplay(replay));
    }
    return runs;
}

std::vector<ForgedRun> ForgedRuns() {
    const std::string full = CommittedReplay("full");
    Corpus corpus;
    ClaimedTimes(corpus, full);
    ChangedInput(corpus, full);
    OtherDataAndVersions(corpus, full);
    BrokenFiles(corpus, full);
    ClaimedWhole(corpus, full);
    OtherOutcomes(corpus, full);
    CopiesOfTheGame(corpus, full);
    // The move is spelled out because a member of a local object is copied on return, unlike the
    // whole object.
    return std::move(corpus.runs);
}
