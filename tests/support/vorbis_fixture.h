/*
 * Turns float samples into a complete Ogg Vorbis stream held in a string, and makes a test tone to
 * feed it. Samples go to the encoder in blocks; each finished block becomes packets, packets are
 * gathered into pages, and the pages' bytes are appended to the result. The three header packets
 * must come first, and the end must be signalled before the last pages are flushed.
 */
#pragma once
// Ogg Vorbis files made in code with libvorbisenc, for the sound tests and the decoding benchmark.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Encodes interleaved samples in -1..1 (one or two channels) as an Ogg Vorbis stream at `quality` (0..1).
inline std::string EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate, float quality = 0.4f) {
    std::string bytes;
    vorbis_info info;
    vorbis_info_init(&info);
    // Settings the encoder refuses give an empty string.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return bytes;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    ogg_page page;
    // The page points into the stream's own memory, so its bytes are copied before the next page
    // is asked for.
    const auto appendPage = [&] {
        bytes.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        bytes.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    };
    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    // Flushing after the three headers makes the audio start on a fresh page, as Vorbis in Ogg
    // requires.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page) != 0) appendPage();

    // Takes out all that the encoder has ready. pageout gives only pages that are full enough; the
    // rest waits for a later call or the final flush.
    const auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) appendPage();
            }
        }
    };
    constexpr size_t BlockFrames = 4096;
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (size_t start = 0; start < frames; start += BlockFrames) {
        // The last block may be short: 10000 frames go in as 4096, 4096 and 1808.
        const size_t count = std::min(BlockFrames, frames - start);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) {
            // Splits the interleaved samples by channel: in stereo, start 4096, i 1 and c 1 read
            // samples[8195].
            for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(start + i) * channels + c];
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    // Zero frames tells the encoder that the input has ended, so the following drain yields the
    // remaining blocks, the last marked as end of stream.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) appendPage();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

// A sine of `hertz` at half scale on the left channel and silence on the right, `frames` long.
inline std::vector<float> LeftSine(int frames, int rate, double hertz) {
    std::vector<float> samples(static_cast<size_t>(frames) * 2, 0.0f);
    for (int i = 0; i < frames; ++i) {
        // Only even indices are written, so the right channel keeps its zeros. With hertz a
        // quarter of rate, the left runs about 0, 0.5, 0, -0.5.
        samples[static_cast<size_t>(i) * 2] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hertz * i / rate));
    }
    return samples;
}
