// Streamed music: the decoder thread, the rings it fills and the sample source the mixer reads them through.
//
// Each play slot of a stream has a Feed. The game thread (holding the mixer) asks a feed for a new run of frames by
// raising its `requested` generation; the decoder thread takes the request, seeks, decodes a first chunk and only then
// publishes the generation as `served`. The audio callback reads a feed only while `served` equals `requested`, so a
// ring is never read while the decoder thread starts it afresh. Within a run the ring is single-producer,
// single-consumer: the decoder thread moves `written`, the audio callback `read`.

#include "kit/sound_stream.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "kit/kit.h"

namespace {

constexpr int64_t RingFrames = SndMixRate;  // about a second ahead of the mixer
constexpr long ChunkFrames = 4096;          // decoded at a time, about 85 ms
// Between top-ups the decoder thread sleeps this long; a second of frames ahead leaves plenty of margin.
constexpr auto RefillPeriod = std::chrono::milliseconds(50);
// SndPullSamples gives up waiting for a stream after this long and takes what there is.
constexpr auto WaitLimit = std::chrono::seconds(5);
// A little below the frame loop and the drawing threads: a new stream's first fill (a second of music, at a
// screen switch) would otherwise take a core from the new screen's first frame. Steady play needs a few percent
// of a core for it, which it gets at any niceness.
constexpr int DecoderNiceness = 5;

struct Request {
    uint64_t generation = 0;
    bool play = false;  // false: stop decoding for this slot
    int64_t position = 0;
    bool loop = false;
    int64_t loopStart = 0;
};

struct Feed {
    Request request;  // the latest, written by the game thread under StreamState::requestMutex
    std::atomic<uint64_t> requested{0};
    std::atomic<uint64_t> served{0};
    std::atomic<uint64_t> read{0};
    std::atomic<uint64_t> written{0};
    std::vector<int16_t> ring;  // RingFrames stereo frames, made by the decoder thread before its first run

    // The decoder thread's own.
    std::unique_ptr<SoundDecoder> decoder;
    std::unique_ptr<MixFormatReader> reader;
    Request run;
    bool decoding = false;
    int64_t next = 0;  // the sound's frame the ring gets next
};

struct StreamState {
    std::shared_ptr<const SoundBytes> bytes;
    std::string name;
    int64_t inputFrames = 0;
    int64_t frames = 0;
    std::unique_ptr<SoundDecoder> opened;  // SndLoad's decoder, handed to the first feed that runs
    std::vector<Feed> feeds;
    std::mutex requestMutex;
    bool damageTold = false;
};

struct DecoderThread {
    std::mutex mutex;
    std::condition_variable wake;      // a request, a waiting pull, or the end
    std::condition_variable progress;  // a pass over the streams is done
    std::vector<std::shared_ptr<StreamState>> streams;
    std::thread thread;
    bool stopping = false;
    bool held = false;
    bool serving = false;  // a pass is running, outside the lock
    bool nudged = false;

    // A program that ends without KitEnd still lets its decoder thread finish cleanly.
    ~DecoderThread() {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
            wake.notify_one();
        }
        if (thread.joinable()) thread.join();
    }
};

DecoderThread& Decoding() {
    static DecoderThread decoding;
    return decoding;
}

std::atomic<int64_t> StreamingThreshold{StreamedSoundMinFrames};

void TellDamage(StreamState& stream, int64_t frame, const std::string& why) {
    if (stream.damageTold) return;
    stream.damageTold = true;
    std::fprintf(stderr, "sound: \"%s\" is damaged from %.1f s on (%s); it plays silence there\n", stream.name.c_str(),
                 static_cast<double>(frame) / SndMixRate, why.c_str());
}

