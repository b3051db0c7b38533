// The game's own content, checked as the game uses it: copies of img/, sound/ and data/ in a temporary
// working folder, decoded and read by the headless kit and by the game's own readers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "menus/key_con_scene.h"
#include "scene_services/input.h"
#include "scene_services/settings_files.h"
#include "tests/support/mix_peak.h"
#include "tests/support/temp_folder.h"
#include "units/player.h"
#include "units/unit.h"

namespace {

namespace fs = std::filesystem;

// The largest value a signed 16-bit sample can hold; a mix that reaches it is counted as clipped.
constexpr int SampleFullScale = 32767;
constexpr int EnemyPictureSize = 50;

// Gives each test a fresh copy of the content and a started kit. The folders are copied before
// KitInit and stay in place until after KitEnd, because folder_ is a member and is destroyed only
// once TearDown has returned.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"img", "sound", "data"}) {
            // A folder missing from the source tree is skipped here, so its absence shows up in
            // the tests that load from it, under the name of the file they wanted.
            if (fs::exists(fs::path(FLOEWARD_SOURCE_DIR) / folder)) folder_.CopyFromSource(folder);
        }
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a kit
        // that did not start. TearDown still runs.
        ASSERT_EQ(KitInit(), 0);
    }
    void TearDown() override { KitEnd(); }

    TempFolder folder_;
};

// Lines that hold anything: one record each in the game's data files.
int CountRecords(const std::string& path) {
    // A file that cannot be opened gives 0 records, the same as an empty one, because the first
    // getline fails at once.
    std::ifstream in(path);
    std::string line;
    int records = 0;
    while (std::getline(in, line)) {
        // Carriage return is in the list so that an empty line in a file with Windows line ends,
        // which arrives as a lone "\r", is not counted.
        if (line.find_first_not_of(" \t\r") != std::string::npos) ++records;
    }
    return records;
}

// How the two sizes in a PictureCase are read: Exact needs both equal, AtMost takes them as upper
// limits, and Any ignores them, which is why the row for img/atack.png can hold 0 and 0.
enum class Fit { Exact, AtMost, Any };

struct PictureCase {
    const char* path;
    int width;
    int height;
    Fit fit;
};

// Every picture some scene loads, at the size it is drawn at. Enemy pictures come from data/pictures.txt and
// are checked with the action scene.
const PictureCase Pictures[] = {
    {"img/penguin1.png", 50, 50, Fit::Exact},   {"img/penguin2.png", 50, 50, Fit::Exact},
    {"img/penguin3.png", 50, 50, Fit::Exact},   {"img/penguin4.png", 50, 50, Fit::Exact},
    {"img/penguin5.png", 50, 50, Fit::Exact},   {"img/penguin6.png", 50, 50, Fit::Exact},
    {"img/penguin7.png", 50, 50, Fit::Exact},   {"img/penguin8.png", 50, 50, Fit::Exact},
    {"img/penguin9.png", 50, 50, Fit::Exact},   {"img/penguin10.png", 50, 50, Fit::Exact},
    {"img/penguin11.png", 50, 50, Fit::Exact},  {"img/penguin12.png", 50, 50, Fit::Exact},
    {"img/back.png", 384, 640, Fit::Exact},     {"img/atack.png", 0, 0, Fit::Any},
    {"img/attackEffect.png", 50, 50, Fit::Exact},
    {"img/Boss_queenFish1.png", 160, 96, Fit::Exact},
    {"img/Boss_queenFish2.png", 160, 96, Fit::Exact},
    {"img/Boss_queenFish3.png", 160, 96, Fit::Exact},
    {"img/Boss_killerWhale_1.png", 160, 96, Fit::Exact},
    {"img/Boss_killerWhale_2.png", 160, 96, Fit::Exact},
    {"img/Boss_killerWhale_3.png", 160, 96, Fit::Exact},
    {"img/Boss_whale2.png", 160, 96, Fit::Exact},
    {"img/Boss_whale3.png", 160, 96, Fit::Exact},
    {"img/Boss_whale4.png", 160, 96, Fit::Exact},
    {"img/rock.png", 50, 50, Fit::Exact},
    {"img/button01.png", 300, 90, Fit::AtMost}, {"img/button02.png", 300, 90, Fit::AtMost},
    {"img/button03.png", 300, 90, Fit::AtMost}, {"img/button11.png", 300, 90, Fit::AtMost},
    {"img/button12.png", 300, 90, Fit::AtMost}, {"img/button21.png", 300, 90, Fit::AtMost},
    {"img/button22.png", 300, 90, Fit::AtMost}, {"img/button31.png", 300, 90, Fit::AtMost},
    {"img/button32.png", 300, 90, Fit::AtMost}, {"img/buttonwaku.png", 300, 90, Fit::AtMost},
    {"img/black.png", 800, 600, Fit::Exact},
    {"img/layout.png", 1000, 800, Fit::Exact},
    // The caption stands at x 566 on the backdrop, which ends at x 900.
    {"img/moji1.png", 330, 600, Fit::AtMost},
    {"img/moji2.png", 240, 46, Fit::Exact},
    {"img/title.png", 1000, 800, Fit::Exact},
    {"img/gameover.png", 1000, 800, Fit::Exact},
    {"img/result.png", 1000, 800, Fit::Exact},
    {"img/result2.png", 1000, 800, Fit::Exact},
};

