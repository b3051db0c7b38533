/*
 * Turns a recorded game into the bytes of a replay file and reads such bytes back. On the way out
 * each section is built in its own ByteWriter, so that its length is known before it is appended,
 * and a digest of everything written closes the file. On the way in the bytes are first only cut
 * into sections and the digest compared; then SectionKinds picks the reader for each section, and
 * last come the checks that need several sections at once. A section reader reports a bad value by
 * the clause it returns and a short read by the ByteReader's failed flag, and DecodeReplay looks
 * at both.
 */
#include "replay/replay.h"

#include <climits>
#include <cstring>

#include "scene_services/game_constants.h"

namespace {

bool IsStage(int stage) { return stage >= 0 && stage < StageCount; }

constexpr char Magic[] = "FLREPLAY";
// The array ends in a zero that the file does not carry, so the size is 8 and not 9.
constexpr size_t MagicSize = sizeof Magic - 1;
constexpr size_t TagSize = 4;
constexpr size_t SectionHeadSize = TagSize + 4;
constexpr size_t DigestSize = 8;
// The magic and the two bytes of the format version, 10 bytes; the first section begins here.
constexpr size_t HeadSize = MagicSize + 2;

constexpr char GameTag[] = "GAME";
constexpr char PlayTag[] = "PLAY";
constexpr char PracticeTag[] = "PRAC";
constexpr char RandomTag[] = "RAND";
constexpr char PadTag[] = "PADS";
constexpr char KeyTag[] = "KEYS";
constexpr char DataTag[] = "DATA";
constexpr char InputTag[] = "INPT";
constexpr char CheckpointTag[] = "SYNC";
constexpr char OutcomeTag[] = "OUTC";
constexpr char EndTag[] = "END.";

// ReadOutcome refuses any ending above this one, so it must stay the highest value of
// ReplayEnding: an ending added after it would be written but not read back.
constexpr uint8_t LastEnding = static_cast<uint8_t>(ReplayEnding::AllCleared);

// A key event in the same frame as the one before: its step and its key.
constexpr size_t SmallestEventBytes = 2;
// The most a file can hold within the bounds of replay.h: every text at its longest, every input event a pad event
// with a step of one byte and all 32 bits of the pad in five, plus three more bytes for each step that can
// take four.
constexpr size_t ShortTextBytes = 1 + UINT8_MAX;
// A pad value of 32 bits needs five bytes at seven bits each, since four hold only 28.
constexpr size_t LargestPadEventBytes = 1 + 5;
// A step is the frame distance doubled, so it outgrows one byte only from 64 frames on (64 * 2 =
// 128). Such steps use up 64 frames each, so at most 1296000 / 64 = 20250 of them fit in a game.
// The longest, 1296000 * 2 + 1, still fits in four bytes, three more than the one already counted.
constexpr size_t LargestInputBytes = 1 + UINT8_MAX + 4 + 4 + ReplayMostInputEvents * LargestPadEventBytes +
                                     (ReplayMostFrames / 64) * 3;
// The terms follow the order of SectionKinds, with the digest last; the 11 heads are the ten kinds
// and the end tag. A new section needs its head and its contents added here, or the assertion
// below no longer proves anything.
constexpr size_t LargestReplayBytes =
    HeadSize + 11 * SectionHeadSize + ShortTextBytes + 1 + 4 + 1 + 4 * RndStateWordCount + 1 +
    4 * PadBindingCount + 1 + KeyBindingCount + 1 + UINT8_MAX * (ShortTextBytes + 8) + LargestInputBytes +
    4 + 4 * (ReplayMostFrames / ReplayCheckpointFrames) + 4 + 1 + 4 + 4 + 8 + 4 + StageCount * 5 + DigestSize;
static_assert(LargestReplayBytes <= ReplayMostBytes, "ReplayMostBytes must hold the largest replay accepted");

class ByteWriter {
public:
    // Only the low byte is kept and the rest is dropped without notice, so a caller must pass a
    // value that fits.
    void Put8(uint32_t value) { bytes.push_back(static_cast<char>(value & 0xFF)); }
    void Put16(uint32_t value) { PutLittleEndian(value, 2); }
    void Put32(uint32_t value) { PutLittleEndian(value, 4); }
    void Put64(uint64_t value) { PutLittleEndian(value, 8); }
    // Seven bits a byte, lowest first; the top bit says more follow. Never a byte more than the value needs.
    void PutVarint(uint64_t value) {
        // 300 is written as 0xAC 0x02: its low seven bits (0x2C) with the top bit set, then 300 >>
        // 7 = 2. A value of 0 skips the loop and still takes one byte.
        while (value >= 0x80) {
            Put8(static_cast<uint32_t>(value & 0x7F) | 0x80);
            value >>= 7;
        }
        Put8(static_cast<uint32_t>(value));
    }
    // At most 255 bytes of it.
    void PutShortText(const std::string& text) {
        // Cut first, so that the length byte and the text after it agree. The cut counts bytes,
        // not characters.
        const std::string kept = text.substr(0, UINT8_MAX);
        Put8(static_cast<uint32_t>(kept.size()));
        bytes += kept;
    }
    // The tag must have at least TagSize characters, as exactly that many are copied, without a
    // closing zero.
    void PutSection(const char* tag, const ByteWriter& contents) {
        bytes.append(tag, TagSize);
        Put32(static_cast<uint32_t>(contents.bytes.size()));
        bytes += contents.bytes;
    }

