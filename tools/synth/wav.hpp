// 16-bit PCM mono WAV, the one format the game's mixer needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples, int rate);

struct DecodedWav {
    int rate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;
};

// Reads what encodeWav writes (and plain PCM WAV in general); throws std::runtime_error on anything else.
DecodedWav decodeWav(const std::vector<std::uint8_t>& bytes);

}  // namespace synth