TEST_F(ContentTest, EveryPictureDecodesAtTheSizeItIsDrawnAt) {
    for (const PictureCase& c : Pictures) {
        SCOPED_TRACE(c.path);
        const int image = GfxLoadImage(c.path, 0);
        // A picture that does not load ends the whole test, since its size would mean nothing.
        // Wrong sizes are only recorded, so one run lists them together up to that point.
        ASSERT_GE(image, 1) << "missing or undecodable";
        int width = 0, height = 0;
        ASSERT_EQ(GfxGetImageSize(image, &width, &height), 0);
        // Checked outside the branches below so that pictures with Fit::Any also have to hold at
        // least one pixel.
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        if (c.fit == Fit::Exact) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        } else if (c.fit == Fit::AtMost) {
            EXPECT_LE(width, c.width);
            EXPECT_LE(height, c.height);
        }
    }
}

// The picture table only limits the buttons and their frame to 300 x 90, so they could pass there
// with different sizes. Here the frame is measured first and each button must equal it in both
// directions.
TEST_F(ContentTest, EvolutionButtonsMatchTheirHighlightFrame) {
    int frameWidth = 0, frameHeight = 0;
    ASSERT_EQ(GfxGetImageSize(GfxLoadImage("img/buttonwaku.png", 0), &frameWidth, &frameHeight), 0);
    for (const char* path : {"img/button01.png", "img/button02.png", "img/button03.png", "img/button11.png",
                             "img/button12.png", "img/button21.png", "img/button22.png", "img/button31.png",
                             "img/button32.png"}) {
        SCOPED_TRACE(path);
        int width = 0, height = 0;
        ASSERT_EQ(GfxGetImageSize(GfxLoadImage(path, 0), &width, &height), 0);
        EXPECT_EQ(width, frameWidth);
        EXPECT_EQ(height, frameHeight);
    }
}

// Mean difference per colour channel between two rows of the back buffer.
double RowDifference(int rowA, int rowB, int width) {
    double sum = 0;
    for (int x = 0; x < width; ++x) {
        const int a = GfxGetPixel(x, rowA);
        const int b = GfxGetPixel(x, rowB);
        // The shifts 0, 8 and 16 pick out the three 8-bit channels of a pixel. Absolute values are
        // summed so that a brighter and a darker pixel do not cancel out.
        for (int shift : {0, 8, 16}) sum += std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF));
    }
    // Divided by three channels per pixel, the result lies between 0 and 255. Rows that differ by
    // 6 in one channel of every pixel and match in the other two give 2.
    return sum / (3.0 * width);
}