    std::string bytes;

private:
    void PutLittleEndian(uint64_t value, int count) {
        for (int at = 0; at < count; ++at) Put8(static_cast<uint32_t>(value >> (8 * at)));
    }
};

// Reads within its bytes only: a read past the end gives 0 and marks the reader failed.
class ByteReader {
public:
    // The reader holds a view and no copy: the bytes must outlive it.
    explicit ByteReader(std::string_view bytes) : bytes(bytes) {}

    uint32_t Get8() { return static_cast<uint32_t>(GetLittleEndian(1)); }
    uint32_t Get16() { return static_cast<uint32_t>(GetLittleEndian(2)); }
    uint32_t Get32() { return static_cast<uint32_t>(GetLittleEndian(4)); }
    uint64_t Get64() { return GetLittleEndian(8); }
    // One that takes more bytes than its value needs fails, so that the file's size bounds its contents.
    uint64_t GetVarint() {
        uint64_t value = 0;
        // Ten bytes at most, at shifts 0 to 63; a tenth byte that still says more follow ends the
        // loop and fails.
        for (int shift = 0; shift < 64; shift += 7) {
            const uint32_t byte = Get8();
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                // A last byte of 0 after others adds nothing: 0x80 0x00 would be a second way to
                // write 0. PutVarint never makes one.
                if (byte == 0 && shift > 0) break;
                return value;
            }
        }
        failed = true;
        return 0;
    }
    std::string GetShortText() {
        const size_t size = Get8();
        // The length is checked before the cut, since substr would quietly give a shorter text.
        if (size > Left()) {
            failed = true;
            return {};
        }
        std::string text(bytes.substr(at, size));
        at += size;
        return text;
    }
    // Cannot wrap below zero: `at` moves only after a check against what is left, or to the very
    // end.
    size_t Left() const { return bytes.size() - at; }
    // True only when every byte was used and no read failed, which is how a section both too short
    // and too long is caught.
    bool Done() const { return !failed && at == bytes.size(); }

    bool failed = false;

private:
    uint64_t GetLittleEndian(size_t count) {
        if (count > Left()) {
            failed = true;
            // From here on every further number read fails as well, so a caller may read several
            // fields and look at `failed` once.
            at = bytes.size();
            return 0;
        }
        uint64_t value = 0;
        for (size_t byte = 0; byte < count; ++byte) {
            // Through uint8_t first, because char may be signed: 0x80 widened directly would set
            // all the higher bits too.
            value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + byte])) << (8 * byte);
        }
        at += count;
        return value;
    }

    std::string_view bytes;
    size_t at = 0;
};

ByteWriter GameSection(const Replay& replay) {
    ByteWriter out;
    out.PutShortText(replay.gameVersion);
    out.Put8(static_cast<uint32_t>(replay.stage));
    return out;
}

ByteWriter PlaySection(const Replay& replay) {
    ByteWriter out;
    out.Put32(static_cast<uint32_t>(replay.playVersion));
    return out;
}

// Written only for a practice; for any other game the missing section stands for false.
ByteWriter PracticeSection() {
    ByteWriter out;
    out.Put8(1);
    return out;
}

ByteWriter RandomSection(const Replay& replay) {
    ByteWriter out;
    for (uint32_t word : replay.random.words) out.Put32(word);
    return out;
}

