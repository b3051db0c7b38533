/*
 * Runs ParseOptions on made-up command lines and checks what its caller can see: the result, the
 * filled options and the text on both streams. ParseLine makes the call with temporary files in
 * place of stdout and stderr and gathers the outcome in a Parse. The tests of accepted lines
 * compare single option fields, while the test of refused lines compares the whole error text,
 * whose ending comes from Usage, itself a ParseLine call.
 */
#include "app/options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scene_services/game_constants.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// What one parse of a command line gave.
struct Parse {
    int result = 0;
    Options options;
    std::string out;
    std::string err;
};

// Gives all that was written to file and closes it, which also deletes a tmpfile; the handle must
// not be used afterwards.
std::string ReadBack(FILE* file) {
    // Besides going back to the start, this is the repositioning C requires between writing to a
    // stream and reading from it.
    std::rewind(file);
    std::string text;
    // c stays an int until it is known not to be EOF; as a char, a byte 0xFF could be taken for
    // the end.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

// The words are taken by value because the program name is put in front of them, so a test lists
// only what follows it.
Parse ParseLine(std::vector<const char*> words) {
    words.insert(words.begin(), "floeward");
    Parse parse;
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    // A fresh Options is filled for each call, so nothing carries over from one command line to
    // the next.
    parse.result = ParseOptions(static_cast<int>(words.size()), words.data(), parse.options, out, err);
    parse.out = ReadBack(out);
    parse.err = ReadBack(err);
    return parse;
}

// Taken from --help itself, so the tests of bad usage need no copy of the text and keep passing
// when an option is added to it.
std::string Usage() { return ParseLine({"--help"}).out; }

TEST(Options, HelpListsEveryOptionOnStdout) {
    const Parse help = ParseLine({"--help"});
    EXPECT_EQ(help.result, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_THAT(help.out, StartsWith("Usage: floeward [options]\n"));
    for (const char* listed : {"--data-dir DIR", "--version", "--help"}) EXPECT_THAT(help.out, HasSubstr(listed));
}

TEST(Options, VersionIsOneLineOnStdout) {
    const Parse version = ParseLine({"--version"});
    EXPECT_EQ(version.result, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_THAT(version.out, MatchesRegex("floeward [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    // The first of --version and --help wins.
    EXPECT_EQ(ParseLine({"--version", "--help"}).out, version.out);
    // The other order gives the usage alone, so parsing stops at whichever of the two comes first.
    EXPECT_EQ(ParseLine({"--help", "--version"}).out, Usage());
}

// The ranking server asks its game which rules it plays by.
TEST(Options, PlayVersionIsTheNumberAloneOnStdout) {
    const Parse playVersion = ParseLine({"--play-version"});
    EXPECT_EQ(playVersion.result, 0);
    EXPECT_EQ(playVersion.err, "");
    // No program name stands before the number, unlike --version, so a program can read the whole
    // line as the number.
    EXPECT_EQ(playVersion.out, std::to_string(PlayVersion) + "\n");
}

TEST(Options, ValuesAreTakenInBothSpellings) {
    struct Case {
        const char* name;
        std::vector<const char*> words;
        std::string dataDir;
    };
    // A value after "=" runs to the end of the word, so "--data-dir=a=b" splits at the first sign
    // only and gives "a=b". In the two-word spelling the next word is the value whatever it looks
    // like: "--data-dir --help" sets the folder to "--help" and prints no usage.
    const Case cases[] = {
        {"no options runs the game as before", {}, ""},
        {"--data-dir DIR", {"--data-dir", "/opt/game"}, "/opt/game"},
        {"--data-dir=DIR", {"--data-dir=/opt/game"}, "/opt/game"},
        {"an equals sign inside the value", {"--data-dir=a=b"}, "a=b"},
        {"a value that looks like an option", {"--data-dir", "--help"}, "--help"},
        {"the last one counts", {"--data-dir", "one", "--data-dir=two"}, "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parse parse = ParseLine(c.words);
        EXPECT_EQ(parse.result, RunTheGame);
        EXPECT_EQ(parse.options.dataDir, c.dataDir);
        // A line that starts the game prints nothing on either stream.
        EXPECT_EQ(parse.out, "");
        EXPECT_EQ(parse.err, "");
    }
}

TEST(Options, ReplayAndCheckAreTaken) {
    const Parse watch = ParseLine({"--replay", "game.flr"});
    EXPECT_EQ(watch.result, RunTheGame);
    EXPECT_EQ(watch.options.replayFile, "game.flr");
    EXPECT_FALSE(watch.options.check);
    // --check stands before the --replay it depends on and is still accepted, so that need can
    // only be judged once the whole line is read.
    const Parse check = ParseLine({"--check", "--replay=game.flr"});
    EXPECT_EQ(check.result, RunTheGame);
    EXPECT_EQ(check.options.replayFile, "game.flr");
    EXPECT_TRUE(check.options.check);
    const Parse video = ParseLine({"--replay", "game.flr", "--video=game.webm", "--scale", "0.5"});
    EXPECT_EQ(video.result, RunTheGame);
    EXPECT_EQ(video.options.videoFile, "game.webm");
    // 0.5 has an exact binary form, so comparing with EXPECT_EQ needs no tolerance.
    EXPECT_EQ(video.options.scale, 0.5);
    EXPECT_FALSE(video.options.check);
    EXPECT_EQ(ParseLine({"--ranking-server=https://ranking.example"}).options.rankingServer, "https://ranking.example");
}

// What is wrong on one line, for a value a second line with what the option takes, then the usage.
TEST(Options, BadUsageSaysWhatIsWrongAndWhatAValueMayBeThenTheUsageOnStderr) {
    struct Case {
        const char* name;
        std::vector<const char*> words;
        const char* line;
        const char* takes;  // the second line; null for none
    };
    // 2 dashes and 100000 letters make the 100002 bytes the message reports. It shows the first 60
    // of them, the dashes and 58 letters, then "...".
    const std::string pasted = "--" + std::string(100000, 'x');
    // The accented letter takes two bytes in UTF-8, the 60th and 61st, so a cut after 60 bytes
    // would split it. The message must therefore stop at 59 letters, while its count covers the
    // whole value: 59 + 2 + 100000 = 100061.
    const std::string pastedValue = std::string(59, 'y') + "\u00e9" + std::string(100000, 'y');
    const std::string cutOption = "floeward: unknown option '--" + std::string(58, 'x') + "...' (100002 bytes)\n";
    const std::string cutValue =
        "floeward: bad value '" + std::string(59, 'y') + "...' (100061 bytes) for option '--scale'\n";
    const char* scale = "floeward: '--scale' takes a number from 0.25 to 8, with a point as the decimal mark (1.5)\n";
    const char* folder = "floeward: '--data-dir' takes the path of a folder\n";
    const char* replay = "floeward: '--replay' takes the path of a replay file (.flr)\n";
    const char* language = "floeward: '--lang' takes ja (Japanese) or en (English)\n";
    const char* video = "floeward: '--video' takes the path of the video to write, ending in .webm or .mp4\n";
    // The rows also fix which fault is reported when several could be. Words are judged in order,
    // so "--bogus --help" complains and never reaches the help. A bad value comes before a missing
    // companion: "--video=" is refused for its empty value, not for lacking --replay. Rows about
    // options that need or exclude each other have no second line, as no value is at fault there.
    const Case cases[] = {
        {"a pasted option is cut", {pasted.c_str()}, cutOption.c_str(), nullptr},
        {"a pasted value is cut before a character", {"--scale", pastedValue.c_str()}, cutValue.c_str(), scale},
        {"unknown option", {"--no-such-option"}, "floeward: unknown option '--no-such-option'\n", nullptr},
        {"unknown before help", {"--bogus", "--help"}, "floeward: unknown option '--bogus'\n", nullptr},
        {"single dash", {"-h"}, "floeward: unknown option '-h'\n", nullptr},
        {"stray word", {"play"}, "floeward: unknown option 'play'\n", nullptr},
        {"missing value", {"--data-dir"}, "floeward: option '--data-dir' needs a value (DIR)\n", folder},
        {"empty folder", {"--data-dir="}, "floeward: bad value '' for option '--data-dir'\n", folder},
        {"empty replay", {"--replay="}, "floeward: bad value '' for option '--replay'\n", replay},
        {"missing replay", {"--replay"}, "floeward: option '--replay' needs a value (FILE)\n", replay},
        {"another language", {"--lang", "de"}, "floeward: bad value 'de' for option '--lang'\n", language},
        {"a scale too large", {"--scale", "9"}, "floeward: bad value '9' for option '--scale'\n", scale},
        {"a scale too small", {"--scale=0.2"}, "floeward: bad value '0.2' for option '--scale'\n", scale},
        {"a decimal comma", {"--scale", "1,5"}, "floeward: bad value '1,5' for option '--scale'\n", scale},
        {"not a number", {"--scale", "big"}, "floeward: bad value 'big' for option '--scale'\n", scale},
        {"value for a flag", {"--help=yes"}, "floeward: option '--help' takes no value\n", nullptr},
        {"unknown with a value", {"--no-such=2"}, "floeward: unknown option '--no-such=2'\n", nullptr},
        {"check without a replay", {"--check"}, "floeward: option '--check' needs --replay FILE\n", nullptr},
        {"video without a replay", {"--video", "a.webm"}, "floeward: option '--video' needs --replay FILE\n", nullptr},
        {"video and check", {"--replay=a.flr", "--check", "--video=a.webm"},
         "floeward: options '--check' and '--video' exclude each other\n", nullptr},
        {"any play version without a check", {"--replay=a.flr", "--any-play-version"},
         "floeward: option '--any-play-version' needs --check\n", nullptr},
        {"progress without a video", {"--replay=a.flr", "--progress"},
         "floeward: option '--progress' needs --video OUT\n", nullptr},
        {"empty video", {"--video="}, "floeward: bad value '' for option '--video'\n", video},
        {"a ranking server that is not http", {"--ranking-server", "ranking.example"},
         "floeward: bad value 'ranking.example' for option '--ranking-server'\n",
         "floeward: '--ranking-server' takes an address that begins with http:// or https://\n"},
    };
    const std::string usage = Usage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parse parse = ParseLine(c.words);
        // Written as a number because main returns this result as the program's exit status, so
        // the value itself is what callers of the program depend on.
        EXPECT_EQ(parse.result, 2);
        EXPECT_EQ(parse.out, "");
        // The comparison covers the entire stream, so an extra or missing line fails too. For
        // "--data-dir" without a value it expects the "needs a value (DIR)" line, the line on the
        // path of a folder, then the usage. The std::string in the middle is what lets + join the
        // plain C strings.
        EXPECT_EQ(parse.err, c.line + std::string(c.takes != nullptr ? c.takes : "") + usage);
    }
}

}  // namespace