TEST_F(ContentTest, IceBackgroundWrapsWithoutASeam) {
    const int back = GfxLoadImage("img/back.png", 0);
    int width = 0, height = 0;
    ASSERT_EQ(GfxGetImageSize(back, &width, &height), 0);
    // The rows are read back from the back buffer, so a picture taller than the screen could not
    // be measured down to its last row.
    ASSERT_LE(height, KitScreenHeight);
    GfxDrawImage(0, 0, back, 0);

    // The scrolling field shows the bottom row right above the top row: that pair may differ no more than
    // neighbouring rows inside the picture do.
    double inside = 0;
    // Starts at row 1 because each step looks at the row above. A picture of 640 rows has 639 such
    // pairs, hence the division by height - 1 afterwards.
    for (int row = 1; row < height; ++row) inside += RowDifference(row - 1, row, width);
    inside /= height - 1;
    const double seam = RowDifference(height - 1, 0, width);
    // The limit follows the picture's own roughness: with a typical difference of 3 the seam may
    // reach 10. The added 4 leaves some room for a very smooth picture, where twice the typical
    // difference would be close to 0.
    EXPECT_LE(seam, 2.0 * inside + 4.0) << "typical difference between neighbouring rows: " << inside;
}

// The length must be greater than minSeconds and may equal maxSeconds. For the two music loops the
// minimum is the loop start itself, so 19.125 here belongs with 19125 milliseconds in Loops, and
// the two have to be changed together.
struct SoundCase {
    const char* path;
    double minSeconds;
    double maxSeconds;
};

// Every sound some scene loads; the two music loops are checked at their seams below as well.
const SoundCase Sounds[] = {
    {"sound/penguinloop.ogg", 19.125, 600},
    {"sound/stageloop.ogg", 30.4, 600},
    {"sound/clear.mp3", 2.0, 4.0},
    {"sound/defeat.mp3", 0.2, 5.0},
    {"sound/gaugemax.ogg", 0.1, 3.0},
    // A hit may sound every 16 frames; three plays overlap at most.
    {"sound/ban.mp3", 0.05, 0.8},
    {"sound/miss.mp3", 0.3, 6.0},
    {"sound/dramrole.wav", 5.0, 7.0},
};

// Plays the sound once from its start and returns the loudest sample of the mix.
int PeakOfOnePlay(int sound, int frames) {
    SndPlay(sound, SndPlayOnce, 1);
    const int peak = fixtures::PullPeak(frames);
    // Stops the sound before the next one is measured, so that nothing left of it is added to the
    // next mix.
    SndStop(sound);
    return peak;
}