// The count goes first so that ReadPads can refuse a table of another size before reading it.
ByteWriter PadSection(const Replay& replay) {
    ByteWriter out;
    out.Put8(PadBindingCount);
    for (int binding : replay.padBindings) out.Put32(static_cast<uint32_t>(binding));
    return out;
}

ByteWriter KeySection(const Replay& replay) {
    ByteWriter out;
    out.Put8(KeyBindingCount);
    for (int key : replay.keyBindings) out.Put8(static_cast<uint32_t>(key));
    return out;
}

// The count has one byte, so the list must not hold more than 255 files.
ByteWriter DataSection(const Replay& replay) {
    ByteWriter out;
    out.Put8(static_cast<uint32_t>(replay.dataFiles.size()));
    for (const ReplayDataFile& file : replay.dataFiles) {
        out.PutShortText(file.name);
        out.Put64(file.digest);
    }
    return out;
}

// Events as the frames between them, doubled, plus 1 for a pad event; then the key, or the pad's bits.
ByteWriter InputSection(const Replay& replay) {
    ByteWriter out;
    out.Put8(static_cast<uint32_t>(replay.keysDownAtStart.size()));
    for (int key : replay.keysDownAtStart) out.Put8(static_cast<uint32_t>(key));
    out.Put32(replay.padAtStart);
    out.Put32(static_cast<uint32_t>(replay.input.size()));
    // Counting starts at frame 0, so the first event's step is its own frame number. ReadInput
    // starts from the same 0.
    uint32_t frame = 0;
    for (const ReplayInputEvent& event : replay.input) {
        const bool pad = event.key == ReplayPadEvent;
        // A key event three frames after the last gives 3 * 2 = 6, a pad event in the same frame
        // gives 1. The events must be in frame order: an earlier frame would make the unsigned
        // difference wrap to a huge step.
        out.PutVarint((static_cast<uint64_t>(event.frame - frame) << 1) | (pad ? 1 : 0));
        if (pad) {
            out.PutVarint(event.pad);
        } else {
            out.Put8(static_cast<uint32_t>(event.key));
        }
        frame = event.frame;
    }
    return out;
}

ByteWriter CheckpointSection(const Replay& replay) {
    ByteWriter out;
    out.Put32(static_cast<uint32_t>(replay.checkpoints.size()));
    for (uint32_t digest : replay.checkpoints) out.Put32(digest);
    return out;
}

// The signed lives and form go out as their 32 bits, and ReadOutcome casts them back, so negative
// values survive. The part before the stages is 25 bytes, and each stage adds 5.
ByteWriter OutcomeSection(const Replay& replay) {
    const ReplayOutcome& outcome = replay.outcome;
    ByteWriter out;
    out.Put32(outcome.frameCount);
    out.Put8(static_cast<uint32_t>(outcome.ending));
    out.Put32(static_cast<uint32_t>(outcome.lives));
    out.Put32(static_cast<uint32_t>(outcome.form));
    out.Put64(outcome.endDigest);
    out.Put32(static_cast<uint32_t>(outcome.cleared.size()));
    for (const ReplayClearedStage& stage : outcome.cleared) {
        out.Put8(static_cast<uint32_t>(stage.stage));
        out.Put32(static_cast<uint32_t>(stage.frames));
    }
    return out;
}

// Each section reader gives "" or what is wrong with the section.
std::string ReadGame(ByteReader& in, Replay& replay) {
    replay.gameVersion = in.GetShortText();
    replay.stage = static_cast<int>(in.Get8());
    // Values are judged only if the read succeeded; after a failed one the zeros mean nothing, and
    // DecodeReplay reports the wrong length instead. The other readers follow the same rule where
    // they test `failed`.
    if (!in.failed && !IsStage(replay.stage)) return "a stage that does not exist";
    return "";
}

std::string ReadPlay(ByteReader& in, Replay& replay) {
    const uint32_t version = in.Get32();
    // Only the range is checked here, so that the cast to int keeps the value. Whether this game
    // plays by that version is not decided here.
    if (!in.failed && (version < ReplayUnversionedPlay || version > INT_MAX)) return "a play version out of range";
    replay.playVersion = static_cast<int>(version);
    return "";
}

