// Writes the game's sound clips as Ogg Vorbis files: `synth OUT_DIR [NAME...]` (all clips when no name is given).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "clips.hpp"
#include "ogg.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: synth OUT_DIR [NAME...]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::vector<std::string> names(argv + 2, argv + argc);
    if (names.empty()) names = synth::clipNames();
    try {
        std::filesystem::create_directories(dir);
        for (const std::string& name : names) {
            const synth::Clip clip = synth::renderClip(name);
            const auto bytes = synth::encodeOgg(clip.samples, clip.rate);
            const auto path = dir / (name + ".ogg");
            const auto tmp = dir / (name + ".ogg.tmp");  // never leave a half-written clip behind
            {
                std::ofstream out(tmp, std::ios::binary);
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                if (!out) throw std::runtime_error("cannot write " + tmp.string());
            }
            std::filesystem::rename(tmp, path);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
