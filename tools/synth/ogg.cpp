/*
 * Converts mono float samples to an Ogg Vorbis stream and back, entirely in memory. Encoding
 * pushes samples through libvorbis in blocks: analysis yields packets, libogg gathers them into
 * pages, and each page's bytes are appended to the result. Decoding lets vorbisfile pull from the
 * input vector through read, seek and tell callbacks that share one cursor, then checks the
 * decoded length against the total the stream reports.
 */
#include "ogg.hpp"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace synth {

std::vector<std::uint8_t> encodeOgg(const std::vector<float>& samples, int rate, float quality) {
    std::vector<std::uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("ogg: the encoder refuses this rate or quality");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);  // a fixed serial number: rebuilt clips are byte for byte the same
    ogg_page og;
    // Copies the page at once, because og only points into memory owned by os, which later calls
    // on the stream reuse.
    auto append = [&] {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &id, &comments, &codebooks);
    ogg_stream_packetin(&os, &id);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &og)) append();  // the headers on pages of their own, as players expect

    // Moves every block that is ready through analysis into pages. The null packet argument sends
    // the output through the bitrate layer, which hands packets back in the inner loop. pageout
    // releases only pages that are full enough, so a remainder stays in os until the final flush.
    auto drain = [&] {
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) append();
            }
        }
    };
    constexpr std::size_t kBlock = 4096;
    // 10000 samples go in as 4096, 4096 and 1808.
    for (std::size_t at = 0; at < samples.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, samples.size() - at);
        float** buf = vorbis_analysis_buffer(&vd, int(n));
        for (std::size_t i = 0; i < n; ++i) buf[0][i] = std::clamp(samples[at + i], -1.0f, 1.0f);
        vorbis_analysis_wrote(&vd, int(n));
        drain();
    }
    // Writing zero samples marks the end of the stream, so the next drain also delivers the tail
    // the encoder was still holding.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) append();

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

// A cursor over the caller's bytes, which must outlive it. at never passes bytes.size(), so the
// subtraction in readCb cannot wrap.
struct Reader {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
};

// Follows fread: a short count near the end, and 0 once nothing is left.
std::size_t readCb(void* ptr, std::size_t size, std::size_t count, void* src) {
    auto& r = *static_cast<Reader*>(src);
    const std::size_t n = std::min(size * count, r.bytes.size() - r.at);
    if (n) std::memcpy(ptr, r.bytes.data() + r.at, n);
    r.at += n;
    return size ? n / size : 0;
}

// A target equal to the size is allowed, since vorbisfile seeks to the end to learn the length. A
// refused seek leaves the cursor where it was.
int seekCb(void* src, ogg_int64_t offset, int whence) {
    auto& r = *static_cast<Reader*>(src);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(r.at) : ogg_int64_t(r.bytes.size());
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > ogg_int64_t(r.bytes.size())) return -1;
    r.at = std::size_t(to);
    return 0;
}

long tellCb(void* src) { return long(static_cast<Reader*>(src)->at); }

}  // namespace

DecodedOgg decodeOgg(const std::vector<std::uint8_t>& bytes) {
    Reader reader{bytes};
    OggVorbis_File vf;
    const ov_callbacks cb{readCb, seekCb, nullptr, tellCb};
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, cb) != 0) throw std::runtime_error("ogg: not an Ogg Vorbis stream");
    DecodedOgg d;
    const vorbis_info* vi = ov_info(&vf, -1);
    d.rate = int(vi->rate);
    d.channels = vi->channels;
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // n counts samples per channel, 0 means the end and a negative value an error.
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            ov_clear(&vf);
            throw std::runtime_error("ogg: the stream is damaged");
        }
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < d.channels; ++c) d.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    // total is per channel while samples is interleaved: 1000 stereo frames must give 2000 values.
    if (total < 0 || ogg_int64_t(d.samples.size()) != total * d.channels)
        throw std::runtime_error("ogg: the stream ends early");
    return d;
}

}  // namespace synth
