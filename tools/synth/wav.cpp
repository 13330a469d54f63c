/*
 * Writes float samples as 16-bit mono PCM behind a 44-byte header, and reads PCM WAV back by
 * walking its chunks until the data chunk. Both directions assemble numbers byte by byte, low byte
 * first, so the host's byte order does not matter.
 */
#include "wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace synth {
namespace {

void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
// The bytes are widened to unsigned before shifting, as a high byte shifted by 24 could overflow a
// signed int.
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 4 > b.size()) throw std::runtime_error("wav: truncated");
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t get16(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("wav: truncated");
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// Gives false instead of throwing when fewer than four bytes remain, so empty input is reported as
// not being RIFF.
bool tagAt(const std::vector<std::uint8_t>& b, std::size_t at, const char* tag) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, tag, 4) == 0;
}

}  // namespace

std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples, int rate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> b;
    b.reserve(44 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 100 samples
    // make 200 data bytes and a value of 236 here.
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame and bits per sample; at 22050 Hz the first is 44100.
    put32(b, static_cast<std::uint32_t>(rate) * 2);
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (float s : samples) {
        // Scaling by 32767 keeps both ends within 16 bits: -1 becomes -32767, and 0.5 gives
        // 16383.5, which rounds to 16384.
        const long v = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
        put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return b;
}

DecodedWav decodeWav(const std::vector<std::uint8_t>& b) {
    if (!tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE")) throw std::runtime_error("wav: not a RIFF WAVE file");
    DecodedWav w;
    bool haveFmt = false;
    std::size_t at = 12;
    // Chunks with other tags are skipped, and fewer than 8 trailing bytes end the search.
    while (at + 8 <= b.size()) {
        const std::uint32_t size = get32(b, at + 4);
        const std::size_t body = at + 8;
        if (body + size > b.size()) throw std::runtime_error("wav: chunk runs past the end");
        if (tagAt(b, at, "fmt ")) {
            if (get16(b, body) != 1) throw std::runtime_error("wav: not PCM");
            w.channels = get16(b, body + 2);
            w.rate = static_cast<int>(get32(b, body + 4));
            w.bitsPerSample = get16(b, body + 14);
            haveFmt = true;
        } else if (tagAt(b, at, "data")) {
            // The format chunk has to come before the data, because the samples cannot be
            // interpreted without it.
            if (!haveFmt || w.bitsPerSample != 16) throw std::runtime_error("wav: only 16-bit PCM is read");
            // An odd last byte is dropped: size 5 gives 2 samples. Several channels stay
            // interleaved.
            w.samples.resize(size / 2);
            for (std::size_t i = 0; i < w.samples.size(); ++i)
                w.samples[i] = static_cast<std::int16_t>(get16(b, body + 2 * i));
            return w;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: body 44 with
        // size 5 leads to 50.
        at = body + size + (size & 1);
    }
    throw std::runtime_error("wav: no data chunk");
}

}  // namespace synth