std::string ReadPractice(ByteReader& in, Replay& replay) {
    const uint32_t practice = in.Get8();
    if (!in.failed && practice > 1) return "neither a practice nor a game";
    replay.practice = practice == 1;
    return "";
}

std::string ReadRandom(ByteReader& in, Replay& replay) {
    for (uint32_t& word : replay.random.words) word = in.Get32();
    // Only the last word has a limit, the number of words itself; the others may hold any value.
    if (!in.failed && replay.random.words[RndStateWordCount - 1] >= RndStateWordCount) {
        return "a random generator state out of range";
    }
    return "";
}

std::string ReadPads(ByteReader& in, Replay& replay) {
    // The count must match exactly, unlike that of the keyboard bindings. A read past the end
    // gives 0 and is refused here too.
    if (in.Get8() != PadBindingCount) return "another number of pad bindings";
    for (int& binding : replay.padBindings) binding = static_cast<int>(in.Get32());
    return "";
}

// A replay with fewer keyboard bindings (eight, none for pause) plays the actions it does not give with their
// default keys.
std::string ReadKeys(ByteReader& in, Replay& replay) {
    const uint32_t count = in.Get8();
    if (count > KeyBindingCount) return "another number of keyboard bindings";
    // The actions from `count` on keep what DecodeReplay's fresh Replay gave them. A count of 8
    // sets actions 0 to 7 only.
    for (uint32_t action = 0; action < count; ++action) replay.keyBindings[action] = static_cast<int>(in.Get8());
    return "";
}

std::string ReadData(ByteReader& in, Replay& replay) {
    const uint32_t count = in.Get8();
    replay.dataFiles.clear();
    // Stopping at the first failed read avoids adding up to 255 empty entries; the section is
    // refused afterwards by Done.
    for (uint32_t file = 0; file < count && !in.failed; ++file) {
        ReplayDataFile entry;
        entry.name = in.GetShortText();
        entry.digest = in.Get64();
        replay.dataFiles.push_back(entry);
    }
    return "";
}

std::string ReadInput(ByteReader& in, Replay& replay) {
    const uint32_t keysDown = in.Get8();
    replay.keysDownAtStart.clear();
    for (uint32_t key = 0; key < keysDown && !in.failed; ++key) {
        replay.keysDownAtStart.push_back(static_cast<int>(in.Get8()));
    }
    replay.padAtStart = in.Get32();
    const uint32_t count = in.Get32();
    // Both limits come before the reserve below, so that a count alone cannot claim memory. With
    // 10 bytes left, no more than 5 events are believed.
    if (count > in.Left() / SmallestEventBytes) return "more input events than it holds";
    if (count > ReplayMostInputEvents) return "more input events than a game can make";
    replay.input.clear();
    replay.input.reserve(count);
    // Kept in 64 bits, as a step may be far larger than any frame number. The sum is checked after
    // each step, so it cannot wrap.
    uint64_t frame = 0;
    int eventsInFrame = 0;
    for (uint32_t event = 0; event < count && !in.failed; ++event) {
        const uint64_t step = in.GetVarint();
        // A step of no frames stays in the frame of the event before. Events at frames 5, 5, 5, 6
        // count 1, 2, 3, 1.
        eventsInFrame = (step >> 1) == 0 ? eventsInFrame + 1 : 1;
        frame += step >> 1;
        // Must come before the value is stored, since ReplayInputEvent keeps only 23 bits of the
        // frame.
        if (frame > ReplayMostFrames) return "an input event past the last frame";
        if (eventsInFrame > ReplayMostEventsPerFrame) return "more input changes in a frame than a frame can make";
        ReplayInputEvent entry;
        entry.frame = static_cast<uint32_t>(frame);
        if ((step & 1) != 0) {
            entry.key = ReplayPadEvent;
            const uint64_t pad = in.GetVarint();
            if (pad > UINT32_MAX) return "pad bits out of range";
            entry.pad = static_cast<uint32_t>(pad);
        } else {
            entry.key = static_cast<int>(in.Get8());
        }
        replay.input.push_back(entry);
    }
    // Names a failed read itself, as a step written too long also sets the flag and the general
    // message about the length would mislead.
    return in.failed ? "an input event cut short or written in more bytes than it needs" : "";
}