TEST_F(ContentTest, EverySoundDecodesWithAFittingLengthAndNoClipping) {
    for (const SoundCase& c : Sounds) {
        SCOPED_TRACE(c.path);
        const int sound = SndLoad(c.path, 3, -1);
        ASSERT_GE(sound, 1) << "missing or undecodable";
        const int frames = SndGetLength(sound);
        // The length is counted in frames at the mixer's rate, where a frame is one sample for
        // each channel. At 48000 frames a second, 240000 frames are 5 seconds.
        const double seconds = static_cast<double>(frames) / SndMixRate;
        EXPECT_GT(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        const int peak = PeakOfOnePlay(sound, frames);
        // Both ends of the range are failures: a peak of 0 means the file decoded to silence, and
        // a peak of 32767 means the mix touched full scale.
        EXPECT_GT(peak, 0) << "silent";
        EXPECT_LT(peak, SampleFullScale) << "clips";
        SndFree(sound, 0);
    }
}

// A music file and the point, in milliseconds from its beginning, to which playback jumps back
// when it reaches the end.
struct LoopCase {
    const char* path;
    int loopStartMillis;
};

const LoopCase Loops[] = {
    {"sound/penguinloop.ogg", 19125},
    {"sound/stageloop.ogg", 30400},
};

// Correlation of two equally long runs of one channel of interleaved stereo samples.
double Correlation(const std::vector<int16_t>& samples, int firstA, int firstB, int frames, int channel) {
    // Works in two passes: the first finds the mean of each run, the second compares the
    // deviations from those means. The result runs from -1 to 1 and does not depend on loudness or
    // a constant offset, so a run and the same run at half volume score 1.
    double sumA = 0, sumB = 0;
    for (int i = 0; i < frames; ++i) {
        // Left and right samples alternate, so frame f of a channel sits at f * 2 + channel; frame
        // 10 of the right channel is element 21.
        sumA += samples[static_cast<size_t>(firstA + i) * 2 + channel];
        sumB += samples[static_cast<size_t>(firstB + i) * 2 + channel];
    }
    const double meanA = sumA / frames, meanB = sumB / frames;
    double product = 0, squareA = 0, squareB = 0;
    for (int i = 0; i < frames; ++i) {
        const double a = samples[static_cast<size_t>(firstA + i) * 2 + channel] - meanA;
        const double b = samples[static_cast<size_t>(firstB + i) * 2 + channel] - meanB;
        product += a * b;
        squareA += a * a;
        squareB += b * b;
    }
    // A run that holds one constant value, silence included, has no deviation and would divide by
    // zero. It scores 0 instead, which is below the 0.9 the music test asks for.
    return squareA > 0 && squareB > 0 ? product / std::sqrt(squareA * squareB) : 0;
}

// Records the first pass and the beginning of the second as one buffer, then checks two things per
// channel: that the jump between the last frame and the loop start is no larger than the music's
// usual steps, and that the end of the file sounds like what comes before the loop start.
TEST_F(ContentTest, MusicLoopsWithoutAJumpAtItsSeam) {
    constexpr int Window = 4800;  // a tenth of a second on each side of the seam
    constexpr int Near = 256;     // frames on each side whose largest step a sharp note may reach
    // The end of the music must lead into the loop start as the first pass did: the last tenth of a second
    // sounds like the tenth before the loop start. A loop start one frame off already scores about 0.8.
    constexpr double MinContinuation = 0.9;
    for (const LoopCase& c : Loops) {
        SCOPED_TRACE(c.path);
        const int music = SndLoad(c.path, 3, -1);
        ASSERT_GE(music, 1) << "missing or undecodable";
        const int length = SndGetLength(music);
        // With 48000 frames a second, 19125 ms gives frame 918000. The product is formed in 64
        // bits because in 32 bits a loop start later than about 44.7 seconds would overflow before
        // the division by 1000.
        const int loopStart = static_cast<int>(static_cast<int64_t>(c.loopStartMillis) * SndMixRate / 1000);
        // Keeps the last window of the file wholly behind the loop start, so the two windows
        // compared below do not overlap. It also means the window recorded after the seam does not
        // run into the end a second time.
        ASSERT_GT(length, loopStart + Window);
        // The window before the loop start is read from loopStart - Window, which must not be
        // negative.
        ASSERT_GT(loopStart, Window);

        // The whole first pass and a window beyond the end: frame `length` is the loop start again.
        SndSetLoopStart(c.loopStartMillis, music);
        SndPlay(music, SndPlayLoop, 1);
        // Two samples for each frame, one per channel.
        std::vector<int16_t> samples(static_cast<size_t>(length + Window) * 2);
        SndPullSamples(samples.data(), length + Window);
        SndStop(music);
        SndFree(music, 0);

        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel == 0 ? "left" : "right");
            // The size of the jump from the frame before to this one. The samples are widened to
            // int before subtracting, so even a jump from -32768 to 32767 gives 65535 without
            // wrapping.
            auto step = [&](int frame) {
                return std::abs(samples[static_cast<size_t>(frame) * 2 + channel] -
                                samples[static_cast<size_t>(frame - 1) * 2 + channel]);
            };
            double meanStep = 0;
            int nearMax = 0;
            // Runs from length - 4799 to length + 4799. The first step looks back one frame, to
            // length - Window, and the last one reads the final frame of the buffer.
            for (int frame = length - Window + 1; frame < length + Window; ++frame) {
                // The seam is what is being judged, so it is left out of both the mean and the
                // nearby maximum; otherwise a bad jump would raise its own limit.
                if (frame == length) continue;
                meanStep += step(frame);
                if (std::abs(frame - length) <= Near) nearMax = std::max(nearMax, step(frame));
            }
            // The loop visits 2 * Window - 1 frames and skips one, so 9598 steps were added up.
            meanStep /= 2 * Window - 2;
            // Takes the more generous of two limits, so that a seam inside a sharp note is not
            // blamed for the note. With a mean step of 100 and a nearby maximum of 600 the limits
            // are 400 and 750, which allows 814. The 64 keeps quiet passages from failing over
            // tiny steps.
            const double allowed = std::max(4.0 * meanStep, 1.25 * nearMax) + 64;
            EXPECT_LE(step(length), allowed) << "mean step " << meanStep << ", largest step nearby " << nearMax;

            // Compares the last 4800 frames of the file with the 4800 frames that lead up to the
            // loop start, both taken from the first pass.
            EXPECT_GE(Correlation(samples, length - Window, loopStart - Window, Window, channel), MinContinuation);
        }
    }
}