// Decodes the next frames of the feed's run into its ring, through the loop point when the run loops.
void DecodeChunk(StreamState& stream, Feed& feed) {
    const uint64_t written = feed.written.load(std::memory_order_relaxed);
    const uint64_t read = feed.read.load(std::memory_order_acquire);
    int64_t count =
        std::min<int64_t>({ChunkFrames, RingFrames - static_cast<int64_t>(written - read), stream.frames - feed.next});
    uint64_t at = written;
    while (count > 0) {
        const int64_t index = static_cast<int64_t>(at % RingFrames);
        const long part = static_cast<long>(std::min(count, RingFrames - index));
        std::string why;
        bool damaged = false;
        feed.reader->Read(feed.ring.data() + index * 2, part, why, damaged);
        if (damaged) TellDamage(stream, feed.next, why);
        at += static_cast<uint64_t>(part);
        feed.next += part;
        count -= part;
    }
    if (feed.next >= stream.frames) {
        if (feed.run.loop) {
            feed.next = feed.run.loopStart;
            feed.reader->Seek(feed.next);
        } else {
            feed.decoding = false;
        }
    }
    feed.written.store(at, std::memory_order_release);
}

void StartRun(StreamState& stream, Feed& feed) {
    {
        const std::lock_guard lock(stream.requestMutex);
        feed.run = feed.request;
    }
    feed.decoding = feed.run.play;
    if (feed.decoding) {
        if (feed.ring.empty()) feed.ring.resize(static_cast<size_t>(RingFrames) * 2);
        if (!feed.decoder) {
            std::string why;
            feed.decoder = stream.opened
                               ? std::move(stream.opened)
                               : OpenSoundDecoder(stream.bytes, stream.name, why);
            // The same file opened before: only memory running out, or the file cut short since, fails here.
            if (feed.decoder) feed.reader = std::make_unique<MixFormatReader>(*feed.decoder, stream.inputFrames);
        }
        feed.read.store(0, std::memory_order_relaxed);
        feed.written.store(0, std::memory_order_relaxed);
        feed.next = std::clamp<int64_t>(feed.run.position, 0, stream.frames);
        if (!feed.reader) {
            feed.decoding = false;
        } else {
            feed.reader->Seek(feed.next);
            DecodeChunk(stream, feed);
        }
    }
    feed.served.store(feed.run.generation, std::memory_order_release);
}

// One step for one feed: a new run when one was asked for, else a chunk if its ring has room. True when it has room for
// more.
bool Serve(StreamState& stream, Feed& feed) {
    if (feed.requested.load(std::memory_order_acquire) != feed.served.load(std::memory_order_relaxed)) {
        StartRun(stream, feed);
    } else if (feed.decoding) {
        DecodeChunk(stream, feed);
    }
    const uint64_t filled = feed.written.load(std::memory_order_relaxed) - feed.read.load(std::memory_order_acquire);
    return feed.decoding && RingFrames - static_cast<int64_t>(filled) >= ChunkFrames;
}

// One pass over every stream; false when no ring has room for more.
bool ServeAll(const std::vector<std::shared_ptr<StreamState>>& streams) {
    bool more = false;
    for (const std::shared_ptr<StreamState>& stream : streams) {
        for (Feed& feed : stream->feeds) more = Serve(*stream, feed) || more;
    }
    return more;
}

void RunDecoderThread() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), DecoderNiceness);
    DecoderThread& decoding = Decoding();
    std::unique_lock lock(decoding.mutex);
    while (!decoding.stopping) {
        if (decoding.held) {
            decoding.wake.wait(lock);
            continue;
        }
        std::vector<std::shared_ptr<StreamState>> streams = decoding.streams;
        decoding.nudged = false;
        decoding.serving = true;
        lock.unlock();
        const bool more = ServeAll(streams);
        // A stream freed meanwhile goes here, outside the lock, so SndPlay and SndFree never wait for it.
        streams.clear();
        lock.lock();
        decoding.serving = false;
        decoding.progress.notify_all();
        if (!more && !decoding.nudged && !decoding.stopping) decoding.wake.wait_for(lock, RefillPeriod);
    }
}

void Nudge(DecoderThread& decoding) {
    decoding.nudged = true;
    decoding.wake.notify_one();
}

class StreamSource : public SampleSource {
public:
    explicit StreamSource(std::shared_ptr<StreamState> stream) : stream_(std::move(stream)) {
        DecoderThread& decoding = Decoding();
        const std::lock_guard lock(decoding.mutex);
        decoding.streams.push_back(stream_);
        if (!decoding.thread.joinable()) decoding.thread = std::thread(RunDecoderThread);
    }

    ~StreamSource() override {
        DecoderThread& decoding = Decoding();
        const std::lock_guard lock(decoding.mutex);
        std::erase(decoding.streams, stream_);
    }