std::string ReadCheckpoints(ByteReader& in, Replay& replay) {
    const uint32_t count = in.Get32();
    // Dividing what is left avoids the 32-bit overflow that count * 4 could have, and it comes
    // before the resize takes memory.
    if (count > in.Left() / 4) return "more checkpoints than it holds";
    replay.checkpoints.resize(count);
    for (uint32_t& digest : replay.checkpoints) digest = in.Get32();
    return "";
}

std::string ReadOutcome(ByteReader& in, Replay& replay) {
    ReplayOutcome& outcome = replay.outcome;
    outcome.frameCount = in.Get32();
    const uint32_t ending = in.Get8();
    outcome.lives = static_cast<int32_t>(in.Get32());
    outcome.form = static_cast<int32_t>(in.Get32());
    outcome.endDigest = in.Get64();
    const uint32_t count = in.Get32();
    // Leaves before the zeros of a short read are taken for an outcome; DecodeReplay then refuses
    // the section for its length.
    if (in.failed) return "";
    if (outcome.frameCount > ReplayMostFrames) return "longer than a game can last";
    if (ending > LastEnding) return "an unknown ending";
    // Each stage is cleared once at most.
    if (count > StageCount) return "more stages cleared than there are";
    outcome.ending = static_cast<ReplayEnding>(ending);
    outcome.cleared.clear();
    for (uint32_t stage = 0; stage < count && !in.failed; ++stage) {
        ReplayClearedStage entry;
        entry.stage = static_cast<int>(in.Get8());
        const uint32_t frames = in.Get32();
        if (!IsStage(entry.stage) || frames > INT_MAX) return "a cleared stage out of range";
        entry.frames = static_cast<int>(frames);
        outcome.cleared.push_back(entry);
    }
    return "";
}

using SectionReader = std::string (*)(ByteReader& in, Replay& replay);

// The place of an entry in SectionKinds is also the index of its contents in DecodeReplay. A new
// kind needs its entry there, its PutSection in EncodeReplay and its share of LargestReplayBytes.
struct SectionKind {
    const char* tag;
    SectionReader read;
    bool needed;  // false: a replay may lack it, and the replay's field then keeps its default
};

// Every section this game writes, in the order it writes them.
constexpr SectionKind SectionKinds[] = {
    {GameTag, ReadGame, true},         {PlayTag, ReadPlay, false},   {PracticeTag, ReadPractice, false},
    {RandomTag, ReadRandom, true},     {PadTag, ReadPads, true},     {KeyTag, ReadKeys, false},
    {DataTag, ReadData, true},         {InputTag, ReadInput, true},  {CheckpointTag, ReadCheckpoints, true},
    {OutcomeTag, ReadOutcome, true},
};
constexpr size_t SectionKindCount = sizeof SectionKinds / sizeof SectionKinds[0];

// The frames of the input come in order and within the game's frames; the checkpoints cover them.
std::string CheckAcrossSections(const Replay& replay) {
    // Starting from 1 refuses an event at frame 0. Several events may share a frame, so only a
    // step backwards is out of order.
    uint32_t frame = 1;
    for (const ReplayInputEvent& event : replay.input) {
        if (event.frame < frame || event.frame > replay.outcome.frameCount) return "an input event out of order";
        frame = event.frame;
    }
    // The division rounds down: 25 frames have checkpoints after frames 10 and 20, so exactly 2.
    if (replay.checkpoints.size() != replay.outcome.frameCount / ReplayCheckpointFrames) {
        return "checkpoints that do not match its frames";
    }
    return "";
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        // Where char is signed, bytes from 0x80 up are negative and caught by the first test;
        // where it is unsigned, the second catches them.
        if (c < ' ' || c > '~') c = '?';
    }
    return shown;
}

// Checks nothing itself: a replay past the limits would be written and then refused by
// DecodeReplay, so SaveRecording tests the frame and event counts before calling this.
std::string EncodeReplay(const Replay& replay) {
    ByteWriter out;
    out.bytes.append(Magic, MagicSize);
    out.Put16(ReplayFormatVersion);
    out.PutSection(GameTag, GameSection(replay));
    out.PutSection(PlayTag, PlaySection(replay));
    if (replay.practice) out.PutSection(PracticeTag, PracticeSection());
    out.PutSection(RandomTag, RandomSection(replay));
    out.PutSection(PadTag, PadSection(replay));
    out.PutSection(KeyTag, KeySection(replay));
    out.PutSection(DataTag, DataSection(replay));
    out.PutSection(InputTag, InputSection(replay));
    out.PutSection(CheckpointTag, CheckpointSection(replay));
    out.PutSection(OutcomeTag, OutcomeSection(replay));
    // Taken before the end tag is appended, as the digest covers only what stands before that tag.
    const uint64_t digest = Fnv1a64(out.bytes.data(), out.bytes.size());
    out.bytes.append(EndTag, TagSize);
    // The end has the same tag and length as a section, so the reader's loop can take it like any
    // other.
    out.Put32(DigestSize);
    out.Put64(digest);
    return out.bytes;
}