TEST_F(ContentTest, ActionSceneFindsEveryAssetAndEnemyPicture) {
    // The constructor alone has to load everything: the handles are read below without a single
    // update in between.
    const auto scene = std::make_unique<GameActScene>(1);
    struct Handle {
        std::string name;
        int handle;
    };
    // Gathers the handles under readable names first and checks them in one loop, so that a run
    // reports every asset that failed instead of stopping at the first.
    std::vector<Handle> handles;
    for (int k = 0; k < PenguinPictureCount; ++k)
        handles.push_back({"penguin" + std::to_string(k + 1), scene->penguinImages[k]});
    for (int k = 0; k < BossPictureCount; ++k) {
        handles.push_back({"queen fish " + std::to_string(k), scene->queenFishImages[k]});
        handles.push_back({"killer whale " + std::to_string(k), scene->killerWhaleImages[k]});
        handles.push_back({"whale " + std::to_string(k), scene->whaleImages[k]});
    }
    for (int k = 0; k < FormZeroOptionCount; ++k)
        handles.push_back({"option " + std::to_string(k), scene->formZeroOptionImages[k]});
    for (int form = 0; form < FirstLevelFormCount; ++form)
        for (int option = 0; option < EvolvedOptionCount; ++option)
            handles.push_back({"option " + std::to_string(form + 1) + std::to_string(option + 1),
                               scene->evolvedOptionImages[form][option]});
    handles.insert(handles.end(),
                   {{"back", scene->backImage}, {"attack", scene->attackImage},
                    {"attack effect", scene->attackEffectImage}, {"rock", scene->rockImage},
                    {"option frame", scene->optionFrameImage}, {"clear backdrop", scene->clearBackdropImage},
                    {"layout", scene->layoutImage}, {"clear caption", scene->clearCaptionImage},
                    {"digits", scene->digitsImage}, {"clear jingle", scene->clearSound},
                    {"defeat", scene->defeatSound}, {"gauge full", scene->gaugeFullSound},
                    {"hit", scene->hitSound}, {"stage music", scene->stageMusic}});
    for (const Handle& h : handles) EXPECT_GE(h.handle, 1) << h.name;

    // Every line of the picture list gives a pair of 50 x 50 frames.
    int pairs = 0;
    for (int number = 0; number < PicturePairCount; ++number) {
        const PicturePair& pair = scene->pictures[number];
        // A slot counts as unused only when both frames are absent. A pair with one frame loaded
        // is not skipped and goes on to the size checks.
        if (pair.first == NoPicture && pair.second == NoPicture) continue;
        ++pairs;
        for (int image : {pair.first, pair.second}) {
            int width = 0, height = 0;
            EXPECT_EQ(GfxGetImageSize(image, &width, &height), 0) << "picture " << number;
            EXPECT_EQ(width, EnemyPictureSize) << "picture " << number;
            EXPECT_EQ(height, EnemyPictureSize) << "picture " << number;
        }
    }
    // Compares filled slots with non-blank lines of the file: 12 lines that fill 11 slots fail
    // here.
    EXPECT_EQ(pairs, CountRecords("data/pictures.txt")) << "a line of the picture list loads nothing";
}

