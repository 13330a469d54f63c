// Mono Ogg Vorbis, the format the game ships its sounds in (a tenth of the size of PCM, and what a browser plays).
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

// Samples outside -1..1 are clamped. The same samples always give the same bytes.
std::vector<std::uint8_t> encodeOgg(const std::vector<float>& samples, int rate, float quality = 0.2f);

struct DecodedOgg {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved when more than one channel
};

// Reads Ogg Vorbis; throws std::runtime_error on anything else.
DecodedOgg decodeOgg(const std::vector<std::uint8_t>& bytes);

}  // namespace synth