std::string DecodeReplay(std::string_view bytes, Replay& replay) {
    if (bytes.size() < MagicSize || bytes.substr(0, MagicSize) != std::string_view(Magic, MagicSize)) {
        return "not a Floeward replay";
    }
    ByteReader head(bytes.substr(MagicSize));
    const uint32_t version = head.Get16();
    if (head.failed) return "cut short";
    if (version != ReplayFormatVersion) {
        return "replay format " + std::to_string(version) + ", this game reads format " +
               std::to_string(ReplayFormatVersion);
    }

    // The sections' frame first, up to the end tag, so that a file cut anywhere reads as cut short.
    std::vector<std::string_view> sections[SectionKindCount];
    // Never past the end of the bytes: the version was read, so at least HeadSize bytes exist, and
    // each section is checked to fit before `at` moves over it. The subtractions below therefore
    // cannot wrap.
    size_t at = HeadSize;
    while (true) {
        if (bytes.size() - at < SectionHeadSize) return "cut short";
        const std::string_view tag = bytes.substr(at, TagSize);
        ByteReader lengthReader(bytes.substr(at + TagSize, 4));
        const uint32_t length = lengthReader.Get32();
        const size_t contentsAt = at + SectionHeadSize;
        // Compared with what is left rather than added to the position, so a huge length cannot
        // overflow.
        if (length > bytes.size() - contentsAt) return "cut short";
        const std::string_view contents = bytes.substr(contentsAt, length);
        if (tag == std::string_view(EndTag, TagSize)) {
            if (length != DigestSize) return "damaged (its end is not a checksum)";
            if (contentsAt + length != bytes.size()) return "damaged (bytes after its end)";
            // Here `at` is the start of the end tag, so the same bytes are digested as in
            // EncodeReplay: magic, version and all sections.
            if (ByteReader(contents).Get64() != Fnv1a64(bytes.data(), at)) return "damaged (wrong checksum)";
            break;
        }
        size_t kind = 0;
        while (kind < SectionKindCount && tag != std::string_view(SectionKinds[kind].tag, TagSize)) ++kind;
        if (kind == SectionKindCount) {
            return "a section \"" + PrintableText(tag) + "\" this game does not know (made by a newer Floeward?)";
        }
        // A repeated section is kept here and refused below, once the checksum has shown the file
        // to be whole.
        sections[kind].push_back(contents);
        at = contentsAt + length;
    }

    // Up to here the caller's replay is untouched. A refusal further down leaves it partly filled,
    // so it may be used only when the result is "".
    replay = Replay{};
    // Written by every game since replays carry it; a file without it was played by the rules before.
    replay.playVersion = ReplayUnversionedPlay;
    // The readers run in the order of the table, whatever order the sections have in the file.
    for (size_t kind = 0; kind < SectionKindCount; ++kind) {
        const std::string name = SectionKinds[kind].tag;
        if (sections[kind].empty() && !SectionKinds[kind].needed) continue;
        // Reached by a needed section that is missing and by any section found twice, optional
        // ones included.
        if (sections[kind].size() != 1) {
            return "damaged (" + std::string(sections[kind].empty() ? "no" : "more than one") + " section " + name +
                   ")";
        }
        ByteReader in(sections[kind].front());
        const std::string wrong = SectionKinds[kind].read(in, replay);
        if (!wrong.empty()) return "damaged (" + name + ": " + wrong + ")";
        // Catches what a reader passed over in silence: a read past the end as well as bytes left
        // over.
        if (!in.Done()) return "damaged (section " + name + " has another length than its contents)";
    }
    // Has to wait until all sections are read, because it compares the input and the checkpoints
    // with the outcome's frame count.
    const std::string wrong = CheckAcrossSections(replay);
    return wrong.empty() ? "" : "damaged (" + wrong + ")";
}