// A type the game can spawn: it has hit points and moves, and its pictures loaded.
void ExpectUsableType(const GameActScene& scene, int type, const std::string& where) {
    // Guards the array access below: type 0 and numbers past the table are refused. The assertion
    // leaves this helper only, so the calling test goes on with its next type or row.
    ASSERT_TRUE(type >= 1 && type < EnemyTypeCount) << where << ": type " << type;
    const EnemyType& t = scene.enemyTypes[type];
    EXPECT_GT(t.hp, 0) << where << ": type " << type << " is not in data/enemy.txt";
    EXPECT_GT(t.speed, 0) << where << ": type " << type;
    // A movement pattern has to be 1, 2 or 3.
    EXPECT_GE(t.pattern, 1) << where << ": type " << type;
    EXPECT_LE(t.pattern, 3) << where << ": type " << type;
    const PicturePair& pair = scene.pictures[t.picture];
    EXPECT_GE(pair.first, 1) << where << ": type " << type << " has no picture";
    EXPECT_GE(pair.second, 1) << where << ": type " << type << " has no picture";
}

TEST_F(ContentTest, EnemyTypesCoverTheBossFights) {
    const auto scene = std::make_unique<GameActScene>(1);
    // These types are checked by number because they are needed in the boss fights, and the stage
    // test looks only at types that stand in the script rows.
    for (int type : {1, 2, 3, 4, 10}) ExpectUsableType(*scene, type, "boss fight");
}

// What one stage script must contain. A bossKind of 0 accepts any of the three boss rows, while
// another value demands exactly that kind.
struct StageCase {
    int stage;
    int bossKind;
    double minSeconds;  // of waves before the boss row
    double maxSeconds;
    int minEnemies;     // before the boss row: kills that can fill the gauge
};

const StageCase Stages[] = {
    {0, 0, 10, 60, 20},
    {1, 1, 60, 100, 60},
    {2, 2, 60, 100, 60},
    {3, 3, 60, 100, 60},
};

TEST_F(ContentTest, StageScriptsReadWholeAndEndInOneBossFight) {
    const auto scene = std::make_unique<GameActScene>(1);
    for (const StageCase& c : Stages) {
        const std::string where = StageScriptPaths[c.stage];
        SCOPED_TRACE(where);
        // The same scene serves all four stages, so each start has to replace the script left by
        // the stage before.
        scene->StartStage(c.stage);
        // The script is an array of fixed size closed by a row whose time is ScriptEndTime. The
        // capacity is tested before the row is read, so a script without that end is not read past
        // the array, and the assertion below then fails.
        int rows = 0;
        while (rows < ScriptCapacity && scene->script[rows].time != ScriptEndTime) ++rows;
        ASSERT_LT(rows, ScriptCapacity);
        // The reader stops at the first line that does not fit the pattern.
        EXPECT_EQ(rows, CountRecords(where)) << "a line does not read as six numbers";

        // Since previousTime begins at 0, a first row with a negative time is reported as well.
        // Rows with equal times are allowed.
        int bossRows = 0, bossTime = 0, previousTime = 0;
        for (int i = 0; i < rows; ++i) {
            const ScriptRow& row = scene->script[i];
            const std::string at = where + " row " + std::to_string(i + 1);
            EXPECT_GE(row.time, previousTime) << at << ": rows out of order fire early";
            previousTime = row.time;
            // Types -1 to -3 start a boss fight, and the sign is dropped to get the kind: -2 is
            // boss kind 2. The continue spares these rows the side and place checks, which apply
            // to rocks and enemies.
            if (row.type <= -1 && row.type >= -3) {
                ++bossRows;
                bossTime = row.time;
                if (c.bossKind != 0) {
                    EXPECT_EQ(-row.type, c.bossKind) << at;
                }
                continue;
            }
            EXPECT_TRUE(row.side == 1 || row.side == 2) << at << ": side " << row.side;
            if (row.type == ScriptRockType) {
                // A rock must lie wholly inside the field, so its left edge ends one unit short of
                // the right border. Enemies, checked below, may also start just outside at either
                // side.
                EXPECT_TRUE(row.x >= 0 && row.x <= FieldWidth - UnitSize) << at << ": rock x " << row.x;
                continue;
            }
            ExpectUsableType(*scene, row.type, at);
            EXPECT_TRUE(row.x == ScriptRandomPlace || (row.x >= -UnitSize && row.x <= FieldWidth))
                << at << ": x " << row.x;
        }
        // The times and the enemy count below are measured against bossTime, which is meaningful
        // only if exactly one boss row set it.
        ASSERT_EQ(bossRows, 1);
        // Script times count frames, so the limits in seconds are multiplied by the frame rate.
        EXPECT_GE(bossTime, c.minSeconds * FrameRate);
        EXPECT_LE(bossTime, c.maxSeconds * FrameRate);
        // Needs a second pass over the rows, because the boss row's time is known only after the
        // first.
        int enemies = 0;
        for (int i = 0; i < rows; ++i)
            if (scene->script[i].type >= 1 && scene->script[i].time < bossTime) ++enemies;
        EXPECT_GE(enemies, c.minEnemies);
    }
}