    int64_t Frames() const override { return stream_->frames; }

    void Begin(int slot, int64_t position, bool loop, int64_t loopStart) override {
        Ask(slot, Request{0, true, position, loop, loopStart});
    }

    void Halt(int slot) override { Ask(slot, Request{}); }

    Span Peek(int slot, int64_t, int count) override {
        Feed& feed = stream_->feeds[static_cast<size_t>(slot)];
        if (feed.served.load(std::memory_order_acquire) != feed.requested.load(std::memory_order_relaxed)) {
            return {nullptr, 0, false};
        }
        const uint64_t read = feed.read.load(std::memory_order_relaxed);
        const uint64_t available = feed.written.load(std::memory_order_acquire) - read;
        const int64_t index = static_cast<int64_t>(read % RingFrames);
        const int64_t contiguous = std::min<int64_t>({static_cast<int64_t>(available), RingFrames - index, count});
        return {feed.ring.data() + index * 2, static_cast<int>(contiguous), true};
    }

    void Consumed(int slot, int count) override {
        std::atomic<uint64_t>& read = stream_->feeds[static_cast<size_t>(slot)].read;
        read.store(read.load(std::memory_order_relaxed) + static_cast<uint64_t>(count), std::memory_order_release);
    }

    void WaitFor(int slot, int count) override {
        const Feed& feed = stream_->feeds[static_cast<size_t>(slot)];
        DecoderThread& decoding = Decoding();
        std::unique_lock lock(decoding.mutex);
        if (decoding.held) return;
        Nudge(decoding);
        decoding.progress.wait_for(lock, WaitLimit, [&] {
            if (feed.served.load(std::memory_order_acquire) != feed.requested.load(std::memory_order_relaxed)) {
                Nudge(decoding);
                return false;
            }
            const uint64_t available = feed.written.load(std::memory_order_acquire) - feed.read.load();
            if (available >= static_cast<uint64_t>(count)) return true;
            Nudge(decoding);
            return false;
        });
    }

private:
    void Ask(int slot, Request request) {
        Feed& feed = stream_->feeds[static_cast<size_t>(slot)];
        {
            const std::lock_guard lock(stream_->requestMutex);
            request.generation = feed.request.generation + 1;
            feed.request = request;
            feed.requested.store(request.generation, std::memory_order_release);
        }
        DecoderThread& decoding = Decoding();
        const std::lock_guard lock(decoding.mutex);
        Nudge(decoding);
    }

    std::shared_ptr<StreamState> stream_;
};

}  // namespace

std::unique_ptr<SampleSource> MakeStream(std::shared_ptr<const SoundBytes> bytes,
                                         std::unique_ptr<SoundDecoder> decoder, const std::string& name, int maxPlays) {
    auto stream = std::make_shared<StreamState>();
    stream->bytes = std::move(bytes);
    stream->name = name;
    stream->inputFrames = decoder->Frames();
    stream->frames = MixFormatReader(*decoder, stream->inputFrames).Frames();
    stream->opened = std::move(decoder);
    stream->feeds = std::vector<Feed>(static_cast<size_t>(std::clamp(maxPlays, 1, MixerMaxPlays)));
    return std::make_unique<StreamSource>(std::move(stream));
}

bool ShouldStream(int64_t frames) {
    const int64_t threshold = StreamingThreshold.load();
    return threshold >= 0 && frames > threshold;
}

void SetStreamingThreshold(int64_t frames) { StreamingThreshold.store(frames); }

void StopStreamDecoding() {
    DecoderThread& decoding = Decoding();
    {
        const std::lock_guard lock(decoding.mutex);
        if (!decoding.thread.joinable()) return;
        decoding.stopping = true;
        decoding.wake.notify_one();
    }
    decoding.thread.join();
    const std::lock_guard lock(decoding.mutex);
    decoding.stopping = false;
    decoding.streams.clear();
}

void HoldStreamDecoding(bool hold) {
    DecoderThread& decoding = Decoding();
    std::unique_lock lock(decoding.mutex);
    decoding.held = hold;
    decoding.wake.notify_one();
    // Held means held: a pass already under way finishes before this returns, so no ring grows afterwards.
    if (hold) decoding.progress.wait(lock, [&] { return !decoding.serving; });
}
