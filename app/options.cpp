/*
 * Turns the command line into an Options value by looking each word up in one table, which also
 * supplies the usage text and the wording of value errors. ParseOptions finds the row, fetches a
 * value if the row takes one, and lets the row's setter check and store it. Rows without a setter
 * print something and end the parse. Rules that join several options are checked once the words
 * are read, so the order on the command line does not matter to them.
 */
#include "app/options.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "os/language.h"
#include "scene_services/game_constants.h"
#include "scene_services/settings_files.h"

namespace {

// Puts an option into `options`: `value` is the option's value, or null for an option that takes none. false
// when the value does not fit (the parser then reports it as bad usage and names the option).
using OptionSetter = bool (*)(const char* value, Options& options);

// The parser tells options with a value from those without by valueName alone. valueName and
// allowed must be both set or both null, because a refused value prints allowed.
struct OptionRow {
    const char* name;         // with its leading dashes
    const char* valueName;    // shown in the usage; null for an option without a value
    const char* allowed;      // what a bad value is told the option takes; null for an option without a value
    const char* description;  // one usage line
    OptionSetter apply;       // null for --help, --version and --play-version, which end the parse
};

// The parser recognises these three by pointer, not by text, so their table rows must use these
// constants rather than literals spelled the same.
constexpr const char* Help = "--help";
constexpr const char* Version = "--version";
constexpr const char* PlayVersionOption = "--play-version";

// The usage lists the rows in this order. A repeated option runs its setter again, so the last one
// wins: "--fullscreen --window" starts in a window.
const OptionRow OptionTable[] = {
    {"--data-dir", "DIR", "the path of a folder", "read the game files (img/, sound/, data/) from DIR",
     [](const char* value, Options& options) {
         options.dataDir = value;
         return value[0] != '\0';
     }},
    {"--lang", "ja|en", "ja (Japanese) or en (English)", "show the texts in Japanese or English (default: the desktop's language)",
     [](const char* value, Options& options) {
         const char* language = KnownLanguage(value);
         // Stores what KnownLanguage returned, not the word typed, and leaves the field alone when
         // that is null.
         if (language != nullptr) options.language = language;
         return language != nullptr;
     }},
    {"--replay", "FILE", "the path of a replay file (.flr)", "play the replay FILE in the window, then exit (Escape stops it)",
     [](const char* value, Options& options) {
         options.replayFile = value;
         return value[0] != '\0';
     }},
    {"--check", nullptr, nullptr, "with --replay: check the replay without window or sound; exit 0 if it reproduces",
     [](const char*, Options& options) {
         options.check = true;
         return true;
     }},
    {"--any-play-version", nullptr, nullptr,
     "with --check: play a replay of another play version by this game's rules",
     [](const char*, Options& options) {
         options.anyPlayVersion = true;
         return true;
     }},
    {"--video", "OUT", "the path of the video to write, ending in .webm or .mp4",
     "with --replay: write it to the video OUT (.webm or .mp4; --scale S sizes it), then exit",
     [](const char* value, Options& options) {
         options.videoFile = value;
         return value[0] != '\0';
     }},
    {"--progress", nullptr, nullptr, "with --video: print \"progress DONE TOTAL\" (frames) as the video is written",
     [](const char*, Options& options) {
         options.progress = true;
         return true;
     }},
    {"--scale", "S", "a number from 0.25 to 8, with a point as the decimal mark (1.5)", "make the window S times 1000 x 800 (0.25 to 8; default: as large as fits)",
     [](const char* value, Options& options) {
         // Read with a point as the decimal mark whatever the player's locale says.
         const char* end = value + std::strlen(value);
         const auto [stop, error] = std::from_chars(value, end, options.scale);
         // The whole value must be consumed: "1,5" stops at the comma and is refused, though 1 was
         // read. The range test also turns away "inf", and "nan", for which both comparisons are
         // false.
         return error == std::errc{} && stop == end && options.scale >= MinWindowScale &&
                options.scale <= MaxWindowScale;
     }},
    {"--ranking-server", "URL", "an address that begins with http:// or https://",
     "send to and read the world ranking of the server at URL (kept; Config turns it on)",
     [](const char* value, Options& options) {
         options.rankingServer = value;
         return IsRankingServerAddress(value);
     }},
    {"--fullscreen", nullptr, nullptr, "start fullscreen (F11 or Alt+Enter switches while playing)",
     [](const char*, Options& options) {
         options.startMode = StartMode::Fullscreen;
         return true;
     }},
    {"--window", nullptr, nullptr, "start in a window",
     [](const char*, Options& options) {
         options.startMode = StartMode::Windowed;
         return true;
     }},
    {Version, nullptr, nullptr, "print the version and exit", nullptr},
    {PlayVersionOption, nullptr, nullptr, "print the play version (the rules replays are played by) and exit",
     nullptr},
    {Help, nullptr, nullptr, "print this help and exit", nullptr},
};

const OptionRow* FindOption(std::string_view name) {
    for (const OptionRow& row : OptionTable) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

void PrintUsage(FILE* to) {
    std::fprintf(to, "Usage: floeward [options]\n\nOptions:\n");
    for (const OptionRow& row : OptionTable) {
        std::string left = row.name;
        if (row.valueName != nullptr) left += std::string(" ") + row.valueName;
        // The longest left column, "--ranking-server URL", is exactly 20 characters; a longer one
        // would push its description out of line.
        std::fprintf(to, "  %-20s %s\n", left.c_str(), row.description);
    }
}

// A word of the command line as a message quotes it: a long one is cut (at a character's start), so that a
// mistaken paste does not fill the terminal.
std::string Quoted(std::string_view word) {
    constexpr size_t ShownBytes = 60;
    if (word.size() <= ShownBytes) return "'" + std::string(word) + "'";
    // word[cut] is the first byte left out. While it is a UTF-8 continuation byte the cut moves
    // back: for a three-byte character at bytes 59 to 61, cut goes from 60 to 59 and the character
    // is dropped whole.
    size_t cut = ShownBytes;
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
    return "'" + std::string(word.substr(0, cut)) + "...' (" + std::to_string(word.size()) + " bytes)";
}

// What is wrong, on a line of its own what the option whose value it is takes, then the usage.
int BadUsage(FILE* err, const std::string& line, const OptionRow* valueOf = nullptr) {
    std::fprintf(err, "floeward: %s\n", line.c_str());
    if (valueOf != nullptr) std::fprintf(err, "floeward: '%s' takes %s\n", valueOf->name, valueOf->allowed);
    PrintUsage(err);
    return ExitBadUsage;
}

}  // namespace

int ParseOptions(int argc, const char* const* argv, Options& options, FILE* out, FILE* err) {
    for (int at = 1; at < argc; ++at) {
        const std::string_view word = argv[at];
        // Only the first '=' splits, so a value may itself contain one. Without any, equals is
        // npos and substr takes the whole word as the name.
        const size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const OptionRow* row = word.starts_with("--") ? FindOption(name) : nullptr;
        if (row == nullptr) return BadUsage(err, "unknown option " + Quoted(word));
        if (row->valueName == nullptr) {
            if (equals != std::string_view::npos) {
                return BadUsage(err, "option " + Quoted(name) + " takes no value");
            }
            // Handled during the scan, so words after --help are not examined, while a bad word
            // before it has already ended the parse.
            if (row->name == Help) {
                PrintUsage(out);
                return ExitAfterHelp;
            }
            if (row->name == Version) {
                std::fprintf(out, "floeward %s\n", GameVersion());
                return ExitAfterHelp;
            }
            if (row->name == PlayVersionOption) {
                std::fprintf(out, "%d\n", PlayVersion);
                return ExitAfterHelp;
            }
            // The setters of options without a value all return true, so the result can be
            // dropped.
            row->apply(nullptr, options);
            continue;
        }
        std::string value;
        if (equals != std::string_view::npos) {
            value = word.substr(equals + 1);
        } else if (at + 1 < argc) {
            // The next word is the value whatever it looks like: "--scale --check" reports the bad
            // value '--check'. Moving at past it keeps the loop from reading it again as an
            // option.
            value = argv[++at];
        } else {
            return BadUsage(err, "option '" + std::string(name) + "' needs a value (" + row->valueName + ")", row);
        }
        if (!row->apply(value.c_str(), options)) {
            return BadUsage(err, "bad value " + Quoted(value) + " for option '" + std::string(name) + "'", row);
        }
    }
    if (options.check && options.replayFile.empty()) return BadUsage(err, "option '--check' needs --replay FILE");
    if (!options.videoFile.empty() && options.replayFile.empty()) {
        return BadUsage(err, "option '--video' needs --replay FILE");
    }
    if (options.progress && options.videoFile.empty()) {
        return BadUsage(err, "option '--progress' needs --video OUT");
    }
    // Since --check itself needs --replay, this rule ties --any-play-version to a replay too.
    if (options.anyPlayVersion && !options.check) {
        return BadUsage(err, "option '--any-play-version' needs --check");
    }
    if (options.check && !options.videoFile.empty()) {
        return BadUsage(err, "options '--check' and '--video' exclude each other");
    }
    return RunTheGame;
}
