/*
 * Checks the readers and writers of the settings files against literal values and file bytes. Most
 * tests make a TempFolder, put a file under its UserFile path, call the function under test and
 * compare what it returned or left in a table. The bare paths "data" and "user/floeward" are
 * relative, so the TempFolder has to exist before they are used. Pad and keyboard bindings live in
 * global tables that outlast a test, so they are set to known values before a read.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "scene_services/input.h"
#include "scene_services/settings_files.h"
#include "scene_services/time_texts.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Copies the global table into a vector, so that one EXPECT_EQ compares all slots and prints them
// on a mismatch.
std::vector<int> Bindings() { return std::vector<int>(PadBindings, PadBindings + PadBindingCount); }

// Reads PadBindingCount elements without looking at the size, so `values` must hold at least that
// many.
void SetBindings(const std::vector<int>& values) {
    for (int i = 0; i < PadBindingCount; ++i) PadBindings[i] = values[i];
}

// Filler for the table before a read: a slot still 7 afterwards was not written. The exception is
// the row of thirteen numbers, whose seventh number is itself 7.
const std::vector<int> Sevens(PadBindingCount, 7);

// Every case starts from all sevens, so the expected row shows how far the reading got. "8 ,4"
// sets one slot, because the blank stands before the comma, while " 8,\n-4,+1" sets three. The
// shipped file counts when the player's file is missing or gives no number at all: "8,x,1" has
// given an 8, so the shipped "1,2" is not used.
TEST(KeyConfigFile, ReadingFillsSlotsUpToTheFirstMismatch) {
    struct Case {
        const char* name;
        const char* text;     // the player's file; nullptr: none
        const char* shipped;  // data/keycon.txt; nullptr: none
        std::vector<int> expected;
    };
    // The defaults are expected when the player's file exists but neither it nor the shipped one
    // gives a number. With no file of either kind the table keeps what it had, here the sevens.
    const std::vector<int> defaults(std::begin(DefaultPadBindings), std::end(DefaultPadBindings));
    const Case cases[] = {
        {"defaults row", "8,4,1,2,16,32,256,1024,0,0,0,0", nullptr, {8, 4, 1, 2, 16, 32, 256, 1024, 0, 0, 0, 0}},
        {"short file sets only its slots", "8,4,1", nullptr, {8, 4, 1, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"blanks before numbers and signs", " 8,\n-4,+1", nullptr, {8, -4, 1, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"blank before a comma stops", "8 ,4", nullptr, {8, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"letters stop", "8,x,1", "1,2", {8, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"more than twelve numbers", "1,2,3,4,5,6,7,8,9,10,11,12,13", nullptr, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"missing file: the shipped one", nullptr, "1,2", {1, 2, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"empty file: the shipped one", "", "1,2", {1, 2, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"no number: the shipped one", "x,8", "1,2", {1, 2, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"empty file, nothing shipped", "", nullptr, defaults},
        {"empty file, shipped empty", "", "", defaults},
        {"no file at all changes nothing", nullptr, nullptr, Sevens},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // Made in every case, so that a null `shipped` tests a missing file and not a missing
        // folder.
        fs::create_directories("data");
        if (c.text != nullptr) folder.WriteFile(UserFile(KeyConfigName), c.text);
        if (c.shipped != nullptr) folder.WriteFile(std::string("data/") + KeyConfigName, c.shipped);
        // The table is global: without this, slots filled by the case before would be taken for
        // slots set by this one.
        SetBindings(Sevens);
        ReadKeyConfig();
        EXPECT_EQ(Bindings(), c.expected);
    }
}

// The values include a negative number and 65536, so a format that lost the sign or kept 16 bits
// would fail. The file is bare numbers and commas, with no blank and no newline at the end.
TEST(KeyConfigFile, WriteThenReadGivesTheSameValuesInTheFileFormat) {
    TempFolder folder;
    fs::create_directories("data");
    const std::vector<int> written = {8, 4, 1, 2, 16, 32, 256, 1024, 0, -1, 3, 65536};
    SetBindings(written);
    ASSERT_TRUE(WriteKeyConfig());
    EXPECT_EQ(folder.ReadFile(UserFile(KeyConfigName)), "8,4,1,2,16,32,256,1024,0,-1,3,65536");
    // Overwrites what was written, so that the last comparison can hold only if the values came
    // back from the file.
    SetBindings(Sevens);
    ReadKeyConfig();
    EXPECT_EQ(Bindings(), written);
}

// The two percents are judged one by one: "40" gives the music volume and leaves the effects at
// the default. Numbers out of range come back as they stand, -5 and 250; bringing them into range
// is KitVolume's part, tested further down.
TEST(SoundVolumeFile, ReadingUsesFullVolumeForWhatCannotBeRead) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        int music, effect;
    };
    const Case cases[] = {
        {"both", "100,80", 100, 80},
        {"unchecked values", "-5,250", -5, 250},
        {"only music", "40", 40, DefaultVolumePercent},
        {"garbage", "loud", DefaultVolumePercent, DefaultVolumePercent},
        {"missing file", nullptr, DefaultVolumePercent, DefaultVolumePercent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        fs::create_directories("data");
        if (c.text != nullptr) folder.WriteFile(UserFile(SoundVolumeName), c.text);
        const SoundVolumes volumes = ReadSoundVolumes();
        EXPECT_EQ(volumes.musicPercent, c.music);
        EXPECT_EQ(volumes.effectPercent, c.effect);
    }
}

TEST(SoundVolumeFile, WriteReplacesTheFileWithTheTwoPercents) {
    TempFolder folder;
    folder.WriteFile(UserFile(SoundVolumeName), "100,100");
    ASSERT_TRUE(WriteSoundVolumes({30, 0}));
    EXPECT_EQ(folder.ReadFile(UserFile(SoundVolumeName)), "30,0");
    EXPECT_EQ(ReadSoundVolumes().musicPercent, 30);
    // Counts the entries of the user folder. One means that the settings file is alone there, with
    // no temporary left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator("user/floeward"), fs::directory_iterator()), 1);
}

// A write that cannot finish leaves the old bytes and no temporary file.
// Four numbers or nothing: a damaged or missing file reads as no bests, and a number that is no time as none.
TEST(PracticeTimesFile, ADamagedOrMissingFileReadsAsNoBests) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        PracticeBests expected;
    };
    // Here a file with too few numbers is dropped whole, unlike the pad bindings, where a short
    // file sets its first slots. A 0 or a negative number voids its own place and leaves the other
    // three, and a fifth number is ignored.
    const Case cases[] = {
        {"four bests", "2500,3000,0,4100", {2500, 3000, NoPracticeTime, 4100}},
        {"no file", nullptr, {}},
        {"empty", "", {}},
        {"three numbers", "2500,3000,4100", {}},
        {"letters among them", "2500,x,0,4100", {}},
        {"bytes that are no text", "\x01\xFF\x80,\xFE", {}},
        {"a negative time is none", "-5,3000,0,4100", {NoPracticeTime, 3000, NoPracticeTime, 4100}},
        {"more than four: the first four", "1,2,3,4,5", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.text != nullptr) folder.WriteFile(UserFile(PracticeTimesName), c.text);
        EXPECT_EQ(ReadPracticeBestsFile(), c.expected);
    }
}

TEST(SettingsFiles, FailedWriteLeavesTheOldFileAndNoTemporary) {
    struct Case {
        const char* name;
        // A plain function pointer: the lambdas below capture nothing, so the folder reaches them
        // as an argument.
        void (*breakIt)(const TempFolder&);
    };
    const Case cases[] = {
        // Renaming a file over a folder fails after everything was written.
        {"target is a folder",
         [](const TempFolder&) {
             // The file has to go first, since a folder cannot be made where a plain file stands.
             fs::remove(UserFile(SoundVolumeName));
             fs::create_directories(UserFile(SoundVolumeName));
         }},
        // The per-user folder cannot be made: a plain file stands where it would go.
        {"user folder cannot be made",
         [](const TempFolder& folder) {
             // With "user" a plain file, no folder can be made below it, so the write fails before
             // it has a place for its bytes.
             fs::remove_all("user");
             folder.WriteFile("user", "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.WriteFile(UserFile(SoundVolumeName), "100,80");
        c.breakIt(folder);
        const bool hadFile = fs::is_regular_file(UserFile(SoundVolumeName));
        EXPECT_FALSE(WriteSoundVolumes({1, 2}));
        if (hadFile) {
            EXPECT_EQ(folder.ReadFile(UserFile(SoundVolumeName)), "100,80");
        }
        std::error_code noFolder;
        // In the second case this folder does not exist. The overload with an error code then
        // gives the end iterator, so the loop runs zero times instead of throwing.
        for (const auto& entry : fs::directory_iterator(fs::path(UserFile(SoundVolumeName)).parent_path(), noFolder)) {
            // Compares the beginning of the name, so a temporary with more text after ".new" is
            // found too.
            EXPECT_FALSE(entry.path().filename().string().starts_with(std::string(SoundVolumeName) + ".new"))
                << entry.path();
        }
    }
}

// A disk that fills up half way through: the write stops short, the old file must survive whole.
TEST(SettingsFiles, ShortWriteLeavesTheOldFileWhole) {
    TempFolder folder;
    folder.WriteFile(UserFile(KeyConfigName), "8,4,1,2,16,32,256,1024,0,0,0,0");
    // These values make a text of 68 characters, nine numbers of six digits and three of one digit
    // with their commas, far past the limit of 10 set below.
    SetBindings({111111, 222222, 333333, 444444, 555555, 666666, 777777, 888888, 999999, 1, 2, 3});
    // Starts as true, so the check after the block passes only if WriteKeyConfig itself reported
    // the failure.
    bool written = true;
    {
        const FileSizeLimit fillsUp(10);
        // If the limit did not take hold, the write would go through and the test would say
        // nothing about a full disk.
        ASSERT_TRUE(fillsUp.Applied());
        written = WriteKeyConfig();
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(folder.ReadFile(UserFile(KeyConfigName)), "8,4,1,2,16,32,256,1024,0,0,0,0");
    EXPECT_FALSE(fs::exists(UserFile(KeyConfigName) + ".new"));
}

// Percents outside 0..100 come only from an edited file; they give the kit's ends, also where percent * 255
// would not fit an int.
TEST(VolumeRule, PercentToKitVolumeTruncatesWithinTheKitsRange) {
    struct Case {
        int percent, volume;
    };
    // Truncation shows at 50, where 50 * 255 / 100 is 127.5 and gives 127, and at 99, where 252.45
    // gives 252. 8421505 is the first percent whose product with 255 passes the largest int:
    // 2147483775 against 2147483647. The smallest int is written as a subtraction because
    // 2147483648 is not an int literal.
    for (const Case c : {Case{100, 255}, Case{50, 127}, Case{1, 2}, Case{0, 0}, Case{99, 252}, Case{150, 255},
                         Case{8421505, 255}, Case{2147483647, 255}, Case{-1, 0}, Case{-8421505, 0},
                         Case{-2147483647 - 1, 0}}) {
        EXPECT_EQ(KitVolume(c.percent), c.volume) << c.percent << "%";
    }
}

}  // namespace

namespace {

// The file lists nine key codes with pause last. A code that is refused or used twice rejects all
// the others with it. Eight numbers are accepted and pause keeps P, unless one of the eight is 80,
// the code of P: two actions would then share that key.
TEST(KeyboardConfigTest, AFileThatWouldLeaveAnActionWithoutAKeyIsPassedOverWhole) {
    struct Case {
        const char* name;
        const char* text;
        std::array<int, KeyBindingCount> expected;
    };
    const KeyBindingTable defaults = DefaultKeyBindings;
    const Case cases[] = {
        {"nine keys of their own", "87,70,83,65,32,16,81,69,71", {87, 70, 83, 65, 32, 16, 81, 69, 71}},
        {"one of the eight before pause had a key: pause keeps P", "87,70,83,65,32,16,81,69",
         {87, 70, 83, 65, 32, 16, 81, 69, 'P'}},
        {"a shorter file that takes a default key another action needs", "87,70,83,65,32,16,81,80", defaults},
        {"a key twice", "87,70,83,65,32,16,81,87,80", defaults},
        {"a fixed key", "87,70,83,65,13,16,81,69,80", defaults},
        {"D, which the title reads for the practice stage", "87,68,83,65,32,16,81,69,80", defaults},
        {"F12, a window key", "87,70,83,65,123,16,81,69,80", defaults},
        {"the code of a focus loss, which no key makes", "87,70,83,65,7,16,81,69,80", defaults},
        {"out of range", "87,70,83,65,32,16,81,300,80", defaults},
        {"not numbers", "W,D,S,A", defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // Set again for each case, so that a rejected file shows as the defaults and not as the
        // keys of the case before.
        KeyBindings = DefaultKeyBindings;
        folder.WriteFile(UserFile(KeyboardConfigName), c.text);
        ReadKeyboardConfig();
        EXPECT_EQ(KeyBindings, c.expected);
    }
    // The table is global to the test program, so later tests get the defaults back.
    KeyBindings = DefaultKeyBindings;
}

// Off unless the file says on in its first word; an address that cannot be a server's reads as the default.
TEST(RankingSettingsFile, AMissingOrDamagedFileReadsAsOff) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        bool on;
        const char* server;
    };
    // The scheme's seven characters come on top of the longest length, so the address is over it
    // by seven. The string must live as long as `cases`, which keeps a pointer into it.
    const std::string tooLong = "on\nhttp://" + std::string(MostRankingServerLength, 'a');
    // The two lines are judged apart: a refused address leaves "on" standing, and a first word
    // that is not "on" still lets the address through.
    const Case cases[] = {
        {"no file", nullptr, false, DefaultRankingServer},
        {"on with an address", "on\nhttps://ranking.example:8470/\n", true, "https://ranking.example:8470/"},
        {"off keeps its address", "off\nhttp://10.0.0.2:9000\n", false, "http://10.0.0.2:9000"},
        {"on without an address", "on\n", true, DefaultRankingServer},
        {"empty", "", false, DefaultRankingServer},
        {"another word", "yes\nhttp://10.0.0.2\n", false, "http://10.0.0.2"},
        {"binary", "\x01\xff\xfe", false, DefaultRankingServer},
        {"not http", "on\nftp://10.0.0.2\n", true, DefaultRankingServer},
        {"a scheme alone", "on\nhttp://\n", true, DefaultRankingServer},
        {"too long", tooLong.c_str(), true, DefaultRankingServer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.text != nullptr) folder.WriteFile(UserFile(RankingSettingsName), c.text);
        const RankingSettings read = ReadRankingSettings();
        EXPECT_EQ(read.on, c.on);
        EXPECT_EQ(read.server, c.server);
    }
}

// --ranking-server keeps its address for the runs after and leaves the world ranking as it was.
TEST(RankingSettingsFile, WrittenAndTheCommandLinesAddressKept) {
    TempFolder folder;
    ASSERT_TRUE(WriteRankingSettings({true, "http://10.0.0.2:9000"}));
    EXPECT_EQ(folder.ReadFile(UserFile(RankingSettingsName)), "on\nhttp://10.0.0.2:9000\n");
    KeepRankingServerOption("https://ranking.example");
    EXPECT_EQ(ReadRankingSettings(), (RankingSettings{true, "https://ranking.example"}));
    // An empty option counts as none given, so the address kept before stays.
    KeepRankingServerOption("");
    EXPECT_EQ(ReadRankingSettings().server, "https://ranking.example");
    // A folder without a settings file: the option alone creates one, and the ranking in it is
    // off.
    TempFolder fresh;
    KeepRankingServerOption("http://10.0.0.3");
    EXPECT_EQ(ReadRankingSettings(), (RankingSettings{false, "http://10.0.0.3"}));
}

}  // namespace

// A whole game keeps each stage it beat, whatever the others did; a stage without a time keeps its best, and the
// sum of the best stages waits for all three.
TEST(StageBestsFile, AWholeGameKeepsEachStageItBeatsAndTheSumNeedsAllThree) {
    TempFolder folder;
    EXPECT_EQ(ReadStageBestsFile(), StageBests{});
    EXPECT_EQ(SumOfBestStages(ReadStageBestsFile()), EmptyRankingTime);

    // The games share one folder and run in this order, since each row's bests build on the file
    // left by the row before. In the second, 900 beats 1000 while 2500 and 3001 lose to 2000 and
    // 3000. Zero and negative numbers count as no time, so the last game changes stage 1 alone.
    const struct {
        const char* name;
        StageBests game;
        StageBests bests;
    } games[] = {
        {"the first game sets all three", {1000, 2000, 3000}, {1000, 2000, 3000}},
        {"faster in stage 1 only", {900, 2500, 3001}, {900, 2000, 3000}},
        {"a tie beats nothing", {900, 2000, 3000}, {900, 2000, 3000}},
        {"no time for a stage keeps its best", {800, 0, -4}, {800, 2000, 3000}},
    };
    for (const auto& g : games) {
        SCOPED_TRACE(g.name);
        // The returned bests and the file are checked apart: bests merged but not saved would pass
        // here and fail on the next line.
        EXPECT_EQ(SaveWholeGameStageTimes(g.game), g.bests);
        EXPECT_EQ(ReadStageBestsFile(), g.bests);
    }
    EXPECT_EQ(folder.ReadFile(UserFile(StageBestsName)), "800,2000,3000");
    EXPECT_EQ(SumOfBestStages(ReadStageBestsFile()), 5800);

    // A damaged file is no bests: the next game's times stand alone.
    folder.WriteFile(UserFile(StageBestsName), "800,x,3000");
    EXPECT_EQ(ReadStageBestsFile(), StageBests{});
    // The 800 in the damaged file does not count, so the slower 1200 becomes the best of stage 1.
    EXPECT_EQ(SaveWholeGameStageTimes({1200, 0, 3100}), (StageBests{1200, NoStageBest, 3100}));
    EXPECT_EQ(SumOfBestStages(ReadStageBestsFile()), EmptyRankingTime);
}