TEST_F(ContentTest, EvolutionTableHoldsTenFormsEachStrongerThanTheOneBefore) {
    EXPECT_EQ(CountRecords(EvolutionTablePath), EvolutionRowCount);
    Player player(0);
    player.update();
    // Row 0 belongs to form 0, the one a new player starts with. Its values are fixed here because
    // the comparisons below only look at differences between forms.
    const EvolutionRow start = player.evolutionTable[0];
    EXPECT_EQ(start.attackPower, 10);
    EXPECT_EQ(start.attackWidth, 96);
    EXPECT_EQ(start.attackHeight, 128);
    EXPECT_EQ(start.speed, 4);

    // Each form against the form it evolves from: nothing worse, something better.
    for (int form : {1, 2, 3, 11, 12, 21, 22, 31, 32}) {
        SCOPED_TRACE("form " + std::to_string(form));
        const EvolutionRow& row = player.evolutionTable[FormRow(form)];
        // Dropping the last digit gives the parent form: 31 / 10 is 3 and 2 / 10 is 0. FormRow is
        // needed because form numbers such as 31 are not row numbers in a table of ten.
        const EvolutionRow& from = player.evolutionTable[FormRow(form / 10)];
        EXPECT_GE(row.attackPower, from.attackPower);
        EXPECT_GE(row.attackWidth, from.attackWidth);
        EXPECT_GE(row.attackHeight, from.attackHeight);
        EXPECT_GE(row.speed, from.speed);
        // None of the four values may be lower by this point, so a larger sum means that at least
        // one of them has grown.
        EXPECT_GT(row.attackPower + row.attackWidth + row.attackHeight + row.speed,
                  from.attackPower + from.attackWidth + from.attackHeight + from.speed);
        // The attack picture is stretched over the reach; it must stay inside a field.
        EXPECT_LE(row.attackWidth, FieldWidth);
        EXPECT_LE(row.attackHeight, FieldHeight);
    }
}

TEST_F(ContentTest, SettingsFilesHoldTheDefaults) {
    // Filled with -1 first, so that a slot which ReadKeyConfig leaves alone does not pass on a
    // value from an earlier test.
    std::fill(std::begin(PadBindings), std::end(PadBindings), -1);
    ReadKeyConfig();
    for (int slot = 0; slot < PadBindingCount; ++slot) EXPECT_EQ(PadBindings[slot], DefaultPadBindings[slot]) << slot;
    // PadBindings is shared by the whole process, so the bindings read here are wiped before other
    // tests run.
    std::fill(std::begin(PadBindings), std::end(PadBindings), 0);

    // The range checks below say nothing about where the values came from, so the file itself is
    // required first.
    ASSERT_TRUE(fs::exists(std::string("data/") + SoundVolumeName));
    const SoundVolumes volumes = ReadSoundVolumes();
    EXPECT_TRUE(volumes.musicPercent >= 0 && volumes.musicPercent <= 100) << volumes.musicPercent;
    EXPECT_TRUE(volumes.effectPercent >= 0 && volumes.effectPercent <= 100) << volumes.effectPercent;
}

}  // namespace
